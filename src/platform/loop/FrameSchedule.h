// When each frame of a loop held to a rate begins: deadlines a period apart.
#pragma once

#include <algorithm>
#include <chrono>

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameSchedule(Clock::duration period = {}) : _period(period) {}

  void setPeriod(Clock::duration period) { _period = period; }
  Clock::duration period() const { return _period; }

  /// The frame beginning at `now` is on time; the next is due a period later.
  void restart(Clock::time_point now) { _deadline = now; }

  /// When the next frame is due, the current one having ended at `now`: the wait until then is
  /// the rest of the period. A frame that overran its period is followed at once, and the
  /// deadlines after it stay where they were, so a shorter wait makes up the time. Only when
  /// the loop has fallen a whole period behind does the schedule start anew from `now`, so
  /// that after a stall the loop does not race through the frames it missed.
  Clock::time_point next(Clock::time_point now) { return next(now, _period); }
  /// next, for a frame that lasts `length` rather than a period (a replay keeps the lengths of
  /// the frames it plays back). Fallen behind by more than both, the schedule starts anew.
  Clock::time_point next(Clock::time_point now, Clock::duration length) {
    _deadline += length;
    if (now - _deadline > std::max(length, _period)) _deadline = now;
    return _deadline;
  }

 private:
  Clock::duration _period;
  Clock::time_point _deadline{};
};
