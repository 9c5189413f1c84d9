/*
 * Gives milliseconds since the program started from a steady clock, unless SetClock has put
 * another IClock in place; MilliSecs narrows that reading to int.
 */
#include "platform/Clock.h"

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
// Null means the real clock, so SetClock(nullptr) puts it back.
IClock* current = nullptr;

}  // namespace

void SetClock(IClock* clock) { current = clock; }

IClock& Clock() { return current ? *current : realClock; }

int MilliSecs() { return static_cast<int>(Clock().nowMs()); }
