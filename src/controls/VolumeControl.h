// The player's volume keys: music and effects each in ten steps, and sound off. A change takes
// effect at once on the sound engine, is remembered in the settings file, and shows for two
// seconds in a corner of the screen, whatever the game shows. The keys are read from the
// keyboard in front of the screen (LiveInput): during a replay the viewer's keys set the
// volumes, and those in the recording change nothing. The control also remembers a
// switch between full screen and a window (Alt+Enter), and the size the player gives the window.
//
// Writing the file costs a wait for the disk, on the thread that runs the game's frames: the
// settings are written once they have held for a moment (a run of key presses or a dragged
// window edge is one write) and when the control ends with the game, so nothing is lost.
#pragma once

#include <cstdint>
#include <filesystem>

#include "app/PlayerSettings.h"

class TVolumeControl {
 public:
  // Function keys: no other key of the game, and nothing typed into a name, uses them.
  static constexpr int KEY_MUSIC_DOWN = 116;    ///< F5
  static constexpr int KEY_MUSIC_UP = 117;      ///< F6
  static constexpr int KEY_EFFECTS_DOWN = 118;  ///< F7
  static constexpr int KEY_EFFECTS_UP = 119;    ///< F8
  static constexpr int KEY_MUTE = 120;          ///< F9
  /// How long a change shows, in milliseconds of the installed clock (it shows while paused).
  static constexpr int SHOW_MS = 2000;
  /// The music's share of its volume while the game is paused.
  static constexpr float PAUSED_MUSIC = 0.5f;
  /// A new window size is taken once it has held this long (milliseconds of the installed
  /// clock): dragging a window's edge resizes it many times a second.
  static constexpr int WINDOW_SETTLE_MS = 500;
  /// Changed settings are written once no change has come for this long (milliseconds of the
  /// installed clock): keys pressed in a row are written together.
  static constexpr int SAVE_SETTLE_MS = 500;

  /// Starts from the remembered settings and puts their volumes on the global sound engine.
  /// Changes are written to `file` (empty: not remembered).
  TVolumeControl(PlayerSettings remembered, std::filesystem::path file);
  /// Writes what has not been written yet, a window size that had not settled included.
  ~TVolumeControl();
  TVolumeControl(const TVolumeControl&) = delete;
  TVolumeControl& operator=(const TVolumeControl&) = delete;

  /// Once a frame: the volume keys hit since the last frame, a switch of the display between
  /// full screen and a window, and the window's size.
  void update();
  /// The music plays on quieter while the game is paused.
  void setPaused(bool paused);
  /// The indicator, while a change shows.
  void draw() const;
  /// True while a change shows.
  bool showing() const;
  const PlayerSettings& settings() const { return _settings; }
  /// A volume key whose press the last update took from the game's input (the viewer's keys
  /// during a replay are not the game's), or 0.
  int keyTaken() const { return _keyTaken; }
  /// Settings the player chose on the options screen: the volumes and sound off are heard at
  /// once, the controls apply from now on, and all of it is written once it has held a moment.
  /// The display is switched by the screen itself and noticed here.
  void choose(const PlayerSettings& chosen);

  /// The loudness of a volume step as a share of the loudest: 2 dB less for each step below the
  /// top, so that every step sounds alike apart; step 0 is silent.
  static float Loudness(int step);

 private:
  void apply();
  /// Writes the settings file; a failure is said once on stderr, and play goes on.
  void remember();
  /// True when the window's size changed and has held for WINDOW_SETTLE_MS, or has not yet
  /// been taken and `now` is set.
  bool windowResized(bool now);

  PlayerSettings _settings;
  std::filesystem::path _file;
  bool _paused = false;
  bool _fullScreen = false;     ///< the display as last seen
  bool _saveFailed = false;     ///< reported once
  int _keyTaken = 0;
  std::int64_t _shownAt = -1;   ///< the installed clock's reading at the last change; -1: none
  int _windowWidth = 0, _windowHeight = 0;  ///< the window's size as last seen
  std::int64_t _resizedAt = -1;  ///< when it was first seen at that size; -1: nothing waits
  std::int64_t _changedAt = -1;  ///< when the settings last changed unwritten; -1: all written
};
