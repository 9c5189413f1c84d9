#include "platform/loop/PictureLoop.h"

bool RunPictures(StepSchedule schedule, const PictureDisplay& display,
                 const std::function<void()>& frame) {
  const double refreshMs = 1000.0 / display.refreshHz;
  double lastPresent = display.nowMs();
  int quick = 0;
  while (!display.stop()) {
    // The picture is of this moment, the refresh that woke the loop: the steps it runs first
    // take time, which must move neither the steps due nor where the picture places what moves
    // (past the next step's time it would stand still at the last step).
    const double refreshAt = display.nowMs();
    const int steps = schedule.due(refreshAt);
    for (int step = 0; step < steps && !display.stop(); ++step) {
      // The input as late as the step allows: pumped just before the step that reads it.
      display.pumpEvents();
      frame();
    }
    if (display.stop()) break;
    display.present(schedule.fraction(refreshAt));
    const double now = display.nowMs();
    quick = now - lastPresent < refreshMs * QUICK_PRESENT ? quick + 1 : 0;
    lastPresent = now;
    if (quick >= QUICK_PRESENTS_TO_GIVE_UP) return false;
  }
  return true;
}
