#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(ClockTest, MilliSecsReadsTheInstalledClockUntilTheRealOneIsBack) {
  VirtualClock clock(1000);
  SetClock(&clock);
  EXPECT_EQ(MilliSecs(), 1000);
  EXPECT_TRUE(Clock().isVirtual());
  for (int frame = 0; frame < 85; ++frame) clock.advance(1000.0 / 85);
  EXPECT_EQ(MilliSecs(), 2000);  // fractions add up over the frames
  SetClock(nullptr);
  EXPECT_FALSE(Clock().isVirtual());
}

TEST(ClockTest, TheRealClockCountsFromProgramStart) {
  SetClock(nullptr);
  const int first = MilliSecs();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 60000);  // this test program started moments ago
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(MilliSecs() - first, 20);
}

TEST(ClockTest, APausedClockStandsStillAndGoesOnFromWhereItStopped) {
  VirtualClock clock(5000);
  SetClock(&clock);
  clock.advance(100);
  PauseClock();
  EXPECT_TRUE(ClockPaused());
  clock.advance(3000);
  PauseClock();  // a second pause keeps the first reading
  EXPECT_EQ(MilliSecs(), 5100);
  ResumeClock();
  EXPECT_EQ(MilliSecs(), 5100);
  clock.advance(50);
  EXPECT_EQ(MilliSecs(), 5150);
  // Pauses add up; the installed clock itself never stopped.
  PauseClock();
  clock.advance(1000);
  ResumeClock();
  ResumeClock();
  EXPECT_EQ(MilliSecs(), 5150);
  EXPECT_EQ(Clock().nowMs(), 9150);
  // A new clock starts without the old one's pauses.
  PauseClock();
  VirtualClock next(7);
  SetClock(&next);
  EXPECT_FALSE(ClockPaused());
  EXPECT_EQ(MilliSecs(), 7);
  SetClock(nullptr);
}

}  // namespace
