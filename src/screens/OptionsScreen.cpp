#include "screens/OptionsScreen.h"

#include <algorithm>

#include "app/Globals.h"
#include "controls/ControlBindings.h"
#include "controls/VolumeControl.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "platform/loop/Clock.h"
#include "render/StarField.h"
#include "render/VectorText.h"

namespace {

using Entry = TOptionsScreen::Entry;

constexpr int OPTION_ENTRIES = static_cast<int>(Entry::Count);

const char* const OPTION_LABELS[OPTION_ENTRIES] = {
    "Music volume", "Effects volume", "Sound", "Display",
    "Turn left", "Turn right", "Thrust", "Reverse", "Fire", "Pause",
    "Pad fire", "Pad thrust", "Pad reverse",
    "Restore the defaults", "Back to the title",
};

// The keyboard control an entry binds, or Count.
KeyControl KeyControlOfEntry(Entry entry) {
  const int index = static_cast<int>(entry) - static_cast<int>(Entry::TurnLeft);
  return index >= 0 && index < KEY_CONTROLS ? static_cast<KeyControl>(index) : KeyControl::Count;
}
PadControl PadControlOfEntry(Entry entry) {
  const int index = static_cast<int>(entry) - static_cast<int>(Entry::PadFire);
  return index >= 0 && index < PAD_CONTROLS ? static_cast<PadControl>(index) : PadControl::Count;
}

// The combined codes of the modifier keys (Shift, Ctrl, Alt) arrive beside the code of the
// left or right one: the side's own code is the key.
bool SideOfModifier(int vk) { return vk >= 16 && vk <= 18; }

// -1, 0 or 1: which way a stick's axis leans far enough to count.
int OptionsLean(float value) {
  if (value <= -0.5f) return -1;
  if (value >= 0.5f) return 1;
  return 0;
}

// A screen shown during a replay works on its own copy: nothing reaches the viewer's settings.
bool OptionsReplaying() { return &LiveInput() != &Input(); }

// Layout, relative to the screen's centre.
constexpr float LABEL_X = -300;
constexpr float VALUE_X = 80;
constexpr float FIRST_ROW_Y = -205;
constexpr float ROW_HEIGHT = 29;
constexpr float ROW_SCALE = 0.5f;

// The pages' glowing lettering with a glow that does not flicker: the screen draws no random
// numbers, so opening it leaves the game's random sequence as it was.
template <class Letters>
void DrawGlowingSteady(Letters&& letters) {
  SetBlend(LIGHTBLEND);
  SetAlpha(0.8f);
  letters();
  SetAlpha(0.3f);
  SetLineWidth(5);
  letters();
  SetAlpha(1);
  SetBlend(MASKBLEND);
  SetLineWidth(1);
}

}  // namespace

bool TOptionsScreen::shows(Entry entry) {
#ifdef __EMSCRIPTEN__
  // The page's button and Alt+Enter switch the browser's full screen.
  if (entry == Entry::Display) return false;
#endif
  return entry != Entry::Count;
}

void TOptionsScreen::open() {
  _open = true;
  _selected = Entry::Music;
  _waiting = Waiting::Nothing;
  _message.clear();
  _swappedRow = -1;
  if (volumeControl) _settings = volumeControl->settings();
  _settings.fullScreen = GraphicsFullScreen();
  for (int port = 0; port < MAX_JOYSTICKS; ++port) {
    _stickX[port] = OptionsLean(JoyX(port));
    _stickY[port] = OptionsLean(JoyY(port));
  }
  FlushKeys();
  FlushJoy(-1);
}

std::string TOptionsScreen::valueOf(Entry entry) const {
  switch (entry) {
    case Entry::Music: return std::to_string(_settings.musicVolume);
    case Entry::Effects: return std::to_string(_settings.effectsVolume);
    case Entry::Sound: return _settings.muted ? "off" : "on";
    case Entry::Display: return _settings.fullScreen ? "full screen" : "window";
    default: break;
  }
  if (const KeyControl key = KeyControlOfEntry(entry); key != KeyControl::Count) {
    return KeyName(_settings.controls.key(key));
  }
  if (const PadControl pad = PadControlOfEntry(entry); pad != PadControl::Count) {
    return ButtonName(_settings.controls.button(pad));
  }
  return {};
}

void TOptionsScreen::say(const std::string& message) {
  _message = message;
  _messageAt = MilliSecs();
}

void TOptionsScreen::commit() {
  if (OptionsReplaying() || !volumeControl) return;
  volumeControl->choose(_settings);
  if (_settings.fullScreen != GraphicsFullScreen()) ToggleFullScreen();
}

void TOptionsScreen::move(int by) {
  int index = static_cast<int>(_selected);
  do {
    index = (index + by + OPTION_ENTRIES) % OPTION_ENTRIES;
  } while (!shows(static_cast<Entry>(index)));
  _selected = static_cast<Entry>(index);
  _swappedRow = -1;
}

void TOptionsScreen::change(int by) {
  auto step = [&](int& volume) {
    volume = std::clamp(volume + by, 0, PlayerSettings::VOLUME_STEPS);
    // A volume chosen is a volume to be heard, as with the volume keys.
    _settings.muted = false;
  };
  switch (_selected) {
    case Entry::Music: step(_settings.musicVolume); break;
    case Entry::Effects: step(_settings.effectsVolume); break;
    case Entry::Sound: _settings.muted = !_settings.muted; break;
    case Entry::Display: _settings.fullScreen = !_settings.fullScreen; break;
    default: return;
  }
  commit();
}

void TOptionsScreen::act() {
  switch (_selected) {
    case Entry::Music:
    case Entry::Effects:
      // Enter steps up, and from the loudest back to silence.
      change((_selected == Entry::Music ? _settings.musicVolume : _settings.effectsVolume) ==
                     PlayerSettings::VOLUME_STEPS
                 ? -PlayerSettings::VOLUME_STEPS
                 : 1);
      return;
    case Entry::Sound:
    case Entry::Display: change(1); return;
    case Entry::Defaults: {
      const PlayerSettings defaults;
      _settings.musicVolume = defaults.musicVolume;
      _settings.effectsVolume = defaults.effectsVolume;
      _settings.muted = defaults.muted;
      _settings.controls = defaults.controls;
      commit();
      say("the defaults are back");
      return;
    }
    case Entry::Back: _open = false; return;
    default: break;
  }
  _waiting = KeyControlOfEntry(_selected) != KeyControl::Count ? Waiting::Key : Waiting::Button;
  _swappedRow = -1;
  _message.clear();
  // Only a press from now on is the new key.
  FlushKeys();
  FlushJoy(-1);
}

void TOptionsScreen::takeBinding() {
  BindOutcome outcome;
  bool taken = false;
  if (KeyHit(KEY_ESCAPE) > 0 || (_waiting == Waiting::Button && BackHit() > 0)) {
    _waiting = Waiting::Nothing;
    say("nothing changed");
    FlushKeys();
    FlushJoy(-1);
    return;
  }
  if (_waiting == Waiting::Key) {
    // The volume keys go on working while a key is awaited, and the volume control takes their
    // presses first: it says which it took.
    if (const int volumeKey = volumeControl ? volumeControl->keyTaken() : 0; volumeKey != 0) {
      outcome = BindKey(_settings.controls, KeyControlOfEntry(_selected), volumeKey);
      taken = true;
    }
    for (int vk = 1; vk < 256 && !taken; ++vk) {
      if (SideOfModifier(vk) || KeyHit(vk) == 0) continue;
      outcome = BindKey(_settings.controls, KeyControlOfEntry(_selected), vk);
      taken = true;
    }
  } else {
    for (int port = 0; port < MAX_JOYSTICKS && !taken; ++port) {
      for (int b = 0; b < static_cast<int>(PadButton::Count) && !taken; ++b) {
        if (PadHit(static_cast<PadButton>(b), port) == 0) continue;
        const PadButton button = static_cast<PadButton>(b);
        // B goes back, as everywhere on the screen.
        if (button == PadButton::East) {
          _waiting = Waiting::Nothing;
          say("nothing changed");
          FlushJoy(-1);
          return;
        }
        outcome = BindButton(_settings.controls, PadControlOfEntry(_selected), button);
        taken = true;
      }
    }
  }
  if (!taken) return;
  _waiting = Waiting::Nothing;
  say(outcome.message);
  if (outcome.result == BindOutcome::Result::Swapped) {
    const Entry first =
        KeyControlOfEntry(_selected) != KeyControl::Count ? Entry::TurnLeft : Entry::PadFire;
    _swappedRow = static_cast<int>(first) + outcome.other;
  }
  if (outcome.result != BindOutcome::Result::Refused) commit();
  // What the key typed or did meanwhile belongs to nobody.
  FlushKeys();
  FlushJoy(-1);
}

void TOptionsScreen::takeInput() {
  // The volume keys work here as everywhere: the screen shows what they did.
  if (volumeControl && !OptionsReplaying()) {
    const PlayerSettings& live = volumeControl->settings();
    _settings.musicVolume = live.musicVolume;
    _settings.effectsVolume = live.effectsVolume;
    _settings.muted = live.muted;
    _settings.fullScreen = GraphicsFullScreen();
  }
  if (_waiting != Waiting::Nothing) {
    takeBinding();
    return;
  }
  if (BackHit() > 0) {
    _open = false;
    return;
  }
  int vertical = KeyHit(KEY_DOWN) - KeyHit(KEY_UP);
  int across = KeyHit(KEY_RIGHT) - KeyHit(KEY_LEFT);
  int acts = KeyHit(KEY_ENTER);
  for (int port = 0; port < MAX_JOYSTICKS; ++port) {
    if (!JoyPresent(port)) continue;
    if (PadHit(PadButton::East, port) > 0) {
      _open = false;
      return;
    }
    vertical += PadHit(PadButton::DpadDown, port) - PadHit(PadButton::DpadUp, port);
    across += PadHit(PadButton::DpadRight, port) - PadHit(PadButton::DpadLeft, port);
    acts += PadHit(PadButton::South, port);
    // A stick acts once per push; a pad's d-pad also points the stick, and was counted above.
    const bool dpad = Input().padDown(PadButton::DpadUp, port) ||
                      Input().padDown(PadButton::DpadDown, port) ||
                      Input().padDown(PadButton::DpadLeft, port) ||
                      Input().padDown(PadButton::DpadRight, port);
    const int x = OptionsLean(JoyX(port));
    const int y = OptionsLean(JoyY(port));
    if (!dpad && x != _stickX[port]) across += x;
    if (!dpad && y != _stickY[port]) vertical += y;
    _stickX[port] = x;
    _stickY[port] = y;
  }
  // Presses that came together in one frame each count.
  for (; vertical != 0; vertical -= vertical > 0 ? 1 : -1) move(vertical > 0 ? 1 : -1);
  if (across != 0) change(across);
  if (acts > 0) act();
}

void TOptionsScreen::Update() {
  takeInput();
  if (!_open) return;
  updateStarfield();
  renderStuff();
}

void TOptionsScreen::updateStarfield() {
  starField->_setDir(0, 0, -0.01f, 1);
  starField->_rotate();
  starField->draw();
}

void TOptionsScreen::renderStuff() {
  const bool messageShows = !_message.empty() && MilliSecs() - _messageAt < MESSAGE_MS;
  DrawGlowingSteady([&] {
    SetColor(0, 0, 255);
    DrawVectorText("OPTIONS", -VectorTextWidth("OPTIONS", 1.5f) / 2, -260, 1.5f, 1.5f);
    float y = FIRST_ROW_Y;
    for (int i = 0; i < OPTION_ENTRIES; ++i) {
      const auto entry = static_cast<Entry>(i);
      if (!shows(entry)) continue;
      const bool chosen = entry == _selected;
      if (chosen && _waiting != Waiting::Nothing) {
        SetColor(255, 255, 0);
      } else if (chosen || i == _swappedRow) {
        SetColor(255, 255, 255);
      } else {
        SetColor(90, 90, 255);
      }
      if (chosen) DrawVectorText(">", LABEL_X - 30, y, ROW_SCALE, ROW_SCALE);
      DrawVectorText(OPTION_LABELS[i], LABEL_X, y, ROW_SCALE, ROW_SCALE);
      const std::string value = chosen && _waiting == Waiting::Key      ? "press a key"
                                : chosen && _waiting == Waiting::Button ? "press a button"
                                                                        : valueOf(entry);
      DrawVectorText(value, VALUE_X, y, ROW_SCALE, ROW_SCALE);
      y += ROW_HEIGHT;
    }
    SetColor(220, 0, 220);
    if (messageShows) {
      DrawVectorText(_message, -VectorTextWidth(_message, 0.5f) / 2, 235, 0.5f, 0.5f);
    }
    SetColor(0, 0, 255);
    const char* help = _waiting != Waiting::Nothing
                           ? "Escape cancels"
                           : "Up, Down choose   Left, Right change   Enter acts   Escape returns";
    DrawVectorText(help, -VectorTextWidth(help, 0.4f) / 2, 270, 0.4f, 0.4f);
  });
}
