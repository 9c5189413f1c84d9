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

}  // namespace
