// The credits' scroll and layout, and where a line is really drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/Globals.h"
#include "platform/graphics/Graphics.h"
#include "render/StarField.h"
#include "screens/Credits.h"
#include "support/RenderFixture.h"

namespace {

class CreditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGraphicsBackend(GraphicsBackend::Null);
    starField = std::make_unique<TStarField>();
  }
  void TearDown() override {
    starField.reset();
    SetGraphicsBackend(GraphicsBackend::GL);
  }

  // Frames until the credits report done; 0 when they are not done after `limit` frames.
  static int FramesUntilDone(TCredits& credits, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      credits.Update();
      if (credits._done) return frame;
    }
    return 0;
  }
};

// The block rises 1.3 pixels a frame from the bottom edge; the last of the 26 lines, 25 line
// spacings below the first, leaves the top after about 1038 frames, some 12 seconds.
TEST_F(CreditsTest, DoneOnceTheLastLineHasLeftTheTopAndAgainOnTheNextShowing) {
  TCredits credits;
  credits.Init();
  EXPECT_FLOAT_EQ(credits._yStart, 300.0f);
  const int first = FramesUntilDone(credits, 2000);
  EXPECT_GE(first, 1038);
  EXPECT_LE(first, 1040);

  credits.Init();
  credits.Update();
  EXPECT_FALSE(credits._done) << "a new showing starts again from the bottom";
  EXPECT_NEAR(credits._yStart, 300.0f - 1.3f, 0.001f);
  EXPECT_EQ(FramesUntilDone(credits, 2000), first - 1);
}

// Every line is centred on the screen by its estimated width and, swaying, stays on it.
TEST_F(CreditsTest, TwentySixLinesThatStayOnTheScreen) {
  TCredits credits;
  credits.Init();
  ASSERT_EQ(credits._line.size(), 26u);
  ASSERT_EQ(credits._size.size(), 26u);
  EXPECT_EQ(credits._line[0], "Credits");
  EXPECT_FLOAT_EQ(credits._size[0], 1.5f);

  for (std::size_t i = 0; i < credits._line.size(); ++i) {
    SCOPED_TRACE(credits._line[i]);
    const float w = static_cast<float>(credits._line[i].size()) * credits._size[i] * 15.0f;
    const float left = -400 + credits._xBlock + (static_cast<float>(credits._long) - w) / 2;
    EXPECT_NEAR(left + w / 2, 0, 0.5f);
    // The sway moves a line up to 30 pixels either way.
    EXPECT_GE(left - 30, -400);
    EXPECT_LE(left + w + 30, 400);
  }
}

class CreditsDrawTest : public RenderTest {};

// Where the heading is drawn, worked by hand: "Credits" is 7 characters of 15 pixels at scale
// 1.5, 157.5 pixels estimated, so its pen starts 78.75 pixels left of the centre; with the
// block's top at the centre line the sway (30 * sin 0) is nothing. Its strokes reach from the
// 'C' (leftmost point 1 font unit right of the pen) to the 's' (pen 91 units on, rightmost point
// 12 units further), 1.5 pixels a unit: x 322.75 to 475.75 on the screen, give or take the
// glow's 5-pixel-wide strokes.
TEST_F(CreditsDrawTest, TheHeadingIsDrawnCentredWhereWorkedByHand) {
  TCredits credits;
  credits.Init();
  credits._yStart = 0;
  SetOrigin(400, 300);
  credits.renderStuff();
  // Rows around the heading's line only: the next lines with text are 90 pixels further down.
  const int top = 250, rows = 60;
  const std::vector<std::uint8_t> band = ReadPixels(0, top, 800, rows);
  ASSERT_EQ(band.size(), 800u * rows * 4);
  int left = 800, right = -1;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < 800; ++x) {
      const std::uint8_t* p = &band[(static_cast<std::size_t>(y) * 800 + x) * 4];
      if (p[0] + p[1] + p[2] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_NEAR(left, 322.75, 3.5);
  EXPECT_NEAR(right, 475.75, 3.5);
}

}  // namespace
