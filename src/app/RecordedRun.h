// The program's run with --record or --replay: the main loop of the game with a recorder or a
// replayer at the moment input arrives, ended in every way the game can end (a close request,
// Escape, the end of the recording) with the recording finished and one line on stdout:
// "recorded N frames, score S, state H" or "replayed N frames, score S, state H", S the last
// game's score and H the hash of the game's state at the last frame (HashGameState).
#pragma once

#include <string>

#include "app/Recording.h"
#include "app/Startup.h"

/// Records the game started with `options` into the file at path. The exit code: 0, 1 when the
/// display cannot be opened or the recording could not be written whole, 2 when the file
/// cannot be made (said on stderr before anything opens).
int RecordGame(const std::string& path, StartupOptions options);

/// Plays `recording` back in a game started with `options` (the seed and the table are the
/// recording's; nothing is remembered or saved). The exit code: 0, or 1 when the display cannot
/// be opened.
int ReplayGame(const Recording& recording, StartupOptions options);

/// The line printed at the end of a recorded or replayed run.
std::string RunSummary(const char* verb, int frames, int score, std::uint64_t hash);
