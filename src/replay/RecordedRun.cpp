#include "replay/RecordedRun.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/CommandLine.h"
#include "app/GameStateHash.h"
#include "app/Globals.h"
#include "controls/PauseControl.h"
#include "controls/VolumeControl.h"
#include "fsm/FSMMachine.h"
#include "fsm/ProgramEndMessage.h"
#include "fsm/StateIds.h"
#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "platform/input/Events.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "replay/Recorder.h"
#include "replay/Replayer.h"

namespace {

int CurrentState() {
  return stateMachine && stateMachine->m_currentState ? stateMachine->m_currentState->m_type : 0;
}

// The main loop, also ended by the game's own end (EndProgram, which here comes back) and by
// `more` turning false; the close request is handed to the current state as RunMainLoop does.
// `instead` runs before each frame and may show a frame of its own in its place (true);
// `after` runs after each frame the game played, with the number of frames played.
template <typename More, typename Instead, typename After>
int RunLoop(More more, Instead instead, After after) {
  bool ended = false;
  SetEndProgramHandler([&ended] { ended = true; });
  int frames = 0;
  while (!AppTerminate() && !ended && more()) {
    if (instead()) continue;
    RunFrame();
    after(++frames);
  }
  if (AppTerminate() && !ended) stateMachine->HandleMessage(TProgramEndMessage{});
  SetEndProgramHandler(nullptr);
  return frames;
}

// What the closing line says of the game as it stands.
struct RunLine {
  int frames = 0;
  int score = 0;
  std::uint64_t hash = 0;
};

// Prints the closing line; false (said on stderr) when it could not be written, for then the
// run has not told what it did.
bool Finish(const RunLine& line, const char* verb) {
  return WriteOutput(RunSummary(verb, line.frames, line.score, line.hash), stdout, stderr);
}

}  // namespace

void TLastGameScore::frameDone() {
  switch (CurrentState()) {
    case STATE_WAVE1_INTRO:
    case STATE_PLAY_WAVE1:
    case STATE_WAVE2_INTRO:
    case STATE_PLAY_WAVE2:
    case STATE_WAVE3_INTRO:
    case STATE_PLAY_WAVE3:
    case STATE_GAMEOVER:
      _score = ::score;
      break;
    default:
      // The table after a game still shows its score, and the title and the table of the
      // attract loop show none: the game's is kept.
      break;
  }
}

std::string RunSummary(const char* verb, int frames, int score, std::uint64_t hash) {
  char line[128];
  std::snprintf(line, sizeof line, "%s %d frames, score %d, state %016" PRIx64 "\n", verb, frames,
                score, hash);
  return line;
}

int RecordGame(const std::string& path, StartupOptions options) {
  // The seed is chosen here, so that the recording knows it.
  if (options.seedFromClock) {
    options.seed = FreshSeed();
    options.seedFromClock = false;
  }
  FrameClock clock(&Clock());
  clock.latch();
  Recording start;
  start.gameVersion = GameVersion();
  start.rulesVersion = RULES_VERSION;
  start.seed = options.seed;
  start.table = ReadTableBytes(options.scoresFile);
  start.startClockMs = clock.nowMs();
  TRecorder recorder;
  std::string error;
  if (!recorder.open(path, std::move(start), error)) {
    std::fprintf(stderr, "starwrack: %s\n", error.c_str());
    return 2;
  }
  SetClock(&clock);
  if (!StartUp(std::move(options))) {
    recorder.abandon();
    SetClock(nullptr);
    return EXIT_FAILURE;
  }
  recorder.started();
  SetAfterPump([&] {
    clock.latch();
    recorder.capture(clock.nowMs());
  });
  // The line tells what a replay of the file shows at its end. Should the recording stop (a
  // write failed, a limit was reached), the file ends with the last frame of its last whole
  // chunk, and the line with the loop's frame in which that frame was kept.
  TLastGameScore lastScore;
  RunLine kept, inFile;
  int framesKept = 0, framesInFile = 0;
  const int frames = RunLoop([] { return true; }, [] { return false; },
                             [&](int played) {
                               lastScore.frameDone();
                               if (recorder.frames() != framesKept) {
                                 framesKept = recorder.frames();
                                 kept = {played, lastScore.score(), HashGameState()};
                               }
                               if (recorder.framesInFile() != framesInFile) {
                                 framesInFile = recorder.framesInFile();
                                 inFile = kept;
                               }
                             });
  SetAfterPump(nullptr);
  const bool written = recorder.finish();
  const bool told = recorder.endWritten()
                        ? Finish({frames, lastScore.score(), HashGameState()}, "recorded")
                        : Finish(recorder.framesInFile() == framesKept ? kept : inFile, "recorded");
  ShutDown();
  SetClock(nullptr);
  if (!written || !told) return EXIT_FAILURE;
  EndProgram();
  return 0;
}

int ReplayGame(const Recording& recording, StartupOptions options) {
  options.seedFromClock = false;
  options.seed = recording.seed;
  options.tableInMemory = recording.table;
  options.scoresFile.clear();
  options.settingsFile.clear();
  TReplayer replayer(recording);
  replayer.begin();
  if (!StartUp(std::move(options))) {
    replayer.end();
    return EXIT_FAILURE;
  }
  SetAfterPump([&replayer] { replayer.pumped(); });
  TLastGameScore lastScore;
  bool waitShown = false;  // the wait for the coming frame has shown its first still frame
  const int frames = RunLoop(
      [&replayer, &recording] {
        if (replayer.stopped() || replayer.exhausted()) return false;
        // A recording cut off by a crash ends with its last frame; a finished one ends where
        // the game ended while it was recorded.
        return recording.finished || replayer.remaining() > 0;
      },
      [&replayer, &waitShown] {
        pauseControl->hold(replayer.held());
        // Still frames while the viewer holds the replay, or while a frame that came long
        // after the one before in the recorded run (the game stopped, or stalled) is waited
        // for: the recording waits, the viewer's keys and a close request are answered each
        // slice, and the volume keys work as in a paused game. A hold holds the wait too.
        double slice = 0;
        if (replayer.held()) {
          replayer.holdWait();
        } else {
          slice = replayer.waitSlice();
          if (slice <= 0) {
            waitShown = false;
            return false;
          }
        }
        replayer.setFeeding(false);
        volumeControl->update();
        if (replayer.held()) {
          pauseControl->showPausedFrame();
        } else {
          PaceNextFrame(slice);
          pauseControl->showStillFrame(!waitShown);
          waitShown = true;
        }
        replayer.setFeeding(true);
        return true;
      },
      [&lastScore](int) { lastScore.frameDone(); });
  SetAfterPump(nullptr);
  const bool told = Finish({frames, lastScore.score(), HashGameState()}, "replayed");
  ShutDown();
  replayer.end();
  if (!told) return EXIT_FAILURE;
  EndProgram();
  return 0;
}
