// The options screen, opened from the title: the music and effects volumes, sound on or off,
// full screen or a window (not in the browser, whose page has its own button), the keyboard's
// six controls, a pad's three buttons, and the defaults back. Up and down (keys, d-pad or stick)
// choose an entry, left and right change it, Enter or A acts; Escape, Back or B return to the
// title.
//
// Choosing a control waits for the next key (or pad button), which becomes its key; Escape
// cancels the wait. A key another control has swaps the two, and the keys the game keeps for
// itself are refused with a short line (ControlBindings.h). Every change is heard or applies at
// once and is remembered with the other settings (TVolumeControl::choose).
//
// During a replay the screen is shown as it was used, but nothing on it reaches the viewer's
// settings: the screen works on a copy of its own.
#pragma once

#include <array>
#include <string>

#include "app/PlayerSettings.h"
#include "screens/InfoScreen.h"

class TOptionsScreen : public TInfoScreen {
 public:
  enum class Entry {
    Music, Effects, Sound, Display,
    TurnLeft, TurnRight, Thrust, Reverse, Fire, Pause,
    PadFire, PadThrust, PadReverse,
    Defaults, Back, Count
  };
  /// What the screen waits for after a control was chosen.
  enum class Waiting { Nothing, Key, Button };
  /// How long a message shows, in milliseconds.
  static constexpr int MESSAGE_MS = 4000;

  /// Opens the screen on its first entry, with the settings as they stand.
  void open();
  bool isOpen() const { return _open; }
  /// One frame: what the keys and pads did, then the drawing. Closes the screen when asked.
  void Update() override;
  void updateStarfield() override;
  void renderStuff() override;

  Entry selected() const { return _selected; }
  Waiting waiting() const { return _waiting; }
  const std::string& message() const { return _message; }
  /// The settings as the screen shows them.
  const PlayerSettings& shown() const { return _settings; }
  /// An entry's value as shown ("7", "on", "Space"); empty for those without one.
  std::string valueOf(Entry entry) const;

 private:
  /// Reads the keyboard and the pads; acts on what they did.
  void takeInput();
  /// A key or pad button awaited after a control was chosen.
  void takeBinding();
  void move(int by);
  void change(int by);
  void act();
  void say(const std::string& message);
  /// Puts the screen's settings into effect and into the settings file (not in a replay).
  void commit();
  /// The entries this build shows: the display's only where the game switches it itself.
  static bool shows(Entry entry);

  bool _open = false;
  Entry _selected = Entry::Music;
  Waiting _waiting = Waiting::Nothing;
  PlayerSettings _settings;
  std::string _message;
  int _messageAt = 0;      ///< MilliSecs() when the message was said
  int _swappedRow = -1;    ///< the other entry of the last swap, shown lit with the chosen one
  /// Which way each joystick's stick leaned at the last frame: a lean acts once.
  std::array<int, 8> _stickX{}, _stickY{};
};
