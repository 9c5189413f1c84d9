// The player's volume keys: music and effects each in ten steps, and sound off. A change takes
// effect at once on the sound engine, is remembered in the settings file, and shows for two
// seconds in a corner of the screen, whatever the game shows. The control also remembers a
// switch between full screen and a window (Alt+Enter).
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

  /// Starts from the remembered settings and puts their volumes on the global sound engine.
  /// Changes are written to `file` (empty: not remembered).
  TVolumeControl(PlayerSettings remembered, std::filesystem::path file);

  /// Once a frame: the volume keys hit since the last frame, and a switch of the display
  /// between full screen and a window.
  void update();
  /// The music plays on quieter while the game is paused.
  void setPaused(bool paused);
  /// The indicator, while a change shows.
  void draw() const;
  /// True while a change shows.
  bool showing() const;
  const PlayerSettings& settings() const { return _settings; }

  /// The loudness of a volume step as a share of the loudest: 2 dB less for each step below the
  /// top, so that every step sounds alike apart; step 0 is silent.
  static float Loudness(int step);

 private:
  void apply();
  void remember();

  PlayerSettings _settings;
  std::filesystem::path _file;
  bool _paused = false;
  bool _fullScreen = false;     ///< the display as last seen
  bool _saveFailed = false;     ///< reported once
  std::int64_t _shownAt = -1;   ///< the installed clock's reading at the last change; -1: none
};
