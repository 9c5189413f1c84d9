/*
 * InputState keeps 256 key flags with press counters, a bounded queue of typed characters, and
 * per-port joystick state with raw buttons, pad buttons and stick axes. Every press, release or
 * device change is first reported to an optional listener and then applied. Press counters grow
 * until a *Hit call reads and zeroes them. Actions reach a key, a raw button or two pad buttons
 * through a fixed table, chosen by the device. Events go to LiveInput(), which is Input() unless
 * another state was set, while the free functions always read Input().
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace {

// A keyboard buffer, not a log: typed characters that nobody reads during play (every shot
// types a space) must not pile up for the whole run.
constexpr std::size_t MAX_TYPED_CHARS = 64;

// Key codes index 256-entry arrays, so anything outside 0..255 is ignored.
bool ValidKey(int vk) { return vk >= 0 && vk < 256; }
bool ValidPort(int port) { return port >= 0 && port < MAX_JOYSTICKS; }
bool ValidButton(int button) { return button >= 0 && button < MAX_JOY_BUTTONS; }
bool ValidPadButton(PadButton button) {
  return button >= PadButton::South && button < PadButton::Count;
}
int Index(PadButton button) { return static_cast<int>(button); }

// Every device's way to each action. A raw joystick keeps the button numbers (counted from 0)
// of the pad the game was first played with; a game controller is read by the place of its
// buttons, and either of two buttons will do. -1 and Count: the device has no way to it.
struct Binding {
  Action action;
  int key;
  int rawButton;
  PadButton pad[2];
};
constexpr PadButton NONE = PadButton::Count;
// Fire and Start share Space and so share its press counter. Whichever of their actionHit calls
// comes first takes the count, and the other then reads 0.
constexpr Binding BINDINGS[] = {
    {Action::Thrust, KEY_UP, 4, {PadButton::RightTrigger, PadButton::RightShoulder}},
    {Action::Reverse, KEY_DOWN, 6, {PadButton::LeftTrigger, PadButton::LeftShoulder}},
    {Action::Fire, KEY_SPACE, 5, {PadButton::South, NONE}},
    {Action::Start, KEY_SPACE, 0, {PadButton::Start, NONE}},
    {Action::Back, KEY_ESCAPE, -1, {PadButton::Back, NONE}},
    {Action::Erase, KEY_BACKSPACE, -1, {PadButton::East, NONE}},
};

const Binding& BindingOf(Action action) {
  for (const Binding& binding : BINDINGS) {
    if (binding.action == action) return binding;
  }
  return BINDINGS[0];  // every action has its row
}

}  // namespace

void InputState::pressKey(int vk) {
  if (!ValidKey(vk)) return;
  // The listener hears each press before the state changes, including presses that are already
  // down.
  if (_listener) _listener->keyPressed(vk);
  _down[vk] = true;
  // Counts presses since the last keyHit. KeyEvent drops key repeats, so each count is one
  // physical press.
  ++_hits[vk];
}

void InputState::releaseKey(int vk) {
  if (!ValidKey(vk)) return;
  if (_listener) _listener->keyReleased(vk);
  _down[vk] = false;
}

void InputState::typeChar(int c) {
  // Zero and negative values are ignored, which keeps getChar's 0 meaning an empty queue.
  if (c <= 0) return;
  if (_listener) _listener->charTyped(c);
  // Past 64 waiting characters the rest are dropped, though the listener still hears them.
  if (_chars.size() < MAX_TYPED_CHARS) _chars.push_back(c);
}

void InputState::releaseAll() {
  if (_listener) _listener->allReleased();
  letGoOfEverything();
}

// Clears held keys and buttons only. Press counters, typed characters and stick axes stay.
void InputState::letGoOfEverything() {
  _down.fill(false);
  for (Joy& joy : _joys) {
    joy.down.fill(false);
    joy.padDown.fill(false);
  }
}

void InputState::loseFocus() {
  if (_listener) _listener->focusLost();
  letGoOfEverything();
  // The loss stays latched until takeFocusLoss reads it, even if focus returns before then.
  _focusLost = true;
  _hasFocus = false;
}

void InputState::gainFocus() {
  if (_listener) _listener->focusGained();
  _hasFocus = true;
}

bool InputState::takeFocusLoss() {
  const bool lost = _focusLost;
  _focusLost = false;
  return lost;
}

void InputState::setJoystick(int port, bool present, bool controller) {
  if (!ValidPort(port)) return;
  if (_listener) _listener->joystickSet(port, present, controller);
  // A port is reset whole, so its buttons, counters and axes start from zero. It can only be a
  // controller while present.
  _joys[port] = Joy{};
  _joys[port].present = present;
  _joys[port].controller = present && controller;
}

void InputState::setJoyAxes(int port, float x, float y) {
  if (!ValidPort(port)) return;
  // The listener is told the clamped values, not the ones passed in.
  _joys[port].x = std::clamp(x, -1.0f, 1.0f);
  _joys[port].y = std::clamp(y, -1.0f, 1.0f);
  if (_listener) _listener->joyAxesSet(port, _joys[port].x, _joys[port].y);
}

// The other axis keeps its last value, so the two stick events can arrive separately.
void InputState::setJoyAxis(int port, bool vertical, float value) {
  if (!ValidPort(port)) return;
  if (vertical) {
    setJoyAxes(port, _joys[port].x, value);
  } else {
    setJoyAxes(port, value, _joys[port].y);
  }
}

void InputState::pressJoyButton(int port, int button) {
  if (!ValidPort(port) || !ValidButton(button)) return;
  if (_listener) _listener->joyButtonPressed(port, button);
  _joys[port].down[button] = true;
  ++_joys[port].hits[button];
}

void InputState::releaseJoyButton(int port, int button) {
  if (!ValidPort(port) || !ValidButton(button)) return;
  if (_listener) _listener->joyButtonReleased(port, button);
  _joys[port].down[button] = false;
}

void InputState::pressPadButton(int port, PadButton button) {
  if (!ValidPort(port) || !ValidPadButton(button)) return;
  if (_listener) _listener->padButtonPressed(port, button);
  _joys[port].padDown[Index(button)] = true;
  ++_joys[port].padHits[Index(button)];
}

void InputState::releasePadButton(int port, PadButton button) {
  if (!ValidPort(port) || !ValidPadButton(button)) return;
  if (_listener) _listener->padButtonReleased(port, button);
  _joys[port].padDown[Index(button)] = false;
}

bool InputState::keyDown(int vk) const { return ValidKey(vk) && _down[vk]; }

int InputState::keyHit(int vk) {
  if (!ValidKey(vk)) return 0;
  int hits = _hits[vk];
  _hits[vk] = 0;
  return hits;
}

void InputState::flushKeys() {
  _hits.fill(0);
  _chars.clear();
}

int InputState::getChar() {
  if (_chars.empty()) return 0;
  int c = _chars.front();
  _chars.pop_front();
  return c;
}

int InputState::joyCount() const {
  int count = 0;
  for (const Joy& joy : _joys) count += joy.present ? 1 : 0;
  return count;
}

bool InputState::joyPresent(int port) const { return ValidPort(port) && _joys[port].present; }
bool InputState::joyIsController(int port) const {
  return ValidPort(port) && _joys[port].controller;
}

// Opposite directions cancel. For example, Right and Left held together give x = 0, yet the
// function still returns true, so the d-pad overrides the stick.
bool InputState::dpadPoint(int port, float& x, float& y) const {
  const auto held = [&](PadButton button) { return padDown(button, port) ? 1.0f : 0.0f; };
  x = held(PadButton::DpadRight) - held(PadButton::DpadLeft);
  y = held(PadButton::DpadDown) - held(PadButton::DpadUp);
  return held(PadButton::DpadRight) + held(PadButton::DpadLeft) + held(PadButton::DpadDown) +
             held(PadButton::DpadUp) > 0.0f;
}

// Any held d-pad direction takes the place of the stick for both axes.
float InputState::joyX(int port) const {
  float x = 0, y = 0;
  if (dpadPoint(port, x, y)) return x;
  return ValidPort(port) ? _joys[port].x : 0.0f;
}

float InputState::joyY(int port) const {
  float x = 0, y = 0;
  if (dpadPoint(port, x, y)) return y;
  return ValidPort(port) ? _joys[port].y : 0.0f;
}

bool InputState::padDown(PadButton button, int port) const {
  return ValidPort(port) && ValidPadButton(button) && _joys[port].padDown[Index(button)];
}

int InputState::padHit(PadButton button, int port) {
  if (!ValidPort(port) || !ValidPadButton(button)) return 0;
  const int hits = _joys[port].padHits[Index(button)];
  _joys[port].padHits[Index(button)] = 0;
  return hits;
}

bool InputState::joyDown(int button, int port) const {
  return ValidPort(port) && ValidButton(button) && _joys[port].down[button];
}

int InputState::joyHit(int button, int port) {
  if (!ValidPort(port) || !ValidButton(button)) return 0;
  int hits = _joys[port].hits[button];
  _joys[port].hits[button] = 0;
  return hits;
}

// -1 clears every port. Any other invalid port is ignored. Key counters are not touched.
void InputState::flushJoy(int port) {
  if (port == -1) {
    for (Joy& joy : _joys) {
      joy.hits.fill(0);
      joy.padHits.fill(0);
    }
  } else if (ValidPort(port)) {
    _joys[port].hits.fill(0);
    _joys[port].padHits.fill(0);
  }
}

// A raw row of -1 fails ValidButton, and NONE fails ValidPadButton, so a device without a way to
// the action reads as not down.
bool InputState::actionDown(Action action, int device) const {
  const Binding& binding = BindingOf(action);
  if (device == KEYBOARD) return keyDown(binding.key);
  if (!joyIsController(device)) return joyDown(binding.rawButton, device);
  return padDown(binding.pad[0], device) || padDown(binding.pad[1], device);
}

int InputState::actionHit(Action action, int device) {
  const Binding& binding = BindingOf(action);
  if (device == KEYBOARD) return keyHit(binding.key);
  // An invalid port is not a controller, so it falls to joyHit and gives 0 before _joys is
  // indexed.
  if (!joyIsController(device)) return joyHit(binding.rawButton, device);
  int hits = 0;
  for (PadButton button : binding.pad) {
    if (!ValidPadButton(button)) continue;
    // Both buttons' counts are summed and zeroed. For example, Thrust after 2 RightTrigger presses
    // and 1 RightShoulder press gives 3.
    hits += _joys[device].padHits[Index(button)];
    _joys[device].padHits[Index(button)] = 0;
  }
  return hits;
}

InputState& Input() {
  static InputState state;
  return state;
}

namespace {
// Null sends events to Input() itself.
InputState* liveInput = nullptr;
}  // namespace

InputState& LiveInput() { return liveInput ? *liveInput : Input(); }
void SetLiveInput(InputState* state) { liveInput = state; }

// These read Input() even while events are routed elsewhere by SetLiveInput.
bool KeyDown(int vk) { return Input().keyDown(vk); }
int KeyHit(int vk) { return Input().keyHit(vk); }
void FlushKeys() { Input().flushKeys(); }
int GetChar() { return Input().getChar(); }

int JoyCount() { return Input().joyCount(); }
bool JoyPresent(int port) { return Input().joyPresent(port); }
float JoyX(int port) { return Input().joyX(port); }
float JoyY(int port) { return Input().joyY(port); }
bool JoyDown(int button, int port) { return Input().joyDown(button, port); }
int JoyHit(int button, int port) { return Input().joyHit(button, port); }
int PadHit(PadButton button, int port) { return Input().padHit(button, port); }
void FlushJoy(int port) { Input().flushJoy(port); }

bool ActionDown(Action action, int device) { return Input().actionDown(action, device); }
int ActionHit(Action action, int device) { return Input().actionHit(action, device); }

// Sums Escape and the Back button over every port, zeroing each counter as it goes.
int BackHit() {
  int hits = ActionHit(Action::Back, KEYBOARD);
  for (int port = 0; port < MAX_JOYSTICKS; ++port) hits += ActionHit(Action::Back, port);
  return hits;
}
