// The gravity compass: the arrow's angle for each direction of gravity, and what lands on the
// frame — a yellow ring, the arrow turned the way gravity pulls on screen, or the neutral symbol.
#include <gtest/gtest.h>

#include <box2d/b2_math.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "physics/World.h"
#include "base/DegreeMath.h"
#include "platform/graphics/Graphics.h"
#include "render/Compass.h"
#include "support/StartedGame.h"

namespace {

struct GravityCase {
  float gx, gy;
  float angle;  // degrees clockwise on screen from +x
};

// Physics y points up, screen y down: gravity up the world is an arrow to the top of the screen.
const GravityCase ARROWS[] = {
    {0, 10, -90},     // up
    {0, -10, 90},     // down
    {10, 0, 0},       // right
    {-10, 0, 180},    // left
    {-10, 10, -135},  // up and to the left
    {10, -10, 45},    // down and to the right
    {10, 10, -45},    // up and to the right
    {-10, -10, 135},  // down and to the left
};

TEST(CompassAngle, PointsWhereGravityPullsOnScreen) {
  for (const GravityCase& c : ARROWS) {
    SCOPED_TRACE(std::to_string(c.gx) + ", " + std::to_string(c.gy));
    EXPECT_NEAR(TCompass::IndicatorAngle(c.gx, c.gy), c.angle, 1e-4);
  }
  EXPECT_EQ(TCompass::IndicatorAngle(0, 0), 0);
}

class CompassTest : public StartedGameTest {
 protected:
  static constexpr int X = 100, Y = 100;  // the ring's corner, relative to the screen centre
  static constexpr int CX = 400 + X + 25, CY = 300 + Y + 25;  // the ring's centre pixel

  static std::vector<std::uint8_t> drawWithGravity(float gx, float gy) {
    world->SetGravity(b2Vec2(gx, gy));
    ClearScreen();
    compass.DrawCompass(X, Y, 10);
    return ReadPixels(CX - 25, CY - 25, 50, 50);
  }

  static bool IsYellow(const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; }
  // The arrow's head is orange; its shaft is pale grey.
  static bool IsOrange(const std::uint8_t* p) {
    return p[0] > 150 && p[1] > 40 && p[1] < 150 && p[2] < 90;
  }

  static TCompass compass;
};

TCompass CompassTest::compass;

TEST_F(CompassTest, RingIsAYellowBandHalfTheBorderWide) {
  const std::vector<std::uint8_t> px = drawWithGravity(0, 0);
  const auto at = [&](int x, int y) { return &px[(y * 50 + x) * 4]; };
  // Along each axis from the edge inward: 5 pixels of ring, then the black disc.
  for (int d = 0; d < 5; ++d) {
    EXPECT_TRUE(IsYellow(at(d, 25))) << d;
    EXPECT_TRUE(IsYellow(at(49 - d, 25))) << d;
    EXPECT_TRUE(IsYellow(at(25, d))) << d;
    EXPECT_TRUE(IsYellow(at(25, 49 - d))) << d;
  }
  for (int d : {6, 8}) {
    EXPECT_FALSE(IsYellow(at(d, 25))) << d;
    EXPECT_FALSE(IsYellow(at(25, d))) << d;
  }
  // Outside the ring's box nothing was drawn.
  const std::vector<std::uint8_t> outside = ReadPixels(CX - 27, CY, 1, 1);
  EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
}

TEST_F(CompassTest, ArrowHeadLiesInTheDirectionOfGravity) {
  for (const GravityCase& c : ARROWS) {
    SCOPED_TRACE(std::to_string(c.gx) + ", " + std::to_string(c.gy));
    const std::vector<std::uint8_t> px = drawWithGravity(c.gx, c.gy);
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 50; ++x) {
        if (!IsOrange(&px[(y * 50 + x) * 4])) continue;
        sumX += x - 24.5;
        sumY += y - 24.5;
        ++count;
      }
    }
    ASSERT_GT(count, 20);
    const double seen = ATan2(sumY / count, sumX / count);
    double off = std::remainder(seen - c.angle, 360.0);
    EXPECT_LT(std::abs(off), 10) << "head seen at " << seen << " degrees";
  }
  float rotation = GetRotation();
  EXPECT_EQ(rotation, 0);
}

TEST_F(CompassTest, NoGravityShowsTheNeutralSymbolUnturned) {
  const std::vector<std::uint8_t> px = drawWithGravity(0, 0);
  const auto pale = [&](int dx, int dy) {
    const std::uint8_t* p = &px[((24 + dy) * 50 + 24 + dx) * 4];
    return p[2] > 150 && p[2] >= p[0];
  };
  int orange = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) orange += IsOrange(&px[i]);
  EXPECT_EQ(orange, 0);
  // The symbol: a dot at the centre and four arms along the axes, none along the diagonals.
  EXPECT_TRUE(pale(0, 0));
  for (const auto& [dx, dy] : {std::pair{0, -15}, {0, 15}, {-15, 0}, {15, 0}}) {
    EXPECT_TRUE(pale(dx, dy)) << dx << ", " << dy;
    EXPECT_FALSE(pale((dx - dy) * 7 / 10, (dy + dx) * 7 / 10)) << dx << ", " << dy;
  }
}

}  // namespace
