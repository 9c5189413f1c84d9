#include "platform/loop/MainLoop.h"

#include "platform/loop/App.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/graphics/GraphicsState.h"
#include "platform/loop/StepSchedule.h"

namespace {

// About 60 ms of play at most at one refresh: enough for a browser that stutters now and then
// to keep the game's pace, short of racing through a stall.
constexpr double MOST_MS_AT_ONCE = 60;

struct BrowserLoop {
  std::function<void()> frame;
  std::function<void()> finished;
  StepSchedule schedule{1000.0 / 85, 1};
  bool done = false;
  // What the page can ask (the browser tests measure the game's pace with them).
  double framesRun = 0;
  double framesShown = 0;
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
  const int steps = loop.schedule.due(emscripten_get_now());
  for (int step = 0; step < steps && !AppTerminate(); ++step) {
    // Only the last frame of the refresh reaches the page; the ones before it run the game but
    // draw only into its images (the comets' cut-outs), not onto the screen.
    gfx::g.presentFrame = step == steps - 1;
    loop.frame();
    ++loop.framesRun;
  }
  gfx::g.presentFrame = true;
  if (steps > 0 && ++loop.framesShown == 1) {
    EM_ASM({
      if (Module.starwrackFirstFrame) Module.starwrackFirstFrame();
    });
  }
  if (AppTerminate()) Finish();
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

void RunFrames(int hz, const std::function<void()>& frame, const std::function<void()>& finished) {
  BrowserLoop& loop = Loop();
  loop.frame = frame;
  loop.finished = finished;
  const double period = 1000.0 / hz;
  loop.schedule = StepSchedule(period, static_cast<int>(MOST_MS_AT_ONCE / period) + 1);
  // 0: at the display's refresh (requestAnimationFrame); 1: main's stack is left behind, as the
  // browser's loop now owns the game.
  emscripten_set_main_loop(RunDueFrames, 0, 1);
}

#else

void RunFrames(int /*hz*/, const std::function<void()>& frame,
               const std::function<void()>& finished) {
  while (!AppTerminate()) frame();
  finished();
}

#endif
