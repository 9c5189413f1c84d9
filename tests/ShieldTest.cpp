// The shield: its bar on screen (drawn for real under the offscreen driver and read back) and
// its shield-up sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/Globals.h"
#include "objects/Shield.h"
#include "platform/graphics/Graphics.h"
#include "support/RecordingSoundEngine.h"

namespace {

constexpr float BAR_X = -177, BAR_Y = -240;  // where the head-up display puts it
constexpr int LEFT = 400 + static_cast<int>(BAR_X), TOP = 300 + static_cast<int>(BAR_Y);

class ShieldBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(OpenGraphics(800, 600, 0, 85, 0)); }
  static void TearDownTestSuite() { CloseGraphics(); }
  void SetUp() override {
    SetOrigin(400, 300);
    SetColor(255, 255, 255);
    ClearScreen();
  }

  /// The colour of the frame's pixel at column `dx` right of the bar's left edge, in its middle row.
  static char colourAt(int dx, int dy = 5) {
    const auto p = ReadPixels(LEFT + dx, TOP + dy, 1, 1);
    const std::uint8_t r = p[0], g = p[1], b = p[2];
    if (r == 220 && g == 0 && b == 0) return 'R';
    if (r == 0 && g == 220 && b == 0) return 'G';
    if (r == 0 && g == 0 && b == 220) return 'B';
    if (r == 0 && g == 0 && b == 0) return 'K';
    return '?';
  }
  /// Colours of the middle row from 4 pixels left of the bar to 4 right of it, one per column.
  static std::string row() {
    std::string s;
    for (int dx = -4; dx < 104; ++dx) s += colourAt(dx);
    return s;
  }
  static std::string runs(std::initializer_list<std::pair<char, int>> parts) {
    std::string s;
    for (auto [c, n] : parts) s += std::string(n, c);
    return s;
  }
};

TEST_F(ShieldBarTest, RedForTheFirstTwentyGreenAboveBlackForTheRest) {
  struct Case {
    int percentage;
    std::string expected;
  };
  const Case cases[] = {
      {20, runs({{'K', 2}, {'B', 2}, {'R', 20}, {'K', 80}, {'B', 2}, {'K', 2}})},
      {21, runs({{'K', 2}, {'B', 2}, {'R', 20}, {'G', 1}, {'K', 79}, {'B', 2}, {'K', 2}})},
      {100, runs({{'K', 2}, {'B', 2}, {'R', 20}, {'G', 80}, {'B', 2}, {'K', 2}})},
      {7, runs({{'K', 2}, {'B', 2}, {'R', 7}, {'K', 93}, {'B', 2}, {'K', 2}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percentage);
    ClearScreen();
    TShield shield;
    shield.percentage = c.percentage;
    shield.DrawShieldStrength(BAR_X, BAR_Y);
    EXPECT_EQ(row(), c.expected);
    EXPECT_EQ(shield.percentage, c.percentage);
    // The blue border runs two pixels round the bar.
    for (int dy : {-2, -1, 10, 11}) EXPECT_EQ(colourAt(50, dy), 'B') << dy;
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255) << "the colour is white again";
  }
}

TEST_F(ShieldBarTest, ANegativeShieldIsDrawnThenSetToZero) {
  TShield shield;
  shield.percentage = -5;
  shield.DrawShieldStrength(BAR_X, BAR_Y);
  EXPECT_EQ(shield.percentage, 0);
  // The red rectangle of width -5 reaches left over the border; the bar itself is all black.
  EXPECT_EQ(row(), runs({{'R', 4}, {'K', 100}, {'B', 2}, {'K', 2}}));
}

TEST(ShieldSound, StartsPausedAtThreeQuartersThenPlaysAndReplacesTheLastOne) {
  auto recorder = std::make_unique<RecordingSoundEngine>();
  RecordingSoundEngine* sounds = recorder.get();
  soundEngine = std::move(recorder);
  sndShieldsUp1 = sounds->addSource("ShieldsUp1");

  TShield shield;
  shield._startSound();
  shield._startSound();
  const auto plays = sounds->playsOf("ShieldsUp1");
  ASSERT_EQ(plays.size(), 2u);
  for (const auto& p : plays) {
    EXPECT_TRUE(p.startPaused);
    EXPECT_FALSE(p.sound->paused);
    EXPECT_FALSE(p.looped);
    EXPECT_FLOAT_EQ(p.sound->volume, 0.75f);
  }
  EXPECT_EQ(shield._sound, plays[1].sound);
  shield._endSound();
  EXPECT_TRUE(plays[1].sound->paused);
  EXPECT_FALSE(plays[0].sound->paused);

  sndShieldsUp1 = nullptr;
  soundEngine.reset();
  shield._startSound();  // without an engine: nothing, and no crash
  EXPECT_EQ(shield._sound, nullptr);
}

}  // namespace
