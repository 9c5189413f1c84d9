/*
 * Holds the control bindings: per-control tables of default codes, labels and settings keys,
 * conversions between codes and names, the rules that refuse codes the game keeps, binding with
 * swap, and the translation tables the input remap applies. The tables are indexed by the
 * control's number, so each lookup function is a single array read. BindKey and BindButton change
 * a ControlBindings in place. UseBindings turns the whole set into a ControlTranslation and hands
 * its key and pad tables to Remap, which also holds the predicate deciding when they apply.
 */
#include "controls/ControlBindings.h"

#include <algorithm>

#include "controls/PauseControl.h"
#include "controls/VolumeControl.h"
#include "platform/input/InputRemap.h"

namespace {

struct KeyControlInfo {
  int key;
  const char* label;
  const char* settingsKey;
};
// Rows follow the KeyControl enumerators' order (TurnLeft, TurnRight, Thrust, Reverse, Fire,
// Pause), since row i is read as control i; the key column is both the default binding and the
// code the game itself reads.
constexpr KeyControlInfo KEY_CONTROL_INFO[KEY_CONTROLS] = {
    {KEY_LEFT, "turn left", "key_turn_left"},
    {KEY_RIGHT, "turn right", "key_turn_right"},
    {KEY_UP, "thrust", "key_thrust"},
    {KEY_DOWN, "reverse", "key_reverse"},
    {KEY_SPACE, "fire", "key_fire"},
    {TPauseControl::KEY_P, "pause", "key_pause"},
};

struct PadControlInfo {
  PadButton button;
  PadButton second;  ///< also the control's while it is at its default; Count: none
  const char* label;
  const char* settingsKey;
};
// Rows follow PadControl's order (Fire, Thrust, Reverse). PadButton::Count in the second column
// means the control has no second button.
constexpr PadControlInfo PAD_CONTROL_INFO[PAD_CONTROLS] = {
    {PadButton::South, PadButton::Count, "pad fire", "pad_fire"},
    {PadButton::RightTrigger, PadButton::RightShoulder, "pad thrust", "pad_thrust"},
    {PadButton::LeftTrigger, PadButton::LeftShoulder, "pad reverse", "pad_reverse"},
};

// The names of the keys the window reports (see the key table of the events), as the settings
// file writes them.
struct KeyNameEntry {
  int vk;
  const char* name;
};
// Only codes that the ranges tested in KeyName do not cover: letters, digits, F keys and keypad
// digits are named by arithmetic instead.
constexpr KeyNameEntry KEY_NAMES[] = {
    {KEY_BACKSPACE, "Backspace"}, {9, "Tab"}, {KEY_ENTER, "Enter"}, {19, "Pause"},
    {20, "CapsLock"}, {KEY_ESCAPE, "Escape"}, {KEY_SPACE, "Space"}, {33, "PageUp"},
    {34, "PageDown"}, {35, "End"}, {36, "Home"}, {KEY_LEFT, "Left"}, {KEY_UP, "Up"},
    {KEY_RIGHT, "Right"}, {KEY_DOWN, "Down"}, {44, "PrintScreen"}, {45, "Insert"},
    {46, "Delete"}, {91, "LeftSuper"}, {92, "RightSuper"}, {93, "Menu"},
    {106, "KeypadMultiply"}, {107, "KeypadPlus"}, {109, "KeypadMinus"}, {110, "KeypadPeriod"},
    {111, "KeypadDivide"}, {144, "NumLock"}, {145, "ScrollLock"}, {160, "LeftShift"},
    {161, "RightShift"}, {162, "LeftCtrl"}, {163, "RightCtrl"}, {164, "LeftAlt"},
    {165, "RightAlt"}, {186, "Semicolon"}, {187, "Equals"}, {188, "Comma"}, {189, "Minus"},
    {190, "Period"}, {191, "Slash"}, {192, "Grave"}, {219, "LeftBracket"}, {220, "Backslash"},
    {221, "RightBracket"}, {222, "Apostrophe"},
};
// F keys and keypad digits are named from their offset in these ranges: 116 gives "F" + (116 - 112
// + 1) = "F5", and 98 gives "Keypad2".
constexpr int BINDING_KEY_F1 = 112;
constexpr int BINDING_KEY_F12 = 123;
constexpr int BINDING_KEY_KEYPAD0 = 96;

// Indexed by the PadButton value, so the names must follow the enum's order and there must be
// exactly PadButton::Count of them.
constexpr const char* BUTTON_NAMES[static_cast<int>(PadButton::Count)] = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder",
    "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Misc", "Paddle1",
    "Paddle2", "Paddle3", "Paddle4", "Touchpad", "LeftTrigger", "RightTrigger",
};

// Folds ASCII letters only. The size test comes first, so std::equal never reads past the end of
// b; "space" matches "Space", and "spaces" matches nothing.
bool SameKeyName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

ControlBindings::ControlBindings() {
  for (int i = 0; i < KEY_CONTROLS; ++i) keys[i] = KEY_CONTROL_INFO[i].key;
  for (int i = 0; i < PAD_CONTROLS; ++i) pad[i] = PAD_CONTROL_INFO[i].button;
}

int DefaultKey(KeyControl control) { return KEY_CONTROL_INFO[static_cast<int>(control)].key; }
PadButton DefaultButton(PadControl control) {
  return PAD_CONTROL_INFO[static_cast<int>(control)].button;
}
const char* ControlLabel(KeyControl control) {
  return KEY_CONTROL_INFO[static_cast<int>(control)].label;
}
const char* ControlLabel(PadControl control) {
  return PAD_CONTROL_INFO[static_cast<int>(control)].label;
}
const char* SettingsKey(KeyControl control) {
  return KEY_CONTROL_INFO[static_cast<int>(control)].settingsKey;
}
const char* SettingsKey(PadControl control) {
  return PAD_CONTROL_INFO[static_cast<int>(control)].settingsKey;
}

// The first range that holds vk decides. Any code with no name here gives an empty string, and
// KeyRefusal treats an empty name as a key that cannot be used.
std::string KeyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(vk));
  if (vk >= BINDING_KEY_F1 && vk <= BINDING_KEY_F12) return "F" + std::to_string(vk - BINDING_KEY_F1 + 1);
  if (vk >= BINDING_KEY_KEYPAD0 && vk <= BINDING_KEY_KEYPAD0 + 9) return "Keypad" + std::to_string(vk - BINDING_KEY_KEYPAD0);
  for (const KeyNameEntry& entry : KEY_NAMES) {
    if (entry.vk == vk) return entry.name;
  }
  return {};
}

// Tries every code from 0 to 255 and compares names, so exactly the names KeyName writes are
// accepted and the lowest matching code wins. Codes of 256 and above are never found.
int KeyByName(std::string_view name) {
  if (name.empty()) return -1;
  for (int vk = 0; vk < 256; ++vk) {
    const std::string known = KeyName(vk);
    if (!known.empty() && SameKeyName(known, name)) return vk;
  }
  return -1;
}

std::string ButtonName(PadButton button) {
  const int index = static_cast<int>(button);
  // Count and any out-of-range value give an empty name, which ButtonRefusal reads as unusable.
  return index >= 0 && index < static_cast<int>(PadButton::Count) ? BUTTON_NAMES[index] : "";
}

PadButton ButtonByName(std::string_view name) {
  for (int i = 0; i < static_cast<int>(PadButton::Count); ++i) {
    if (SameKeyName(BUTTON_NAMES[i], name)) return static_cast<PadButton>(i);
  }
  return PadButton::Count;
}

// The order of the tests picks the message. A nameless code is refused before anything else, and
// the range test needs the volume keys' codes to lie between KEY_MUSIC_DOWN and KEY_MUTE.
std::string KeyRefusal(int vk) {
  if (KeyName(vk).empty()) return "that key cannot be used";
  if (vk == KEY_ESCAPE) return "Escape is kept for leaving";
  if (vk >= TVolumeControl::KEY_MUSIC_DOWN && vk <= TVolumeControl::KEY_MUTE) {
    return "F5 to F9 are kept for the sound";
  }
  if (vk == KEY_ENTER) return "Enter is kept for menus and names";
  if (vk == KEY_BACKSPACE) return "Backspace is kept for names";
  if (vk == TPauseControl::KEY_PAUSE) return "the Pause key always pauses";
  return {};
}

std::string ButtonRefusal(PadButton button) {
  switch (button) {
    case PadButton::Start: return "Start is kept for starting and pausing";
    case PadButton::Back: return "Back is kept for leaving";
    case PadButton::Guide: return "the Guide button is the system's";
    case PadButton::East: return "B is kept for going back";
    case PadButton::DpadUp:
    case PadButton::DpadDown:
    case PadButton::DpadLeft:
    case PadButton::DpadRight: return "the d-pad steers";
    default: break;
  }
  // Buttons kept by the game are refused with a reason; any value without a name, PadButton::Count
  // included, is refused as unusable.
  return ButtonName(button).empty() ? "that button cannot be used" : "";
}

namespace {

// Binding with the swap, for either kind of control.
template <typename Code, std::size_t N, typename Label>
BindOutcome BindWithSwap(std::array<Code, N>& codes, int control, Code code,
                         const std::string& refusal, const std::string& name, Label label) {
  // A refusal leaves the bindings untouched. Binding a control to the code it already has finds no
  // other holder and reports Bound with an "is now" message.
  BindOutcome outcome;
  if (!refusal.empty()) {
    outcome.result = BindOutcome::Result::Refused;
    outcome.message = refusal;
    return outcome;
  }
  // Only the first other holder of the code is swapped. Example: thrust on Up and fire on Space;
  // binding thrust to Space gives fire Up and thrust Space, with the message "thrust and fire
  // swapped".
  for (int other = 0; other < static_cast<int>(N); ++other) {
    if (other == control || codes[other] != code) continue;
    codes[other] = codes[control];
    codes[control] = code;
    outcome.result = BindOutcome::Result::Swapped;
    outcome.other = other;
    outcome.message = std::string(label(control)) + " and " + label(other) + " swapped";
    return outcome;
  }
  codes[control] = code;
  outcome.message = std::string(label(control)) + " is now " + name;
  return outcome;
}

}  // namespace

// The label callback maps the control's number back to its enum, so BindWithSwap can build its
// messages for either kind of control.
BindOutcome BindKey(ControlBindings& bindings, KeyControl control, int vk) {
  return BindWithSwap(bindings.keys, static_cast<int>(control), vk, KeyRefusal(vk), KeyName(vk),
                      [](int c) { return ControlLabel(static_cast<KeyControl>(c)); });
}

BindOutcome BindButton(ControlBindings& bindings, PadControl control, PadButton button) {
  return BindWithSwap(bindings.pad, static_cast<int>(control), button, ButtonRefusal(button),
                      ButtonName(button), [](int c) { return ControlLabel(static_cast<PadControl>(c)); });
}

// Compares each control with the ones before it. Any refused code or any code shared by two
// controls makes the whole set unusable, so duplicates left by a settings file are caught here.
bool Usable(const ControlBindings& bindings) {
  for (int i = 0; i < KEY_CONTROLS; ++i) {
    if (!KeyRefusal(bindings.keys[i]).empty()) return false;
    for (int j = 0; j < i; ++j) {
      if (bindings.keys[i] == bindings.keys[j]) return false;
    }
  }
  for (int i = 0; i < PAD_CONTROLS; ++i) {
    if (!ButtonRefusal(bindings.pad[i]).empty()) return false;
    for (int j = 0; j < i; ++j) {
      if (bindings.pad[i] == bindings.pad[j]) return false;
    }
  }
  return true;
}

ControlTranslation ControlTranslation::Of(const ControlBindings& bindings) {
  ControlTranslation t;
  // Starts as the identity, so every key and button that no control involves passes through
  // unchanged.
  for (int vk = 0; vk < 256; ++vk) t.key[vk] = vk;
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) t.pad[b] = b;
  // First the defaults of controls bound elsewhere fall silent, then every bound key speaks for
  // its control: a key that is both (two controls swapped) ends up translated.
  for (int i = 0; i < KEY_CONTROLS; ++i) {
    if (bindings.keys[i] != KEY_CONTROL_INFO[i].key) t.key[KEY_CONTROL_INFO[i].key] = NEUTRAL;
  }
  for (int i = 0; i < PAD_CONTROLS; ++i) {
    const PadControlInfo& info = PAD_CONTROL_INFO[i];
    // A pad control at its default keeps both its button and its second button. Once moved, both
    // of them fall silent.
    if (bindings.pad[i] == info.button) continue;
    t.pad[static_cast<int>(info.button)] = NEUTRAL;
    if (info.second != PadButton::Count) t.pad[static_cast<int>(info.second)] = NEUTRAL;
  }
  // Example: with thrust and fire swapped, Up and Space are first made NEUTRAL, then Space becomes
  // Up and Up becomes Space. With thrust alone on W, Up stays NEUTRAL and W becomes Up.
  for (int i = 0; i < KEY_CONTROLS; ++i) {
    const int vk = bindings.keys[i];
    // The range test keeps a stored code outside 0 to 255 from indexing past the table; such a key
    // is simply never translated.
    if (vk >= 0 && vk < 256) t.key[vk] = KEY_CONTROL_INFO[i].key;
  }
  for (int i = 0; i < PAD_CONTROLS; ++i) {
    const int b = static_cast<int>(bindings.pad[i]);
    if (b >= 0 && b < static_cast<int>(PadButton::Count)) {
      t.pad[b] = static_cast<int>(PAD_CONTROL_INFO[i].button);
    }
  }
  return t;
}

void UseBindings(const ControlBindings& bindings, std::function<bool()> active) {
  // Installs the tables first, then the predicate that says when Remap applies them.
  UseBindings(bindings);
  Remap().setWhenActive(std::move(active));
}

void UseBindings(const ControlBindings& bindings) {
  const ControlTranslation t = ControlTranslation::Of(bindings);
  // Replaces only the tables, so a predicate set earlier keeps deciding when they apply.
  Remap().setTables(t.key, t.pad);
}
