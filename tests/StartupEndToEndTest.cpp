// The real binary under Xvfb: its window opens, it presents frames, and a close request ends it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "support/EndToEnd.h"

namespace {

// A close request must end the game promptly, not after a hang. The bound leaves room for a
// loaded machine and, in the sanitizer build, for the check of the heap at exit.
#ifdef __SANITIZE_ADDRESS__
constexpr int CLOSE_LIMIT_MS = 15000;
#else
constexpr int CLOSE_LIMIT_MS = 5000;
#endif

// The title's blue and magenta lettering across the top of an 800x600 area at (left, top).
bool TitleAt(const std::string& shot, int left, int top) {
  return CountPixels(shot, left, top, 800, 200, TitleColour) > 500;
}

TEST(StartupEndToEnd, WindowOpensAndACloseRequestEndsItWithExitCodeZero) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  GameProcess game(x.display(), dir.path());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitForWindow(15000));
  // It presents frames: the title shows, and the game keeps running until asked to close.
  const std::string shot = dir.file("running.png");
  ASSERT_TRUE(WaitForScreen(game, shot, [](const std::string& s) { return TitleAt(s, 0, 0); },
                            10000))
      << "the title never showed";
  ASSERT_TRUE(game.running());
  ASSERT_TRUE(game.requestClose());
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(game.waitExit(CLOSE_LIMIT_MS + 2000), 0);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start)
                .count();
  EXPECT_LT(ms, CLOSE_LIMIT_MS) << "the close request took " << ms << " ms";
}

TEST(StartupEndToEnd, OnALargerScreenWithoutAWindowManagerTheFrameFillsItsWindowUnscaled) {
  // Nothing carries out the request for full screen here: the window keeps the frame's size,
  // centred on the 1024x768 screen, and the frame must show in it one to one. Drawn for a
  // full screen instead, it would be scaled up and shifted, its title cut off at the top.
  XvfbServer x("1024x768x24");
  ASSERT_TRUE(x.ok());
  TempDir dir;
  GameProcess game(x.display(), dir.path());
  ASSERT_TRUE(game.waitForWindow(15000));
  const int left = (1024 - 800) / 2, top = (768 - 600) / 2;
  const std::string shot = dir.file("title.png");
  // The title's lettering across the top of the window; the title shows for its first five
  // seconds, then other pages follow.
  EXPECT_TRUE(WaitForScreen(
      game, shot, [&](const std::string& s) { return TitleAt(s, left, top); }, 5000))
      << "the title is not at the top of the window";
  // Around the window the screen stays black.
  EXPECT_EQ(CountPixels(shot, 0, 0, 1024, top, [](int r, int g, int b) { return r + g + b > 0; }),
            0);
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitExit(CLOSE_LIMIT_MS + 2000), 0);
}

TEST(StartupEndToEnd, SigtermIsACloseRequest) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  GameProcess game(x.display(), dir.path());
  ASSERT_TRUE(game.waitForWindow(15000));
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitExit(CLOSE_LIMIT_MS + 2000), 0);
}

}  // namespace
