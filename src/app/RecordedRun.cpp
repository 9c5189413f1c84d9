#include "app/RecordedRun.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/GameRun.h"
#include "app/Globals.h"
#include "app/PauseControl.h"
#include "app/Recorder.h"
#include "app/Replayer.h"
#include "fsm/FSMMachine.h"
#include "fsm/ProgramEndMessage.h"
#include "fsm/StateIds.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Random.h"

namespace {

struct LoopEnd {
  int frames = 0;
  int lastScore = 0;
};

int CurrentState() {
  return stateMachine && stateMachine->m_currentState ? stateMachine->m_currentState->m_type : 0;
}

// The main loop, also ended by the game's own end (EndProgram, which here comes back) and by
// `more` turning false; the close request is handed to the current state as RunMainLoop does.
// `instead` runs before each frame and may show a frame of its own in its place (true).
template <typename More, typename Instead>
LoopEnd RunLoop(More more, Instead instead) {
  bool ended = false;
  SetEndProgramHandler([&ended] { ended = true; });
  LoopEnd end;
  while (!AppTerminate() && !ended && more()) {
    if (instead()) continue;
    RunFrame();
    ++end.frames;
    // The score of the game in play, kept through the title that follows it.
    const int state = CurrentState();
    if (state != STATE_INTRO && state != STATE_CREDITS) end.lastScore = score;
  }
  if (AppTerminate() && !ended) stateMachine->HandleMessage(TProgramEndMessage{});
  SetEndProgramHandler(nullptr);
  return end;
}

void Finish(int frames, int lastScore, const char* verb) {
  std::fputs(RunSummary(verb, frames, lastScore, HashGameState()).c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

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
  const LoopEnd end = RunLoop([] { return true; }, [] { return false; });
  SetAfterPump(nullptr);
  Finish(end.frames, end.lastScore, "recorded");
  const bool written = recorder.finish();
  ShutDown();
  SetClock(nullptr);
  if (!written) return EXIT_FAILURE;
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
  const LoopEnd end = RunLoop(
      [&replayer, &recording] {
        if (replayer.stopped() || replayer.exhausted()) return false;
        // A recording cut off by a crash ends with its last frame; a finished one ends where
        // the game ended while it was recorded.
        return recording.finished || replayer.remaining() > 0;
      },
      [&replayer] {
        pauseControl->hold(replayer.held());
        if (!replayer.held()) return false;
        // Still frames while the viewer holds the replay: the recording waits.
        replayer.setFeeding(false);
        pauseControl->showPausedFrame();
        replayer.setFeeding(true);
        return true;
      });
  SetAfterPump(nullptr);
  Finish(end.frames, end.lastScore, "replayed");
  ShutDown();
  replayer.end();
  EndProgram();
  return 0;
}
