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
