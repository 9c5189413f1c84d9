// The real binary under Xvfb: its window opens, it presents frames, and a close request ends it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "support/EndToEnd.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
// The sanitizers' own check of the heap at exit takes its time.
constexpr int CLOSE_LIMIT_MS = 10000;
#else
constexpr int CLOSE_LIMIT_MS = 1000;
#endif

TEST(StartupEndToEnd, WindowOpensAndACloseRequestEndsItWithExitCodeZero) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  GameProcess game(x.display(), dir.path());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitForWindow(15000));
  // It keeps presenting frames until asked to close.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(game.running());
  const std::string shot = dir.file("running.png");
  ASSERT_TRUE(game.screenshot(shot));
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
  int lettering = 0;
  // The title's lettering across the top of the window; the title shows for its first five
  // seconds, then other pages follow.
  for (int attempt = 0; attempt < 15 && lettering <= 500; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(game.screenshot(shot));
    lettering = CountPixels(shot, left, top, 800, 200, TitleColour);
  }
  EXPECT_GT(lettering, 500) << "the title is not at the top of the window";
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
