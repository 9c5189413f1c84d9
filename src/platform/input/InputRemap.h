// What the window's keys and pad buttons become before the game hears them: the player's
// chosen keys turned into the ones the game reads, while the game says they apply (a wave in
// play). Only the window's events pass through here; a replay's recorded input does not, so a
// recording holds what the game heard and plays back the same under anyone's choice.
//
// A key is turned into what the table said when it went down, and goes up as that too, so a
// key held while the table or its use changes is let go as it was pressed.
#pragma once

#include <array>
#include <functional>

#include "platform/input/Input.h"

class InputRemap {
 public:
  /// Neither passed on nor turned into anything.
  static constexpr int DROPPED = -1;
  static constexpr int PAD_BUTTONS = static_cast<int>(PadButton::Count);

  /// The tables: per key code and per pad button, what it becomes (DROPPED: nothing).
  void setTables(const std::array<int, 256>& keys, const std::array<int, PAD_BUTTONS>& pad);
  /// Asked at every press: whether the tables apply now (null: never).
  void setWhenActive(std::function<bool()> active) { _active = std::move(active); }

  /// The code a key press or release stands for, or DROPPED.
  int keyPressed(int vk);
  int keyReleased(int vk);
  /// The same for a pad's button on a port.
  int padPressed(int port, PadButton button);
  int padReleased(int port, PadButton button);
  /// Whether the player holds a pad's button, whatever the game hears of it.
  bool padHeld(int port, PadButton button) const;
  /// Everything let go (the window lost the focus), or one port's buttons (its pad is gone).
  void letGo();
  void letGoOfPort(int port);

 private:
  bool active() const { return _active && _active(); }

  std::array<int, 256> _keys{};
  std::array<int, PAD_BUTTONS> _pad{};
  bool _tablesSet = false;
  std::function<bool()> _active;
  std::array<int, 256> _keyPressedAs{};  ///< what a held key went down as; 0: not held
  std::array<std::array<int, PAD_BUTTONS>, MAX_JOYSTICKS> _padPressedAs{};  ///< two up; 0: up
};

/// The one remap the window's events pass through.
InputRemap& Remap();
