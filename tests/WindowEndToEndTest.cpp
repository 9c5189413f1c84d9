// The real binary in a window under a real window manager (openbox on Xvfb): the window resized
// from outside shows the whole frame scaled, it carries the game's icon, its size is remembered
// and the next start opens at it, and full screen returns to it, also when it had to be shrunk
// to fit the desktop.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"

namespace {

bool WaitForSize(const std::string& display, const std::string& window, int w, int h,
                 Geometry& now) {
  return WaitFor(20000, [&] {
    now = WindowGeometry(display, window);
    return now.w == w && now.h == h;
  });
}

bool Lit(int r, int g, int b) { return r + g + b > 0; }

// A display with a window manager on it, and the game started in a window.
class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(wm.waitUntilRunning(10000)) << "openbox does not start (scripts/install-deps.sh)";
  }
  void startGame() {
    game = std::make_unique<GameProcess>(x.display(), dir.path(), std::vector<std::string>{},
                                         std::vector<std::string>{"--window"});
    ASSERT_TRUE(game->waitForWindow(15000));
    window = GameWindow(x.display());
    ASSERT_FALSE(window.empty());
  }
  void closeGame() {
    ASSERT_TRUE(game->requestClose());
    EXPECT_EQ(game->waitExit(15000), 0);
  }
  std::string settingsFile() const { return dir.file("config/starwrack/settings"); }

  XvfbServer x{"1024x768x24"};
  WindowManager wm{x.display()};
  TempDir dir;
  std::unique_ptr<GameProcess> game;
  std::string window;
};

TEST_F(WindowRun, ResizedFromOutsideItShowsTheTitleScaledCarriesTheIconAndRemembersTheSize) {
  startGame();
  const std::string icon = CommandOutput(x.display(), "xprop -id " + window + " _NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << "no icon on the window";

  ASSERT_EQ(0, std::system(("DISPLAY=" + x.display() + " xdotool windowsize " + window +
                            " 500 500 >/dev/null 2>&1")
                               .c_str()));
  Geometry at;
  ASSERT_TRUE(WaitForSize(x.display(), window, 500, 500, at)) << at.w << "x" << at.h;
  // The 800x600 frame at 5/8 of its size: 500x375, 62 rows of black above and 63 below.
  const int frameTop = at.y + 62, frameHeight = 375;
  const std::string shot = dir.file("resized.png");
  int lettering = 0, barAbove = -1, barBelow = -1;
  // The title's lettering, in the top third of the scaled frame, and the bars above and below
  // the frame black: drawn unscaled, the frame's top-left would fill the whole window. The
  // title shows for five seconds at a time, between the other pages; the window may show the
  // frame as it was before the resize until the game's next frame.
  WaitFor(TITLE_COMES_BACK_MS, [&] {
    if (!game->screenshot(shot)) return false;
    lettering = CountPixels(shot, at.x, frameTop, 500, frameHeight / 3, TitleColour);
    barAbove = CountPixels(shot, at.x, at.y, 500, 60, Lit);
    barBelow = CountPixels(shot, at.x, frameTop + frameHeight + 2, 500, 60, Lit);
    return lettering > 150 && barAbove == 0 && barBelow == 0;
  });
  EXPECT_GT(lettering, 150) << "the title is not at the top of the scaled frame";
  EXPECT_EQ(barAbove, 0);
  EXPECT_EQ(barBelow, 0);
  // Stars and lettering reach over the whole width of the scaled frame.
  EXPECT_GT(CountPixels(shot, at.x, frameTop, 100, frameHeight, Lit), 0);
  EXPECT_GT(CountPixels(shot, at.x + 400, frameTop, 100, frameHeight, Lit), 0);

  closeGame();
  const std::string settings = ReadWholeFile(settingsFile());
  EXPECT_NE(settings.find("window_width = 500\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("window_height = 500\n"), std::string::npos) << settings;
}

TEST_F(WindowRun, TheNextStartOpensAtTheRememberedSizeAndFullScreenReturnsToIt) {
  std::filesystem::create_directories(dir.file("config/starwrack"));
  std::ofstream(settingsFile()) << "window_width = 560\nwindow_height = 420\n";
  startGame();
  Geometry at;
  EXPECT_TRUE(WaitForSize(x.display(), window, 560, 420, at)) << at.w << "x" << at.h;
  ASSERT_TRUE(game->key("alt+Return"));
  EXPECT_TRUE(WaitForSize(x.display(), window, 1024, 768, at)) << at.w << "x" << at.h;
  ASSERT_TRUE(game->key("alt+Return"));
  EXPECT_TRUE(WaitForSize(x.display(), window, 560, 420, at)) << at.w << "x" << at.h;
  closeGame();
  // Full screen's size is the desktop's: the window's stays as it was.
  const std::string settings = ReadWholeFile(settingsFile());
  EXPECT_NE(settings.find("window_width = 560\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("window_height = 420\n"), std::string::npos) << settings;
}

// The frame the window manager puts around the game's window, in pixels; all 0 until it has
// put one there.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

FrameExtents WindowFrame(const std::string& display, const std::string& window) {
  FrameExtents frame;
  const std::string text = CommandOutput(display, "xprop -id " + window + " _NET_FRAME_EXTENTS");
  const auto at = text.find(" = ");
  if (at != std::string::npos) {
    std::sscanf(text.c_str() + at + 3, "%d, %d, %d, %d", &frame.left, &frame.right, &frame.top,
                &frame.bottom);
  }
  return frame;
}

// A window remembered from a larger display opens on this one whole: its title bar and
// borders on screen too, and as large as the desktop leaves room for; back from full screen it
// is so again. The size remembered stays the player's, for the larger display, whichever way
// the window was shrunk to fit.
TEST_F(WindowRun, AWindowRememberedLargerThanTheDesktopOpensWithItsWholeFrameOnScreen) {
  std::filesystem::create_directories(dir.file("config/starwrack"));
  std::ofstream(settingsFile()) << "window_width = 1600\nwindow_height = 1200\n";
  startGame();
  auto expectWholeOnScreen = [&](const char* when) {
    SCOPED_TRACE(when);
    Geometry at;
    FrameExtents frame;
    const bool whole = WaitFor(20000, [&] {
      at = WindowGeometry(x.display(), window);
      frame = WindowFrame(x.display(), window);
      return frame.top > 0 && at.x - frame.left >= 0 && at.y - frame.top >= 0 &&
             at.x + at.w + frame.right <= 1024 && at.y + at.h + frame.bottom <= 768;
    });
    EXPECT_TRUE(whole) << "window " << at.w << "x" << at.h << " at " << at.x << "," << at.y
                       << "; frame left " << frame.left << ", right " << frame.right
                       << ", top " << frame.top << ", bottom " << frame.bottom;
    EXPECT_EQ(at.w, 1024 - frame.left - frame.right);
    EXPECT_EQ(at.h, 768 - frame.top - frame.bottom);
  };
  expectWholeOnScreen("opened");
  ASSERT_TRUE(game->key("alt+Return"));
  Geometry at;
  EXPECT_TRUE(WaitForSize(x.display(), window, 1024, 768, at)) << at.w << "x" << at.h;
  ASSERT_TRUE(game->key("alt+Return"));
  expectWholeOnScreen("back from full screen");
  closeGame();
  const std::string settings = ReadWholeFile(settingsFile());
  EXPECT_NE(settings.find("window_width = 1600\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("window_height = 1200\n"), std::string::npos) << settings;
}

}  // namespace
