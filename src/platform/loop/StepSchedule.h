// How many steps of a loop held to a rate are due each time the loop is called, when the caller
// (the display's refresh) calls at a rate of its own: 85 steps a second come out of 60 calls a
// second as one or two steps a call, and out of 144 as one or none; and how far the time of the
// call lies between the last two steps, for a picture drawn between them.
#pragma once

#include <algorithm>

class StepSchedule {
 public:
  /// Steps of periodMs each; never more than mostAtOnce in one call.
  StepSchedule(double periodMs, int mostAtOnce) : _period(periodMs), _most(mostAtOnce) {}

  /// The steps due at `nowMs` (milliseconds on any steady clock). The first call is due one.
  /// A caller that fell behind by more than mostAtOnce steps (a stall, a page that was hidden)
  /// gets that many and the schedule starts anew from `nowMs`: time that was not there to play
  /// is not raced through afterwards.
  int due(double nowMs) {
    if (!_started) {
      _started = true;
      _next = nowMs;
    }
    int steps = 0;
    while (_next <= nowMs && steps < _most) {
      ++steps;
      _next += _period;
    }
    if (_next <= nowMs) _next = nowMs + _period;
    return steps;
  }

  /// How far `nowMs` lies from the last step due (0) to the one after it (1), after due(nowMs):
  /// a picture shown then places what moves that far from the step before the last to the last.
  double fraction(double nowMs) const {
    if (!_started) return 1;
    return std::clamp((nowMs - (_next - _period)) / _period, 0.0, 1.0);
  }

  double period() const { return _period; }

 private:
  double _period;
  int _most;
  bool _started = false;
  double _next = 0;
};
