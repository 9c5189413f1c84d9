// The keys and pad buttons the player chose for flying the ship, and the rules for choosing
// them. The keyboard has six controls, a pad three (its stick and d-pad turn the ship, its
// Start pauses):
//
//   control      default key   settings key     default pad button   settings key
//   turn left    Left          key_turn_left    -
//   turn right   Right         key_turn_right   -
//   thrust       Up            key_thrust       RightTrigger         pad_thrust
//   reverse      Down          key_reverse      LeftTrigger          pad_reverse
//   fire         Space         key_fire         A                    pad_fire
//   pause        P             key_pause        -
//
// Every control has a key (a button) of its own; choosing one that another control has swaps
// the two. Some keys the game keeps for itself and are refused: Escape (leaving), F5 to F9 (the
// sound), Enter and Backspace (menus, and ending and correcting a name), Pause (it always
// pauses). Letters and digits may be chosen: the bindings act in waves only, and a name is
// typed letter by letter whatever they are. On a pad, Start, Back, Guide, B and the d-pad are
// kept (pausing, leaving, going back, steering).
//
// The game itself reads the default keys and buttons: while a wave is in play the window's key
// presses are turned into the defaults of the controls they are bound to (ControlTranslation)
// before the game, or a recording, hears of them. A recording therefore holds the controls
// rather than the keys, and plays back the same under anyone's bindings.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/input/Input.h"

/// The keyboard's controls, in the order the options screen lists them.
enum class KeyControl { TurnLeft, TurnRight, Thrust, Reverse, Fire, Pause, Count };
/// A pad's controls.
enum class PadControl { Fire, Thrust, Reverse, Count };

constexpr int KEY_CONTROLS = static_cast<int>(KeyControl::Count);
constexpr int PAD_CONTROLS = static_cast<int>(PadControl::Count);

struct ControlBindings {
  std::array<int, KEY_CONTROLS> keys;       ///< a Windows virtual-key code per control
  std::array<PadButton, PAD_CONTROLS> pad;  ///< a pad button per control

  ControlBindings();
  int& key(KeyControl control) { return keys[static_cast<int>(control)]; }
  int key(KeyControl control) const { return keys[static_cast<int>(control)]; }
  PadButton& button(PadControl control) { return pad[static_cast<int>(control)]; }
  PadButton button(PadControl control) const { return pad[static_cast<int>(control)]; }
  bool operator==(const ControlBindings&) const = default;
};

/// The key the game reads for a control, and the button.
int DefaultKey(KeyControl control);
PadButton DefaultButton(PadControl control);

/// How a control is called on screen ("turn left") and in the settings file ("key_turn_left").
const char* ControlLabel(KeyControl control);
const char* ControlLabel(PadControl control);
const char* SettingsKey(KeyControl control);
const char* SettingsKey(PadControl control);

/// A key's name as the settings file and the screen write it ("Space", "A", "LeftShift",
/// "Keypad5"); empty for a code the game cannot read.
std::string KeyName(int vk);
/// The key of a name (any case); -1 when none is called so.
int KeyByName(std::string_view name);
/// A pad button's name ("A", "RightTrigger", "LeftShoulder").
std::string ButtonName(PadButton button);
/// The button of a name (any case); PadButton::Count when none is called so.
PadButton ButtonByName(std::string_view name);

/// Why a key cannot be bound ("Escape is kept for leaving"); empty when it can.
std::string KeyRefusal(int vk);
/// Why a pad button cannot be bound; empty when it can.
std::string ButtonRefusal(PadButton button);

/// What binding a key or a button came to.
struct BindOutcome {
  enum class Result { Bound, Swapped, Refused } result = Result::Bound;
  int other = -1;       ///< Swapped: the control (as a number) that took the old key
  std::string message;  ///< one short line for the screen
};
/// Gives `control` the key vk; a control that had it takes `control`'s old key instead.
BindOutcome BindKey(ControlBindings& bindings, KeyControl control, int vk);
BindOutcome BindButton(ControlBindings& bindings, PadControl control, PadButton button);

/// True when every control has a key and a button of its own that the game does not keep.
bool Usable(const ControlBindings& bindings);

/// What the keys and pad buttons become before the game hears them while a wave is in play.
struct ControlTranslation {
  /// Neither passed on nor turned into anything: a default key whose control moved elsewhere.
  static constexpr int NEUTRAL = -1;
  std::array<int, 256> key{};                                 ///< per physical key code
  std::array<int, static_cast<int>(PadButton::Count)> pad{};  ///< per physical button

  /// A bound key turns into its control's default; a default key whose control is bound to
  /// another key is NEUTRAL; every other key is itself. The same for the pad's buttons; a
  /// control at its default also keeps its second button (the shoulders beside the triggers).
  static ControlTranslation Of(const ControlBindings& bindings);
};

/// Makes the window's keys and buttons follow `bindings` from now on, while `active` says a
/// wave is in play (null: never).
void UseBindings(const ControlBindings& bindings, std::function<bool()> active);
/// Changes the bindings followed, keeping when they apply.
void UseBindings(const ControlBindings& bindings);

