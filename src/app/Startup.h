// Start-up, the main loop and the end of the program. StartUp creates every long-lived object
// once and keeps it in its global (Globals.h); ShutDown releases them again, so that a test or
// the benchmark can run the whole game inside one process and tear it down.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/PlayerSettings.h"
#include "platform/sound/Sound.h"
#include "screens/HighScoreSettings.h"
#include "screens/TableBytes.h"

struct StartupOptions {
  /// Open the display (false for logic-only runs; images then stay null).
  bool openGraphics = true;
  /// Ask for full screen (the game does); windowed runs are for tests and tools.
  bool fullScreen = true;
  /// Seed the random generator differently on every run (the game does); otherwise use `seed`.
  bool seedFromClock = true;
  int seed = 0;
  /// The sound engine to use; null makes the real one over the audio device.
  std::unique_ptr<TISoundEngine> soundEngine;
  /// The high-score table's file; empty: the table is kept in memory only.
  std::string scoresFile{HIGHSCORE_FILE_NAME};
  /// The table lives in the player's data folder (the installed game): its folder is made when
  /// missing, and a folder that cannot be had is reported in one line.
  bool scoresInDataFolder = false;
  /// A replay's table: read and saved in memory, the file is never touched (scoreMemory).
  std::optional<TableBytes> tableInMemory;
  /// The remembered settings: the volumes and mute start from them, and a change in play
  /// (volume keys, Alt+Enter) is written to `settingsFile` with the rest of them. The display
  /// opens as `fullScreen` says, which the command line may have chosen for this run alone.
  PlayerSettings settings;
  /// Where changes are remembered; empty: nowhere (tests, tools).
  std::filesystem::path settingsFile;
};

/// Makes the standard descriptors 0, 1 and 2 valid: one that was closed is opened on /dev/null,
/// the other way round from its use, so that it still fails as a closed one (what is written to
/// it is lost, and a write that must be reported is). The program's first call, before anything
/// opens a file: a file or connection that took one of those numbers would receive whatever is
/// printed to stderr or stdout (a library's warning, the closing line) and be damaged by it.
/// False when a closed one cannot be opened, and nothing may be opened safely.
bool OpenClosedStandardDescriptors();

/// Runs start-up: registers the embedded files, opens the display, creates the globals, loads
/// every image and sound, starts the music and builds the state machine. False when the display
/// cannot be opened (the reason is on stderr): what was made is released again, and the
/// high-score file has not been touched.
bool StartUp(StartupOptions options);
/// One turn of the main loop: one frame of the state machine.
void RunFrame();
/// Runs frames until a close request arrives, then lets the current state keep what must not be
/// lost before the program ends, and runs `afterwards`. Returns when that is done, except in the
/// browser, where it returns at once and the page runs the frames (see RunFrames).
void RunMainLoop(const std::function<void()>& afterwards = {});
/// Frees the state machine and every global created by StartUp, and closes the display.
void ShutDown();
