// What the player chose and the game remembers from one run to the next: full screen or a
// window, the music and effects volumes, mute, the window's size. They are kept as plain text,
// one `key = value` a line:
//
//   fullscreen = yes          yes or no
//   music_volume = 7          0 (silent) to 10 (loudest)
//   effects_volume = 7        0 to 10
//   mute = no                 yes or no
//   window_width = 800        the window's size in pixels when not full screen: from 400
//   window_height = 600       and 300 up to 16384
//   key_turn_left = Left      the keyboard's controls, by key name (ControlBindings.h): a
//   key_turn_right = Right    letter or digit as it is, F1..F12, Keypad0..Keypad9, Space,
//   key_thrust = Up           Left, Right, Up, Down, Tab, LeftShift, RightCtrl, LeftAlt,
//   key_reverse = Down        Insert, Delete, Home, End, PageUp, PageDown, Comma, Period,
//   key_fire = Space          Slash, Semicolon, Apostrophe, Minus, Equals, LeftBracket,
//   key_pause = P             RightBracket, Backslash, Grave and the like, in any case
//   pad_fire = A              a pad's buttons: A, X, Y, LeftShoulder, RightShoulder,
//   pad_thrust = RightTrigger LeftTrigger, RightTrigger, LeftStick, RightStick, Misc,
//   pad_reverse = LeftTrigger Paddle1..Paddle4, Touchpad
//
// Blank lines and lines starting with # are skipped. A line that cannot be used leaves its
// setting at the default and is reported in one line; the other settings are kept. A key the
// game keeps for itself (Escape, F5..F9, Enter, Backspace, Pause; a pad's Start, Back, Guide,
// B, d-pad) or one that another control's line took already leaves its control at the default.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "controls/ControlBindings.h"

struct PlayerSettings {
  static constexpr int VOLUME_STEPS = 10;
  /// Not the loudest, so that louder is there to be had.
  static constexpr int DEFAULT_VOLUME = 7;
  /// The frame's own size, shown one to one.
  static constexpr int DEFAULT_WINDOW_WIDTH = 800;
  static constexpr int DEFAULT_WINDOW_HEIGHT = 600;
  /// Larger than any screen; a size beyond the desktop is fitted to it when the window opens.
  static constexpr int MOST_WINDOW_SIZE = 16384;

  bool fullScreen = true;
  int musicVolume = DEFAULT_VOLUME;    ///< 0..VOLUME_STEPS
  int effectsVolume = DEFAULT_VOLUME;  ///< 0..VOLUME_STEPS
  bool muted = false;
  int windowWidth = DEFAULT_WINDOW_WIDTH;    ///< MIN_WINDOW_WIDTH..MOST_WINDOW_SIZE
  int windowHeight = DEFAULT_WINDOW_HEIGHT;  ///< MIN_WINDOW_HEIGHT..MOST_WINDOW_SIZE
  ControlBindings controls;  ///< the keys and pad buttons that fly the ship; always Usable

  bool operator==(const PlayerSettings&) const = default;
};

/// The settings file: $XDG_CONFIG_HOME/starwrack/settings, or ~/.config/starwrack/settings when
/// that is unset or not an absolute path (as the base directory rules ask). Empty when neither
/// variable gives a folder: the settings are then not remembered.
std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home);
/// The installed game's high-score table: $XDG_DATA_HOME/starwrack/highscore.bin, or
/// ~/.local/share/starwrack/highscore.bin when that is unset or not an absolute path. Empty when
/// neither variable gives a folder: the table is then kept in memory only.
std::filesystem::path DataScoresFilePath(const char* xdgDataHome, const char* home);

/// The settings in a file's text; every problem adds one line (without a newline) to warnings.
PlayerSettings ParsePlayerSettings(std::string_view text, std::vector<std::string>& warnings);
/// The file's text for the settings, which ParsePlayerSettings reads back unchanged.
std::string FormatPlayerSettings(const PlayerSettings& settings);

/// Reads the settings file at start-up: a missing file gives the defaults; an unreadable one
/// the defaults with one line on stderr; problems inside it one line each on stderr (at most a
/// few, then a count of the rest).
PlayerSettings LoadPlayerSettings(const std::filesystem::path& file);
/// Writes the settings file through a temporary file of its own and a rename, making its folder
/// first when missing; a link in the settings' place is written through, and a file replaced
/// keeps its permissions. Only a missing or a regular file is replaced: anything else in its
/// place (a folder, a device, a FIFO, a loop of links) and a file without write permission are
/// left as they are. False when it could not be stored; the reason is in `error`.
bool SavePlayerSettings(const std::filesystem::path& file, const PlayerSettings& settings,
                        std::string& error);
