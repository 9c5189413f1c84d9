#include "platform/loop/Clock.h"

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point ProgramStart() {
  static const SteadyClock::time_point start = SteadyClock::now();
  return start;
}

// Fixes the start while the program starts, not at the first reading.
const SteadyClock::time_point kStartedAt = ProgramStart();

class RealClock : public IClock {
 public:
  std::int64_t nowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() -
                                                                 ProgramStart())
        .count();
  }
};

RealClock realClock;
IClock* current = nullptr;

// The game's time held back by pauses, and the installed clock's reading when the current
// pause began.
std::int64_t pausedTotal = 0;
bool paused = false;
std::int64_t pausedAt = 0;

}  // namespace

void SetClock(IClock* clock) {
  current = clock;
  pausedTotal = 0;
  paused = false;
}

IClock& Clock() { return current ? *current : realClock; }

int MilliSecs() {
  return static_cast<int>((paused ? pausedAt : Clock().nowMs()) - pausedTotal);
}

void PauseClock() {
  if (paused) return;
  pausedAt = Clock().nowMs();
  paused = true;
}

void ResumeClock() {
  if (!paused) return;
  pausedTotal += Clock().nowMs() - pausedAt;
  paused = false;
}

bool ClockPaused() { return paused; }
