// The program's run with --record or --replay: the main loop of the game with a recorder or a
// replayer at the moment input arrives, ended in every way the game can end (a close request,
// Escape, the end of the recording) with the recording finished and one line on stdout:
// "recorded N frames, score S, state H" or "replayed N frames, score S, state H", S the last
// game's score and H the hash of the game's state at the last frame (HashGameState). A
// recording that lost its end to a failed write tells the frames still in its file, and the
// score and state at the last of them: what a replay of the file prints. A replay keeps the
// pace of the recorded clock.
#pragma once

#include <cstdint>
#include <string>

#include "app/Startup.h"
#include "replay/Recording.h"

/// The score the closing line tells: that of the game in play, or, once it has ended, the
/// score it ended with, kept through the table and the title that follow it (which set the
/// running score to 0).
class TLastGameScore {
 public:
  /// After every frame the game played.
  void frameDone();
  int score() const { return _score; }

 private:
  int _score = 0;
};

/// Records the game started with `options` into the file at path. The exit code: 0, 1 when the
/// display cannot be opened, the recording could not be written whole or its closing line could
/// not be written, 2 when the file cannot be made or another copy of the game is recording into
/// it (said on stderr before anything opens).
int RecordGame(const std::string& path, StartupOptions options);

/// Plays `recording` back in a game started with `options` (the seed and the table are the
/// recording's; nothing is remembered or saved). The viewer's volume keys set the volumes for
/// this run; the recorded ones change nothing. The exit code: 0, or 1 when the display cannot
/// be opened or the closing line could not be written.
int ReplayGame(const Recording& recording, StartupOptions options);

/// The line printed at the end of a recorded or replayed run.
std::string RunSummary(const char* verb, int frames, int score, std::uint64_t hash);
