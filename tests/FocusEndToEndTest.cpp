// The real binary under a real window manager (openbox on Xvfb) when the player turns to another
// window while a wave's intro shows: the wave that follows begins paused and waits, however long,
// until the player is back and goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/EndToEnd.h"

namespace {

std::string FirstWord(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  words >> word;
  return word;
}

// The red lettering of the wave's line across the top ("ONE UP", "Shields", the time, the
// score): thousands of pixels in a wave, none on an intro.
int HudLetters(const std::string& shot, const Geometry& frame) {
  return CountPixels(shot, frame.x, frame.y + 20, 800, 55,
                     [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; });
}

TEST(FocusEndToEnd, AWaveWhoseIntroLostTheFocusBeginsPausedAndWaitsForThePlayer) {
  XvfbServer x("1024x768x24");
  ASSERT_TRUE(x.ok());
  WindowManager wm(x.display());
  ASSERT_TRUE(wm.waitUntilRunning(10000)) << "openbox does not start (scripts/install-deps.sh)";

  TempDir dir;
  GameProcess game(x.display(), dir.path(), {}, {"--window", "--seed", "3"});
  ASSERT_TRUE(game.waitForWindow(15000));
  const std::string window = GameWindow(x.display());
  ASSERT_FALSE(window.empty());

  // Space on the title: "Prepare for Wave 1" shows for five seconds. Meanwhile the player turns
  // to another application, whose window takes the focus below the game's frame.
  ASSERT_TRUE(game.key("space"));
  DisplayProgram elsewhere(x.display(), {"xmessage", "-geometry", "+0+700", "elsewhere"});
  ASSERT_TRUE(elsewhere.started());
  std::string other;
  ASSERT_TRUE(WaitFor(20000, [&] {
    other =
        FirstWord(CommandOutput(x.display(), "xdotool search --onlyvisible --class Xmessage"));
    return !other.empty();
  }));
  ASSERT_TRUE(WaitFor(20000, [&] {
    CommandOutput(x.display(), "xdotool windowactivate " + other);
    return FirstWord(CommandOutput(x.display(), "xdotool getwindowfocus")) == other;
  })) << "the other window never took the focus";
  // Where the game's 800x600 frame stands on the screen: its window's drawable area.
  const Geometry frame = WindowGeometry(x.display(), window);
  ASSERT_GE(frame.x, 0);
  const std::string intro = dir.file("intro.png");
  ASSERT_TRUE(game.screenshot(intro));
  ASSERT_LT(HudLetters(intro, frame), 100) << "the wave began before the focus moved away";

  // Nobody is at the game: the intro runs out and the wave begins, paused.
  const std::string pausedFirst = dir.file("paused-first.png");
  ASSERT_TRUE(WaitForScreen(
      game, pausedFirst,
      [&](const std::string& s) { return PausedLetters(s, frame.x, frame.y) > 500; },
      15000))
      << "the wave began without the player and is not paused";

  // Seconds on, nothing of it has moved: the wave's clock and the score stand where they stood.
  // The wait is deliberate and fixed: it is for nothing to happen, so no sign can end it sooner,
  // and a wave that ran on would move its stars and comets within it at any pace.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const std::string pausedLater = dir.file("paused-later.png");
  ASSERT_TRUE(game.screenshot(pausedLater));
  EXPECT_GT(HudLetters(pausedLater, frame), 1000) << "the wave's line shows";
  EXPECT_EQ(MeanBrightness(pausedFirst, frame.x, frame.y, 800, 600),
            MeanBrightness(pausedLater, frame.x, frame.y, 800, 600));
  EXPECT_TRUE(game.running());

  // Back at the game (the key goes to its window), P goes on.
  ASSERT_TRUE(game.key("p"));
  const std::string goingOn = dir.file("going-on.png");
  EXPECT_TRUE(WaitForScreen(
      game, goingOn,
      [&](const std::string& s) {
        return PausedLetters(s, frame.x, frame.y) <= NOT_PAUSED_AT_MOST;
      },
      20000))
      << "P did not go on";

  ASSERT_TRUE(game.requestClose());
  EXPECT_EQ(game.waitExit(15000), 0);
}

}  // namespace
