// The star field: filling, drift with wrapping at the screen edges and the depth range, and
// the rotation cycle timed by the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Globals.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "render/StarField.h"
#include "support/RenderFixture.h"

namespace {

class StarFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    starList.clear();
    SetClock(&clock);
    SeedRnd(7);
  }
  void TearDown() override {
    SetClock(nullptr);
    starList.clear();
  }

  VirtualClock clock{1000};
  TStarField field;
};

}  // namespace

TEST_F(StarFieldTest, FillAppendsRandomStarsWithinTheScreenAndDepthRange) {
  field.fill(0);
  EXPECT_TRUE(starList.empty());

  field.fill(100);
  ASSERT_EQ(starList.size(), 100u);
  for (const TStar& s : starList) {
    EXPECT_EQ(s.X, std::floor(s.X));
    EXPECT_GE(s.X, -399);
    EXPECT_LE(s.X, 400);
    EXPECT_EQ(s.Y, std::floor(s.Y));
    EXPECT_GE(s.Y, -299);
    EXPECT_LE(s.Y, 300);
    EXPECT_GE(s.Z, 0.5f);
    EXPECT_LT(s.Z, 1.0f);
  }

  const std::vector<TStar> before = starList;
  field.fill(5);
  ASSERT_EQ(starList.size(), 105u);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(starList[i].X, before[i].X);
    EXPECT_EQ(starList[i].Y, before[i].Y);
    EXPECT_EQ(starList[i].Z, before[i].Z);
  }
}

TEST_F(StarFieldTest, DriftMovesEveryStarAndWrapsAtTheEdgesAndDepthLimits) {
  struct Case {
    const char* what;
    TStar start;
    float gx, gy, gz;
    TStar expected;
  };
  const Case cases[] = {
      {"plain drift left", {10, 20, 0.7f}, -1, 0, 0, {9, 20, 0.7f}},
      {"off the left edge", {-399.5f, 0, 0.7f}, -1, 0, 0, {400, 0, 0.7f}},
      {"off the right edge", {399.5f, 0, 0.7f}, 1, 0, 0, {-400, 0, 0.7f}},
      {"on the left edge stays", {-399, 0, 0.7f}, -1, 0, 0, {-400, 0, 0.7f}},
      {"off the top", {0, -299.5f, 0.7f}, 0, -1, 0, {0, 300, 0.7f}},
      {"off the bottom", {0, 299.5f, 0.7f}, 0, 1, 0, {0, -300, 0.7f}},
      {"too near goes far", {0, 0, 0.405f}, 0, 0, -0.01f, {0, 0, 1.0f}},
      {"too far comes near", {0, 0, 0.995f}, 0, 0, 0.01f, {0, 0, 0.4f}},
      {"diagonal across a corner", {399.5f, -299.5f, 0.5f}, 1, -1, 0, {-400, 300, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    starList.assign({c.start, c.start});
    field._setDir(c.gx, c.gy, c.gz, 1);
    field.draw();
    for (const TStar& s : starList) {
      EXPECT_FLOAT_EQ(s.X, c.expected.X);
      EXPECT_FLOAT_EQ(s.Y, c.expected.Y);
      EXPECT_FLOAT_EQ(s.Z, c.expected.Z);
    }
  }
}

namespace {
// One frame at 85 frames per second.
constexpr double ONE_FRAME_MS = 1000.0 / 85.0;

double AngleOf(const TStar& s) { return std::atan2(s.Y, s.X) * 180.0 / 3.14159265358979; }
}  // namespace

TEST_F(StarFieldTest, RotationTurnsAboutSixSecondsRestsAboutSixThenTurnsBack) {
  starList.assign({TStar{100, 0, 0.7f}});

  // A phase starts on the first call: the star turns at once, clockwise on screen (y down).
  field._rotate();
  EXPECT_NEAR(AngleOf(starList[0]), 1.0, 1e-4);
  EXPECT_NEAR(std::hypot(starList[0].X, starList[0].Y), 100.0, 1e-3);

  // Run 20 seconds of frames and note when the star turned and which way.
  struct Phase {
    int sense;
    double startMs, endMs;
    int turns;
  };
  std::vector<Phase> phases{{1, clock.nowMs() * 1.0, clock.nowMs() * 1.0, 1}};
  const double start = clock.nowMs();
  double last = AngleOf(starList[0]);
  while (clock.nowMs() < start + 20000) {
    clock.advance(ONE_FRAME_MS);
    field._rotate();
    const double now = AngleOf(starList[0]);
    double turn = now - last;
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    last = now;
    const int sense = turn > 0.5 ? 1 : turn < -0.5 ? -1 : 0;
    if (sense != 0) {
      EXPECT_NEAR(std::abs(turn), 1.0, 1e-3);
    }
    if (sense == phases.back().sense) {
      phases.back().endMs = clock.nowMs();
      ++phases.back().turns;
    } else {
      phases.push_back({sense, clock.nowMs() * 1.0, clock.nowMs() * 1.0, 1});
    }
  }

  ASSERT_GE(phases.size(), 4u);
  // Turning until the first call at 6000 ms or more after the phase began, which still turns.
  EXPECT_EQ(phases[0].sense, 1);
  EXPECT_GE(phases[0].endMs - phases[0].startMs, 6000);
  EXPECT_LT(phases[0].endMs - phases[0].startMs, 6000 + ONE_FRAME_MS);
  // Resting from the frame after, until the first call 6000 ms after the rest began.
  EXPECT_EQ(phases[1].sense, 0);
  EXPECT_GE(phases[1].endMs - phases[0].endMs, 6000);
  EXPECT_LT(phases[1].endMs - phases[0].endMs, 6000 + ONE_FRAME_MS);
  // Then the other way round, for about six seconds again, then rest again.
  EXPECT_EQ(phases[2].sense, -1);
  EXPECT_GE(phases[2].endMs - phases[2].startMs, 6000);
  EXPECT_LT(phases[2].endMs - phases[2].startMs, 6000 + ONE_FRAME_MS);
  EXPECT_EQ(phases[3].sense, 0);
}

TEST_F(StarFieldTest, RotationPhaseIsTimedByTheClockNotByCalls) {
  starList.assign({TStar{100, 0, 0.7f}});
  field._rotate();  // a phase starts
  // Nobody turns the field for seven seconds; the next call turns once more and ends the phase.
  clock.advance(7000);
  field._rotate();
  EXPECT_NEAR(AngleOf(starList[0]), 2.0, 1e-4);
  EXPECT_TRUE(field._rotLocked);
  clock.advance(10);
  field._rotate();
  EXPECT_NEAR(AngleOf(starList[0]), 2.0, 1e-4);

  // The rest is timed the same way: one call after it ends only reverses the sense...
  clock.advance(6000);
  field._rotate();
  EXPECT_NEAR(AngleOf(starList[0]), 2.0, 1e-4);
  EXPECT_FALSE(field._rotLocked);
  // ...and the next turns back at once.
  clock.advance(10);
  field._rotate();
  EXPECT_NEAR(AngleOf(starList[0]), 1.0, 1e-4);
}

namespace {

// A star drawn alone on a black frame, read back from the GL frame.
class StarFieldRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    starList.clear();
  }
  void TearDown() override { starList.clear(); }

  // Draws a star at the screen centre at depth z and returns the glow's strength, replayed
  // from the same seed.
  float DrawStarAt(float z) {
    starList.assign({TStar{0, 0, z}});
    field._setDir(0, 0, 0, 1);
    SeedRnd(99);
    const float glow = static_cast<float>(Rnd(0.1, 0.3));
    SeedRnd(99);
    field.draw();
    return glow;
  }

  // The number of pixels brighter than `threshold` in the widest row near (400, 300).
  static int WidestBrightRow(int threshold) {
    int widest = 0;
    for (int y = 295; y < 310; ++y) {
      int width = 0;
      for (int x = 390; x < 410; ++x) {
        if (PixelAt(x, y)[0] > threshold) ++width;
      }
      widest = std::max(widest, width);
    }
    return widest;
  }

  TStarField field;
};

}  // namespace

TEST_F(StarFieldRenderTest, DepthSetsGreyAndCoreSizeAndTheGlowAddsAFaintHalo) {
  struct Case {
    float z;
    int grey;
    int coreWidth;  // 0: not checked
  };
  const Case cases[] = {
      {1.0f, 140, 2}, {0.95f, 140, 0}, {0.85f, 160, 0}, {0.7f, 200, 0},
      {0.55f, 240, 0}, {0.45f, 255, 0}, {0.4f, 255, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    ClearScreen();
    SetOrigin(0, 0);
    const float glow = DrawStarAt(c.z);

    // The core's top-left is at the projected point, the screen centre; the glow reaches one
    // core radius further out on every side.
    const Rgb ring = PixelAt(399, 300 + static_cast<int>(1 / c.z));
    EXPECT_NEAR(ring[0], glow * c.grey, 1.5);
    EXPECT_EQ(ring[0], ring[1]);
    EXPECT_EQ(ring[0], ring[2]);
    const int coreCentre = static_cast<int>(1 / c.z);
    const Rgb core = PixelAt(400 + coreCentre, 300 + coreCentre);
    EXPECT_NEAR(core[0], std::min(255.0f, c.grey * (1 + glow)), 1.5);
    if (c.coreWidth) {
      EXPECT_EQ(WidestBrightRow(120), c.coreWidth);
    }
    EXPECT_EQ(PixelAt(395, 300), (Rgb{0, 0, 0}));
  }
}

TEST_F(StarFieldRenderTest, DrawingRestoresOriginBlendAndAlpha) {
  SetOrigin(10, 20);
  SetBlend(LIGHTBLEND);
  SetAlpha(0.25f);
  DrawStarAt(0.7f);
  float x, y;
  GetOrigin(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(GetBlend(), MASKBLEND);
  EXPECT_FLOAT_EQ(GetAlpha(), 1);
  // The star is placed about the screen centre whatever the origin was.
  EXPECT_GT(PixelAt(401, 301)[0], 120);
}
