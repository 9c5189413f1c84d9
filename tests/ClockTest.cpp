#include "platform/loop/Clock.h"
#include "platform/loop/FrameSchedule.h"
#include "platform/loop/StepSchedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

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

// A loop held to a period of 10 ms: each row gives how long its frames' work takes and when
// each frame then begins, the first at 0. The loop waits for the next deadline where it is
// ahead, and begins at once where it is behind.
TEST(FrameScheduleTest, FramesBeginOnDeadlinesAPeriodApartAndAnOverrunIsMadeUp) {
  using namespace std::chrono;
  struct Case {
    const char* what;
    std::vector<double> workMs;
    std::vector<double> beginsMs;
  };
  const Case cases[] = {
      {"frames within the period", {3, 9.9, 0}, {0, 10, 20, 30}},
      // A frame a little over its period is followed at once, not a whole period later, and
      // the one after waits less, back on the old deadlines.
      {"one frame overran", {12, 3, 3}, {0, 12, 20, 30}},
      {"an overrun of almost two periods", {19, 3, 3}, {0, 19, 22, 30}},
      // More than a whole period behind: a new schedule from the end of the stall, without a
      // rush of frames to catch up.
      {"a stall", {35, 3, 3}, {0, 35, 45, 55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameSchedule::Clock::time_point zero{};
    auto at = [&](double ms) {
      return zero + duration_cast<FrameSchedule::Clock::duration>(duration<double, std::milli>(ms));
    };
    FrameSchedule schedule(milliseconds(10));
    schedule.restart(zero);
    double begin = 0;
    std::vector<double> begins{begin};
    for (double work : c.workMs) {
      const double end = begin + work;
      const auto due = schedule.next(at(end));
      begin = std::max(end, duration<double, std::milli>(due - zero).count());
      begins.push_back(begin);
    }
    ASSERT_EQ(begins.size(), c.beginsMs.size());
    for (std::size_t i = 0; i < begins.size(); ++i) EXPECT_NEAR(begins[i], c.beginsMs[i], 1e-6) << i;
  }
}

// A browser calls the game's loop at its display's refresh; the game's 85 steps a second come
// out of any refresh rate, and a stall (a hidden page) is not raced through afterwards.
TEST(StepScheduleTest, StepsKeepTheirRateWhateverTheCallersRate) {
  struct Case {
    const char* what;
    double callsPerSecond;
    double seconds;
    int mostPerCall;  // the most steps any one call may run
    int leastPerCall;
  };
  const Case cases[] = {
      {"a 60 Hz display", 60, 50, 2, 1},
      {"a 100 Hz display", 100, 50, 1, 0},
      {"a 144 Hz display", 144, 50, 1, 0},
      {"a browser that manages 30 refreshes", 30, 50, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepSchedule schedule(1000.0 / 85, 5);
    int steps = 0, most = 0, least = 1000;
    const int calls = static_cast<int>(c.callsPerSecond * c.seconds);
    for (int call = 0; call < calls; ++call) {
      const int due = schedule.due(1000.0 * call / c.callsPerSecond);
      steps += due;
      most = std::max(most, due);
      if (call > 0) least = std::min(least, due);
    }
    // A wave's 50 seconds of game time within 2 % of 50 seconds of the page's time.
    EXPECT_NEAR(steps, 85 * c.seconds, 85 * c.seconds * 0.02);
    EXPECT_EQ(most, c.mostPerCall);
    EXPECT_EQ(least, c.leastPerCall);
  }
}

TEST(StepScheduleTest, AStallGivesAFewStepsAndTheScheduleStartsAnew) {
  StepSchedule schedule(10, 5);
  EXPECT_EQ(schedule.due(0), 1);   // the first call runs one step at once
  EXPECT_EQ(schedule.due(5), 0);   // not yet due
  EXPECT_EQ(schedule.due(10), 1);
  // Ten seconds without a call (the page was hidden): five steps, not a thousand.
  EXPECT_EQ(schedule.due(10010), 5);
  // And from there on, the rate again rather than the backlog.
  EXPECT_EQ(schedule.due(10015), 0);
  EXPECT_EQ(schedule.due(10020), 1);
  EXPECT_EQ(schedule.due(10030), 1);
}

}  // namespace
