// How many steps of a loop held to a rate are due each time the loop is called, when the caller
// (a browser's display refresh) calls at a rate of its own: 85 steps a second come out of 60
// calls a second as one or two steps a call, and out of 144 as one or none.
#pragma once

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

 private:
  double _period;
  int _most;
  bool _started = false;
  double _next = 0;
};
