// Smooth motion: the game steps 85 times a second of game time whatever the display's refresh;
// each refresh shows a picture with what moves placed between the last two steps by the time
// elapsed, what jumped at its new place; and showing pictures never changes the game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/GameStateHash.h"
#include "base/Random.h"
#include "harness/Autopilot.h"
#include "harness/GameRun.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Events.h"
#include "platform/loop/PictureLoop.h"
#include "platform/loop/StepSchedule.h"
#include "support/RenderFixture.h"

namespace {

constexpr double STEP_MS = 1000.0 / 85;

// A display: the times of its refreshes over `seconds`, in ms. A rate of 0 is a variable-refresh
// display, a refresh every 7 to 21 ms at random.
std::vector<double> Refreshes(double hz, double seconds) {
  std::vector<double> times;
  std::mt19937 random(39);
  std::uniform_real_distribution<double> gap(7, 21);
  for (double t = 0; t <= seconds * 1000;) {
    times.push_back(t);
    t += hz > 0 ? 1000 / hz : gap(random);
  }
  return times;
}

const double kDisplays[] = {60, 59.94, 75, 85, 100, 120, 144, 165, 240, 0};

TEST(StepScheduleTest, EveryDisplayGetsExactly85StepsASecondAndAPictureBetweenTheLastTwo) {
  for (const double hz : kDisplays) {
    SCOPED_TRACE(hz > 0 ? std::to_string(hz) + " Hz" : std::string("variable refresh"));
    StepSchedule schedule(STEP_MS, 6);
    const std::vector<double> refreshes = Refreshes(hz, 10);
    long steps = 0;
    for (const double now : refreshes) {
      steps += schedule.due(now);
      // The steps due up to now, no more, no fewer (a step due at the very instant of the
      // refresh may fall either side of it).
      const double at = now / STEP_MS;
      ASSERT_GE(steps, std::floor(at - 1e-6) + 1);
      ASSERT_LE(steps, std::floor(at + 1e-6) + 1);
      // The picture shows the game as it was one step ago: from the step before the last
      // (fraction 0) to the last (1), in proportion to the time since the last was due.
      const double fraction = schedule.fraction(now);
      ASSERT_GE(fraction, 0);
      ASSERT_LT(fraction, 1);
      const double lastDue = (steps - 1) * STEP_MS;
      EXPECT_NEAR(lastDue - STEP_MS + fraction * STEP_MS, now - STEP_MS, 1e-6);
    }
    EXPECT_NEAR(static_cast<double>(steps) / (refreshes.back() / 1000), 85, 0.2);
  }
}

// The desktop's loop on a display simulated on a virtual clock: vsync holds each present until
// the display's next refresh, and each step takes a little time.
struct SimulatedDisplay {
  std::vector<double> refreshes;
  std::size_t next = 0;  // the refresh the next present waits for
  double now = 0;
  double endMs = 0;
  bool vsync = true;
  std::string calls;  // 'p' a pump, 'f' a step, 'P' a present, in order
  long steps = 0;
  std::vector<double> shownMs;   // the game's time each picture showed, from its first step
  std::vector<double> presentMs; // when each picture was asked for
  std::vector<double> wokeMs{0}; // when the loop began each picture: the refresh before it

  PictureDisplay display(double hz) {
    PictureDisplay d;
    // A variable-refresh display reports its highest rate.
    d.refreshHz = hz > 0 ? hz : 1000.0 / 7;
    d.nowMs = [this] { return now; };
    d.pumpEvents = [this] { calls += 'p'; };
    d.present = [this](double alpha) {
      calls += 'P';
      presentMs.push_back(now);
      shownMs.push_back((static_cast<double>(steps) - 2 + alpha) * STEP_MS);
      if (!vsync) return;
      while (next < refreshes.size() && refreshes[next] <= now) ++next;
      now = next < refreshes.size() ? refreshes[next] : now + 1;
      wokeMs.push_back(now);
    };
    d.stop = [this] { return now >= endMs; };
    return d;
  }
  void step() {
    calls += 'f';
    ++steps;
    now += 0.3;
  }
};

TEST(PictureLoopTest, EveryRefreshShowsOnePictureAfterTheStepsDueEachWithItsInputJustBefore) {
  for (const double hz : kDisplays) {
    SCOPED_TRACE(hz > 0 ? std::to_string(hz) + " Hz" : std::string("variable refresh"));
    SimulatedDisplay sim;
    sim.refreshes = Refreshes(hz, 10);
    sim.endMs = 9000;
    ASSERT_TRUE(RunPictures(StepSchedule(STEP_MS, 6), sim.display(hz), [&sim] { sim.step(); }));
    // Each step has the input pumped just before it, and each refresh one picture.
    for (std::size_t i = 0; i < sim.calls.size(); ++i) {
      if (sim.calls[i] == 'f') {
        ASSERT_TRUE(i > 0 && sim.calls[i - 1] == 'p') << i;
      }
    }
    const long presents = static_cast<long>(sim.presentMs.size());
    EXPECT_NEAR(presents, static_cast<double>(sim.next), 1);
    EXPECT_NEAR(static_cast<double>(sim.steps) / (sim.now / 1000), 85, 0.2);
    // The game's time each picture shows moves on with the refreshes, one step behind them,
    // whether the refresh had one step, two or none, and however long its steps took.
    for (std::size_t k = 1; k < sim.shownMs.size(); ++k) {
      ASSERT_NEAR(sim.shownMs[k] - sim.shownMs[k - 1], sim.wokeMs[k] - sim.wokeMs[k - 1], 1e-6)
          << "picture " << k;
    }
  }
}

TEST(PictureLoopTest, ADisplayThatDoesNotWaitForItsRefreshIsGivenUpAfterThreePresents) {
  SimulatedDisplay sim;
  sim.refreshes = Refreshes(60, 10);
  sim.endMs = 9000;
  sim.vsync = false;
  EXPECT_FALSE(RunPictures(StepSchedule(STEP_MS, 6), sim.display(60), [&sim] { sim.step(); }));
  EXPECT_EQ(sim.presentMs.size(), static_cast<std::size_t>(QUICK_PRESENTS_TO_GIVE_UP));
  EXPECT_LT(sim.now, 100);
}

// Pictures made by hand in picture mode: a 10x10 white square per thing, drawn as one step's
// frame.
class PictureTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    SetPictureMode(true);
  }
  void TearDown() override { SetPictureMode(false); }

  struct Square {
    std::uint64_t key;
    float x, y;
  };
  static void Step(const std::vector<Square>& squares) {
    ClearScreen();
    for (const Square& s : squares) {
      BeginMotion(s.key, s.x, s.y);
      DrawRect(s.x - 5, s.y - 5, 10, 10);
      EndMotion();
    }
    FlipScreen(-1);
  }
  static bool Lit(float x, float y) {
    return PixelAt(static_cast<int>(x), static_cast<int>(y)) == Rgb{255, 255, 255};
  }
};

TEST_F(PictureTest, WhatMovesIsDrawnBetweenItsTwoStepsAndWhatJumpsAtItsNewPlace) {
  struct Case {
    const char* name;
    Square before, after;
    bool newScreen;
    double alpha;
    float shownX;  // where the square is drawn, on the line y = 300
  };
  const Case cases[] = {
      {"a quarter of the way", {1, 100, 300}, {1, 140, 300}, false, 0.25, 110},
      {"half way", {1, 100, 300}, {1, 140, 300}, false, 0.5, 120},
      {"at the step before", {1, 100, 300}, {1, 140, 300}, false, 0, 100},
      {"at the last step", {1, 100, 300}, {1, 140, 300}, false, 1, 140},
      {"backwards", {1, 300, 300}, {1, 260, 300}, false, 0.75, 270},
      {"wrapped across the screen", {1, 790, 300}, {1, 10, 300}, false, 0.5, 10},
      {"respawned far off", {1, 600, 300}, {1, 400, 300}, false, 0.5, 400},
      {"new: another thing stood there", {1, 100, 300}, {2, 140, 300}, false, 0.5, 140},
      {"after a screen change", {1, 100, 300}, {1, 140, 300}, true, 0.5, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Step({c.before});
    if (c.newScreen) CutPicture();
    Step({c.after});
    DrawPicture(c.alpha);
    EXPECT_TRUE(Lit(c.shownX, 300));
    EXPECT_TRUE(Lit(c.shownX - 4, 300));
    EXPECT_TRUE(Lit(c.shownX + 4, 300));
    for (const float elsewhere : {c.before.x, c.after.x}) {
      if (std::abs(elsewhere - c.shownX) > 12) {
        EXPECT_FALSE(Lit(elsewhere, 300)) << elsewhere;
      }
    }
    EXPECT_FALSE(Lit(c.shownX - 7, 300));
    EXPECT_FALSE(Lit(c.shownX + 7, 300));
  }
}

TEST_F(PictureTest, WhatTurnsIsDrawnTurnedBetweenItsTwoSteps) {
  // A bar 100 pixels long from (400, 298), turned about that end: 0 degrees, then 60.
  for (const float angle : {0.0f, 60.0f}) {
    ClearScreen();
    BeginMotion(7, 400, 298, angle);
    SetRotation(angle);
    DrawRect(400, 298, 100, 4);
    SetRotation(0);
    EndMotion();
    FlipScreen(-1);
  }
  DrawPicture(0.5);
  const auto tip = [](float degrees) {
    const double a = degrees * 3.14159265358979323846 / 180;
    return std::pair<float, float>(static_cast<float>(400 + 90 * std::cos(a) - 2 * std::sin(a)),
                                   static_cast<float>(298 + 90 * std::sin(a) + 2 * std::cos(a)));
  };
  const auto [x30, y30] = tip(30);
  const auto [x0, y0] = tip(0);
  const auto [x60, y60] = tip(60);
  EXPECT_TRUE(Lit(x30, y30));
  EXPECT_FALSE(Lit(x0, y0));
  EXPECT_FALSE(Lit(x60, y60));
}

TEST_F(PictureTest, TextAndWhatIsNotMarkedShowTheLatestStep) {
  Step({});
  ClearScreen();
  DrawRect(95, 295, 10, 10);
  FlipScreen(-1);
  ClearScreen();
  DrawRect(135, 295, 10, 10);
  FlipScreen(-1);
  DrawPicture(0.25);
  EXPECT_TRUE(Lit(140, 300));
  EXPECT_FALSE(Lit(100, 300));
  EXPECT_FALSE(Lit(110, 300));
}

// The whole game, played by the autopilot with its drawing done for real: shown on displays of
// several rates, with as many pictures between two steps as each display shows, it plays the
// very same game as with no pictures between.
struct Played {
  std::uint64_t trace = 0;
  std::uint64_t game = 0;
  int score = 0;
  double nextRandom = 0;
};

Played Play(double hz, int steps) {
  GameRunOptions options;
  options.seed = 7;
  options.backend = GraphicsBackend::GL;
  TGameRun run(std::move(options));
  TAutopilot pilot;
  run.setInput(&pilot);
  if (hz >= 0) SetPictureMode(true);
  std::mt19937 random(39);
  std::uniform_real_distribution<double> gap(7, 21);
  double refresh = 0;
  for (int k = 0; k < steps && !run.ended(); ++k) {
    run.feedInput();
    run.playFrame();
    if (hz >= 0) {
      // FlipScreen leaves the events to the loop in picture mode: pumped where it would.
      PumpEvents();
      // The refreshes of the display that fall within the step.
      const double stepEnd = (k + 1) * STEP_MS;
      while (refresh < stepEnd) {
        PresentPicture((refresh - k * STEP_MS) / STEP_MS);
        refresh += hz > 0 ? 1000 / hz : gap(random);
      }
    }
    run.account();
  }
  SetPictureMode(false);
  return {run.totals().trace, HashGameState(), run.totals().score, RndFloat()};
}

TEST(SmoothMotionGameTest, TheGameIsTheSameWhateverTheDisplayShowsOfIt) {
  constexpr int STEPS = 900;  // the title and some 5 s of the first wave
  const Played today = Play(-1, STEPS);
  for (const double hz : {60.0, 0.0}) {
    SCOPED_TRACE(hz > 0 ? std::to_string(hz) + " Hz" : std::string("variable refresh"));
    const Played shown = Play(hz, STEPS);
    EXPECT_EQ(shown.trace, today.trace);
    EXPECT_EQ(shown.game, today.game);
    EXPECT_EQ(shown.score, today.score);
    EXPECT_EQ(shown.nextRandom, today.nextRandom);
  }
}

}  // namespace
