/*
 * Window events or an input script call the press, release, type and joystick setters, and each
 * one is passed to the listener before it changes the state; the game's own reads and flushes are
 * not passed on. Key and button hits pile up as counts until keyHit or joyHit reads and clears
 * them. Typed characters wait in a bounded queue for getChar. Codes, ports and buttons out of
 * range are ignored, and queries on them give 0 or false. The free functions at the end always
 * read Input(), never LiveInput().
 */
#include "platform/Input.h"

namespace {

// A keyboard buffer, not a log: typed characters that nobody reads during play (every shot
// types a space) must not pile up for the whole run.
constexpr std::size_t MAX_TYPED_CHARS = 64;

// Keys 0..255 fit the 256-entry _down and _hits arrays.
bool ValidKey(int vk) { return vk >= 0 && vk < 256; }
bool ValidPort(int port) { return port >= 0 && port < MAX_JOYSTICKS; }
bool ValidButton(int button) { return button >= 0 && button < MAX_JOY_BUTTONS; }

}  // namespace

void InputState::pressKey(int vk) {
  if (!ValidKey(vk)) return;
  if (_listener) _listener->keyPressed(vk);
  _down[vk] = true;
  // Three presses before one keyHit make it return 3.
  ++_hits[vk];
}

void InputState::releaseKey(int vk) {
  if (!ValidKey(vk)) return;
  if (_listener) _listener->keyReleased(vk);
  _down[vk] = false;
}

void InputState::typeChar(int c) {
  // 0 could not be told apart from getChar's empty queue, so 0 and below are refused.
  if (c <= 0) return;
  if (_listener) _listener->charTyped(c);
  // From the 65th unread character on, new ones are dropped, but the listener still hears each of
  // them.
  if (_chars.size() < MAX_TYPED_CHARS) _chars.push_back(c);
}

// Only the held flags are cleared: counted hits and queued characters stay.
void InputState::releaseAll() {
  if (_listener) _listener->allReleased();
  _down.fill(false);
  for (Joy& joy : _joys) joy.down.fill(false);
}

void InputState::loseFocus() {
  if (_listener) _listener->focusLost();
  _down.fill(false);
  for (Joy& joy : _joys) joy.down.fill(false);
  _focusLost = true;
}

// Read-and-clear: a second call returns false until loseFocus runs again.
bool InputState::takeFocusLoss() {
  const bool lost = _focusLost;
  _focusLost = false;
  return lost;
}

void InputState::setJoystick(int port, bool present) {
  if (!ValidPort(port)) return;
  if (_listener) _listener->joystickSet(port, present);
  // The whole Joy is reset whether the stick arrives or leaves, so its axes, held buttons and
  // counted hits all start from zero.
  _joys[port] = Joy{};
  _joys[port].present = present;
}

void InputState::setJoyAxes(int port, float x, float y) {
  if (!ValidPort(port)) return;
  // 1.5 becomes 1 and -2 becomes -1; the listener hears the clamped values.
  auto clamp = [](float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); };
  _joys[port].x = clamp(x);
  _joys[port].y = clamp(y);
  if (_listener) _listener->joyAxesSet(port, _joys[port].x, _joys[port].y);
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

bool InputState::keyDown(int vk) const { return ValidKey(vk) && _down[vk]; }

int InputState::keyHit(int vk) {
  if (!ValidKey(vk)) return 0;
  int hits = _hits[vk];
  _hits[vk] = 0;
  return hits;
}

// Held keys stay held; only counts and typed characters are forgotten.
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
float InputState::joyX(int port) const { return ValidPort(port) ? _joys[port].x : 0.0f; }
float InputState::joyY(int port) const { return ValidPort(port) ? _joys[port].y : 0.0f; }

bool InputState::joyDown(int button, int port) const {
  return ValidPort(port) && ValidButton(button) && _joys[port].down[button];
}

int InputState::joyHit(int button, int port) {
  if (!ValidPort(port) || !ValidButton(button)) return 0;
  int hits = _joys[port].hits[button];
  _joys[port].hits[button] = 0;
  return hits;
}

void InputState::flushJoy(int port) {
  // -1 means every port; any other invalid port does nothing.
  if (port == -1) {
    for (Joy& joy : _joys) joy.hits.fill(0);
  } else if (ValidPort(port)) {
    _joys[port].hits.fill(0);
  }
}

InputState& Input() {
  static InputState state;
  return state;
}

namespace {
InputState* liveInput = nullptr;
}  // namespace

// With no state set, the window's events go to the same state the game reads.
InputState& LiveInput() { return liveInput ? *liveInput : Input(); }
void SetLiveInput(InputState* state) { liveInput = state; }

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
void FlushJoy(int port) { Input().flushJoy(port); }
