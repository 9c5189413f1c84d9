#include "platform/loop/MainLoop.h"

#include "platform/loop/App.h"

#include "platform/graphics/Graphics.h"
#include "platform/input/Events.h"
#include "platform/loop/StepSchedule.h"

namespace {

// About 60 ms of play at most at one refresh: enough for a display that stutters now and then
// to keep the game's pace, short of racing through a stall.
constexpr double MOST_MS_AT_ONCE = 60;

StepSchedule ScheduleFor(int hz) {
  const double period = 1000.0 / hz;
  return StepSchedule(period, static_cast<int>(MOST_MS_AT_ONCE / period) + 1);
}

}  // namespace

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

struct BrowserLoop {
  std::function<void()> frame;
  std::function<void()> finished;
  StepSchedule schedule = ScheduleFor(85);
  bool done = false;
  // What the page can ask (the browser tests measure the game's pace with them).
  double framesRun = 0;
  double framesShown = 0;
  double pictureSteps = 0;  // the game's time the last picture showed (starwrack_picture_steps)
};

BrowserLoop& Loop() {
  static BrowserLoop* loop = new BrowserLoop;  // lives as long as the page
  return *loop;
}

void Finish() {
  BrowserLoop& loop = Loop();
  // A page left while the game was still starting has nothing to keep yet.
  if (loop.done || !loop.finished) return;
  loop.done = true;
  emscripten_cancel_main_loop();
  loop.finished();
}

void RunDueFrames() {
  BrowserLoop& loop = Loop();
  if (loop.done) return;
  // The steps that fell due, each with the input that came in before it; then one picture for
  // this refresh, what moves placed between the last two steps by the time since the last.
  const double now = emscripten_get_now();
  const int steps = loop.schedule.due(now);
  for (int step = 0; step < steps && !AppTerminate(); ++step) {
    PumpEvents();
    loop.frame();
    ++loop.framesRun;
  }
  if (AppTerminate()) {
    Finish();
    return;
  }
  if (loop.framesRun == 0) return;
  const double fraction = loop.schedule.fraction(now);
  PresentPicture(fraction);
  loop.pictureSteps = loop.framesRun - 1 + fraction;
  if (++loop.framesShown == 1) {
    EM_ASM({
      if (Module.starwrackFirstFrame) Module.starwrackFirstFrame();
    });
  }
}

}  // namespace

// Called by the page when it is being left or reloaded (pagehide): what the game would keep at a
// close request it keeps now, while the page can still store it.
extern "C" EMSCRIPTEN_KEEPALIVE void starwrack_page_closing() {
  RequestTerminate();
  Finish();
}

// The frames the game has run and shown on the page since it started.
extern "C" EMSCRIPTEN_KEEPALIVE double starwrack_frames_run() { return Loop().framesRun; }
extern "C" EMSCRIPTEN_KEEPALIVE double starwrack_frames_shown() { return Loop().framesShown; }
// The game's time the last picture showed, counted in steps: the frames run where it showed the
// latest step whole, a step less where it showed the one before, and between where it placed
// what moves between the two.
extern "C" EMSCRIPTEN_KEEPALIVE double starwrack_picture_steps() { return Loop().pictureSteps; }

void RunFrames(int hz, const std::function<void()>& frame, const std::function<void()>& finished) {
  BrowserLoop& loop = Loop();
  loop.frame = frame;
  loop.finished = finished;
  loop.schedule = ScheduleFor(hz);
  SetPictureMode(true);
  // 0: at the display's refresh (requestAnimationFrame); 1: main's stack is left behind, as the
  // browser's loop now owns the game.
  emscripten_set_main_loop(RunDueFrames, 0, 1);
}

#else

#include <chrono>

#include "platform/loop/PictureLoop.h"

namespace {

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The window's display: its refresh rate, the real clock and input, PresentPicture.
PictureDisplay WindowDisplay() {
  PictureDisplay display;
  display.refreshHz = DisplayRefreshHz();
  display.nowMs = NowMs;
  display.pumpEvents = PumpEvents;
  display.present = PresentPicture;
  display.stop = AppTerminate;
  return display;
}

}  // namespace

void RunFrames(int hz, const std::function<void()>& frame,
               const std::function<void()>& finished) {
  // Where the display paces the pictures, one a refresh; otherwise, or once it shows it does
  // not, a picture a step, paced by FlipScreen.
  const bool smooth =
      SetPictureMode(true) && RunPictures(ScheduleFor(hz), WindowDisplay(), frame);
  SetPictureMode(false);
  if (!smooth) {
    while (!AppTerminate()) frame();
  }
  finished();
}

#endif
