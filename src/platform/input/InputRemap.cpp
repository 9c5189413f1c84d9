/*
 * Turns each key and pad-button event from the window into the code the game hears, remembering
 * per key and per port what each press became so its release reports the same code. The tables
 * apply only once set and while the active callback returns true; otherwise codes pass through
 * unchanged. Codes outside the arrays come back DROPPED.
 */
#include "platform/input/InputRemap.h"

namespace {

bool RemappableKey(int vk) { return vk >= 0 && vk < 256; }
bool RemappablePad(int port, PadButton button) {
  return port >= 0 && port < MAX_JOYSTICKS && button >= PadButton::South &&
         button < PadButton::Count;
}

}  // namespace

void InputRemap::setTables(const std::array<int, 256>& keys,
                           const std::array<int, PAD_BUTTONS>& pad) {
  _keys = keys;
  _pad = pad;
  _tablesSet = true;
}

int InputRemap::keyPressed(int vk) {
  if (!RemappableKey(vk)) return DROPPED;
  const int as = _tablesSet && active() ? _keys[vk] : vk;
  // Stored two up: 0 is "not held", and a dropped key (-1) is held as 1.
  _keyPressedAs[vk] = as + 2;
  return as;
}

int InputRemap::keyReleased(int vk) {
  if (!RemappableKey(vk)) return DROPPED;
  const int held = _keyPressedAs[vk];
  _keyPressedAs[vk] = 0;
  // A key that went down before anyone heard of it goes up as itself.
  return held == 0 ? vk : held - 2;
}

int InputRemap::padPressed(int port, PadButton button) {
  if (!RemappablePad(port, button)) return DROPPED;
  const int b = static_cast<int>(button);
  const int as = _tablesSet && active() ? _pad[b] : b;
  // Same two-up store as keys: a button mapped to DROPPED is kept as 1, so padHeld still sees it
  // held.
  _padPressedAs[port][b] = as + 2;
  return as;
}

int InputRemap::padReleased(int port, PadButton button) {
  if (!RemappablePad(port, button)) return DROPPED;
  const int b = static_cast<int>(button);
  const int held = _padPressedAs[port][b];
  _padPressedAs[port][b] = 0;
  // Example: pressed as button 5, stored as 7, released as 5 even if the tables changed meanwhile.
  return held == 0 ? b : held - 2;
}

bool InputRemap::padHeld(int port, PadButton button) const {
  return RemappablePad(port, button) && _padPressedAs[port][static_cast<int>(button)] != 0;
}

void InputRemap::letGo() {
  // Only forgets what presses became; a key released afterwards goes up as itself.
  _keyPressedAs.fill(0);
  for (auto& port : _padPressedAs) port.fill(0);
}

void InputRemap::letGoOfPort(int port) {
  if (port >= 0 && port < MAX_JOYSTICKS) _padPressedAs[port].fill(0);
}

InputRemap& Remap() {
  static InputRemap remap;
  return remap;
}
