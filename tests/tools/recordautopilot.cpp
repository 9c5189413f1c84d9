// Records the autopilot's game into a recording file, as the program's --record records a player
// (RecordGame): the recorder opened before start-up (which reads the table), the pilot's keys
// arriving where the window's events are pumped, at the end of each frame, and captured there
// with the clock's reading; Escape pressed at the end as a player ends a game; the closing line
// printed. The game runs without drawing, in a scratch folder of its own, so it starts from the
// default high-score table; its clock is latched, as the program's, from a virtual clock that
// moves 1000/85 ms a frame. Used to make the kept recordings of tests/data/recordings (see the README there).
//   recordautopilot SEED FRAMES FILE
// records FRAMES frames of the autopilot's game with SEED into FILE, Escape pressed in the last
// one, where the game ends (one of its screens where Escape ends it), prints "recorded N frames, score S, state H" on standard output, and on standard error
// how often each screen of play came up. Exit code 0 when the recording was written whole, 1 when
// not, 2 for a command line it does not take.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/GameStateHash.h"
#include "fsm/StateIds.h"
#include "harness/Autopilot.h"
#include "harness/GameRun.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "platform/loop/Clock.h"
#include "replay/RecordedRun.h"
#include "replay/Recorder.h"
#include "screens/HighScoreSettings.h"
#include "screens/TableBytes.h"

namespace {

constexpr int EXIT_USAGE = 2;

// The pilot's keys arrive, then the recorder takes them with the clock's reading: what the
// window's events and the recorder after the pump do in the program. `frame` is the frame that
// is coming.
class RecordedPilot {
 public:
  RecordedPilot(TRecorder& recorder, FrameClock& clock, int lastFrame)
      : _recorder(recorder), _clock(clock), _last(lastFrame) {}
  void pumped(int frame) {
    if (frame < _last) {
      _pilot.feed(frame);
    } else {
      Input().releaseAll();
      Input().pressKey(KEY_ESCAPE);
    }
    _clock.latch();
    _recorder.capture(_clock.nowMs());
  }

 private:
  TAutopilot _pilot;
  TRecorder& _recorder;
  FrameClock& _clock;
  int _last;
};

bool ReadNumber(const char* text, long low, long high, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int seed = 0, frames = 0;
  if (argc != 4 || !ReadNumber(argv[1], 0, 2147483647, seed) ||
      !ReadNumber(argv[2], 1, static_cast<long>(Recording::MAX_FRAMES), frames)) {
    std::fprintf(stderr, "usage: recordautopilot SEED FRAMES FILE\n");
    return EXIT_USAGE;
  }
  // The run works in a scratch folder of its own.
  const std::string path = std::filesystem::absolute(argv[3]).string();
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  // The time as it passes, and the game's clock, which reads it once a frame.
  VirtualClock time;
  FrameClock clock(&time);
  TRecorder recorder;
  std::string error;
  bool opened = false;
  GameRunOptions options;
  options.seed = seed;
  options.openGraphics = false;
  options.beforeStartUp = [&] {
    clock.latch();
    SetClock(&clock);
    Recording start;
    start.gameVersion = GameVersion();
    start.seed = seed;
    start.table = ReadTableBytes(std::string(HIGHSCORE_FILE_NAME));
    start.startClockMs = clock.nowMs();
    opened = recorder.open(path, std::move(start), error);
  };
  TGameRun run(std::move(options));
  if (!opened) {
    std::fprintf(stderr, "recordautopilot: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  recorder.started();
  // As in the program, the first frame plays before any input arrives, and each frame's keys
  // come with the pump at its end, for the frame after it: Escape in the last frame's pump
  // would come after it, so it arrives with the pump before.
  RecordedPilot pilot(recorder, clock, frames - 1);
  SetAfterPump([&] {
    time.advance(TGameRun::FRAME_MS);
    pilot.pumped(run.frame() + 1);
  });
  TLastGameScore lastScore;
  int wave3At = 0;  // the frame in which the third wave first came up
  while (!run.ended() && run.frame() < frames) {
    run.step();
    lastScore.frameDone();
    if (wave3At == 0 && run.state() == STATE_PLAY_WAVE3) wave3At = run.frame();
  }
  SetAfterPump(nullptr);
  if (!recorder.finish()) return EXIT_FAILURE;
  if (!run.ended()) {
    std::fprintf(stderr, "recordautopilot: Escape did not end the game in frame %d (state %d)\n",
                 frames, run.state());
    return EXIT_FAILURE;
  }
  std::fputs(RunSummary("recorded", run.frame(), lastScore.score(), HashGameState()).c_str(),
             stdout);
  const GameRunTotals& totals = run.totals();
  std::fprintf(stderr,
               "waves 1, 2, 3 begun %d, %d, %d times (the third first in frame %d); "
               "%d game overs, %d kills, %d deaths\n",
               totals.entered[STATE_PLAY_WAVE1], totals.entered[STATE_PLAY_WAVE2],
               totals.entered[STATE_PLAY_WAVE3], wave3At, totals.entered[STATE_GAMEOVER],
               totals.kills, totals.deaths);
  return 0;
}
