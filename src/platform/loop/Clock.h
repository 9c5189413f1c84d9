// The millisecond clock. Production reads SDL's ticks from program start; tests and the
// benchmark install a virtual clock that they advance themselves.
#pragma once

#include <cmath>
#include <cstdint>

class IClock {
 public:
  virtual ~IClock() = default;
  virtual std::int64_t nowMs() = 0;
  /// True when the clock does not follow real time: FlipScreen then does not wait.
  virtual bool isVirtual() const { return false; }
};

/// A clock that moves only when told to; fractions of a millisecond are kept.
class VirtualClock : public IClock {
 public:
  explicit VirtualClock(double startMs = 0) : _now(startMs) {}
  /// Whole milliseconds passed. Steps like 1000/85 do not add up exactly in floating point
  /// (85 of them give 1999.9999...); a millionth of a millisecond of slack keeps such a sum
  /// from reading one millisecond short.
  std::int64_t nowMs() override { return static_cast<std::int64_t>(std::floor(_now + 1e-6)); }
  bool isVirtual() const override { return true; }
  void advance(double ms) { _now += ms; }
  void set(double ms) { _now = ms; }

 private:
  double _now;
};

/// A clock whose reading changes only when told, once a frame, while the game's loop still
/// runs at the pace of real time: a recording latches the real clock's reading at the moment
/// input arrives, so that the whole frame reads the one value it keeps; a replay sets the
/// recorded readings.
class FrameClock : public IClock {
 public:
  /// `source` is read by latch (not owned).
  explicit FrameClock(IClock* source = nullptr) : _source(source) {}
  std::int64_t nowMs() override { return _now; }
  void latch() {
    if (_source) _now = _source->nowMs();
  }
  void set(std::int64_t ms) { _now = ms; }

 private:
  IClock* _source;
  std::int64_t _now = 0;
};

/// Installs the clock that MilliSecs reads; null brings back the real one. The game's time
/// starts again unpaused, with no paused time held back.
void SetClock(IClock* clock);
/// The installed clock itself, which runs on while the game is paused.
IClock& Clock();

/// Milliseconds of game time: the installed clock's reading less all the time the game stood
/// paused. Every timer of the game reads it, so a paused game has nothing that runs out.
int MilliSecs();

/// Stops the game's time: MilliSecs keeps its reading until ResumeClock. Pausing a paused
/// clock changes nothing.
void PauseClock();
/// Lets the game's time go on from the reading it stopped at.
void ResumeClock();
bool ClockPaused();
