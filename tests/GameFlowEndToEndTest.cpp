// The game's flow on the real binary under Xvfb, with real key presses from xdotool and
// screenshots of what is on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include "support/EndToEnd.h"

namespace {

// The credits' headings: a pale yellow (the title's weapon pickup has some too).
bool CreditsColour(int r, int g, int b) { return r > 120 && g > 120 && b < r - 60; }

class GameFlowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok());
    game = std::make_unique<GameProcess>(x.display(), dir.path());
    ASSERT_TRUE(game->started());
    ASSERT_TRUE(game->waitForWindow(15000));
  }

  // Takes screenshots until shows(screenshot) holds, for at most timeoutMs; the path of that
  // screenshot, or "" when it never showed.
  std::string waitForScreen(const std::string& name,
                            const std::function<bool(const std::string&)>& shows, int timeoutMs) {
    const std::string shot = dir.file(name + ".png");
    return WaitForScreen(*game, shot, shows, timeoutMs) ? shot : "";
  }

  XvfbServer x;
  TempDir dir;
  std::unique_ptr<GameProcess> game;
};

TEST_F(GameFlowEndToEnd, SpaceStartsTheWaveIntroThenTheWaveAndEscapeEndsWithExitCodeZero) {
  ASSERT_FALSE(waitForScreen("title", ShowsTitle, TITLE_COMES_BACK_MS).empty())
      << "the title never showed";

  // The table's file is made at start-up, beside where the game runs.
  const std::string table = dir.file("highscore.bin");
  ASSERT_TRUE(std::filesystem::exists(table));
  EXPECT_EQ(std::filesystem::file_size(table), 50u);

  ASSERT_TRUE(PressOnTheTitle(*game, "space", dir.file("wave1intro.png"), ShowsWaveIntro))
      << "Space did not lead to the wave intro; " << DescribeScreen(dir.file("wave1intro.png"));

  ASSERT_TRUE(game->key("space"));
  ASSERT_FALSE(waitForScreen("wave1", ShowsHud, 60000).empty())
      << "Space on the intro did not start the wave; " << DescribeScreen(dir.file("wave1.png"));

  ASSERT_TRUE(game->key("Escape"));
  EXPECT_EQ(game->waitExit(10000), 0);
}

TEST_F(GameFlowEndToEnd, LeftAloneTheCreditsFollowTheTitle) {
  ASSERT_FALSE(waitForScreen("title", ShowsTitle, TITLE_COMES_BACK_MS).empty());
  // The yellow headings rise from the bottom while the title's lettering is gone from the top.
  const auto credits = [](const std::string& shot) {
    return CountPixels(shot, 0, 0, 800, 200, TitleColour) == 0 &&
           CountPixels(shot, 0, 200, 800, 400, CreditsColour) > 300;
  };
  ASSERT_FALSE(waitForScreen("credits", credits, TITLE_COMES_BACK_MS).empty())
      << "the credits never followed the title";
  ASSERT_TRUE(game->requestClose());
  EXPECT_EQ(game->waitExit(10000), 0);
}

// A close request on the title, the wave intro and in the wave: the process ends with exit code
// 0 and the table's file is the one it found. (The game over and the table, which only a game
// played to its end reaches, are closed in process by the game states' tests.)
TEST_F(GameFlowEndToEnd, ACloseRequestInEveryScreenEndsWithExitCodeZeroAndTheTableIntact) {
  ASSERT_FALSE(waitForScreen("title", ShowsTitle, TITLE_COMES_BACK_MS).empty());
  const std::string table = dir.file("highscore.bin");
  const auto read = [&table] {
    std::ifstream in(table, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = read();
  ASSERT_EQ(before.size(), 50u);
  ASSERT_TRUE(game->requestClose());
  EXPECT_EQ(game->waitExit(10000), 0) << "on the title";
  EXPECT_EQ(read(), before);

  // Then a game in the same folder, closed on the wave intro (one press of Space) and in the
  // wave (a second press), each once it shows.
  for (int spaces : {1, 2}) {
    SCOPED_TRACE(spaces);
    game = std::make_unique<GameProcess>(x.display(), dir.path());
    ASSERT_TRUE(game->started());
    ASSERT_TRUE(game->waitForWindow(15000));
    ASSERT_TRUE(PressOnTheTitle(*game, "space", dir.file("wave1intro.png"), ShowsWaveIntro))
        << "Space did not lead to the wave intro; " << DescribeScreen(dir.file("wave1intro.png"));
    if (spaces == 2) {
      ASSERT_TRUE(game->key("space"));
      ASSERT_FALSE(waitForScreen("wave1", ShowsHud, 60000).empty())
          << "Space on the intro did not start the wave; " << DescribeScreen(dir.file("wave1.png"));
    }
    ASSERT_TRUE(game->requestClose());
    EXPECT_EQ(game->waitExit(10000), 0);
    EXPECT_EQ(read(), before);
  }
}

}  // namespace
