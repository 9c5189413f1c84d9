// The real binary as a player meets it: --help and refusals without any display, P pausing a
// wave under Xvfb (the HUD stands still for seconds) and P going on with it, and a volume key
// showing the indicator and writing the settings file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/EndToEnd.h"

namespace {

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

// Runs the binary to its end with no display at all, in `folder`, with its settings under it.
Ran RunWithoutDisplay(const std::string& folder, const std::string& args) {
  const std::string outFile = folder + "/.out", errFile = folder + "/.err";
  const std::string command = "cd '" + folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                              "XDG_CONFIG_HOME='" + folder + "/config' timeout 10 '" +
                              std::getenv("STARWRACK_BINARY") + "' " + args + " >'" + outFile +
                              "' 2>'" + errFile + "'";
  const int status = std::system(command.c_str());
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return text;
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(outFile), read(errFile)};
}

bool Empty(const std::string& folder) { return std::filesystem::is_empty(folder); }

TEST(PlayerEndToEnd, HelpVersionAndRefusalsNeedNoDisplayAndTouchNoFile) {
  TempDir dir;
  const Ran help = RunWithoutDisplay(dir.path(), "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: starwrack [OPTION]...", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("F5, F6"), std::string::npos);
  EXPECT_NE(help.out.find(dir.path() + "/config/starwrack/settings"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Ran version = RunWithoutDisplay(dir.path(), "-V");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "starwrack 1.0.0\n");

  const Ran refused = RunWithoutDisplay(dir.path(), "--seed banana");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
            "starwrack: invalid seed 'banana': a whole number from 0 to 2147483647 is needed");
  EXPECT_NE(refused.err.find("Usage: starwrack"), std::string::npos);

  // No table, no settings, nothing else was made.
  EXPECT_TRUE(Empty(dir.path()));
}

// The HUD's line across the top (the lives, the shields, the wave's time, the score) is the
// same in both screenshots: compared cell by cell, so that any digit that changed shows.
bool HudStill(const std::string& a, const std::string& b) {
  for (int x = 0; x < 800; x += 20) {
    const double pa = MeanBrightness(a, x, 20, 20, 55);
    const double pb = MeanBrightness(b, x, 20, 20, 55);
    if (pa < 0 || pb < 0 || pa != pb) return false;
  }
  return true;
}

class PlayedEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok());
    game = std::make_unique<GameProcess>(x.display(), dir.path(),
                                         std::vector<std::string>{},
                                         std::vector<std::string>{"--window", "--seed", "3"});
    ASSERT_TRUE(game->waitForWindow(15000));
  }
  void TearDown() override {
    if (game) game->kill();
  }
  /// Starts a game from the title and skips the wave's intro, each key once its screen shows.
  void startWave() {
    // The intro starts the wave by itself after five seconds: a slow look may find the wave.
    const std::string intro = dir.file("intro.png");
    ASSERT_TRUE(PressOnTheTitle(*game, "space", intro, [](const std::string& s) {
      return ShowsWaveIntro(s) || ShowsHud(s);
    }))
        << "Space on the title did not lead to the wave's intro; " << DescribeScreen(intro);
    if (!ShowsHud(intro)) {
      ASSERT_TRUE(game->key("space"));
    }
    ASSERT_TRUE(WaitForScreen(*game, dir.file("wave.png"), ShowsHud, 60000))
        << "the wave never showed";
  }
  std::string shot(const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(game->screenshot(path));
    return path;
  }

  XvfbServer x;
  TempDir dir;
  std::unique_ptr<GameProcess> game;
};

// The wave's clock, "Time: 49" in the HUD's red: which of its pixels are lit. Stars and comets
// passing behind it are not red.
std::string ClockLetters(const std::string& shot) {
  return PixelMask(shot, 425, 30, 150, 40, HudRed);
}

TEST_F(PlayedEndToEnd, PPausesAWaveForAsLongAsItTakesAndPGoesOn) {
  startWave();
  const std::string playing = shot("playing.png");
  EXPECT_LE(PausedLetters(playing), NOT_PAUSED_AT_MOST);

  ASSERT_TRUE(game->key("p"));
  const std::string pausedFirst = dir.file("paused-first.png");
  ASSERT_TRUE(WaitForScreen(*game, pausedFirst,
                            [](const std::string& s) { return PausedLetters(s) > 500; }, 20000))
      << "PAUSED never showed";
  const std::string clock = ClockLetters(pausedFirst);
  ASSERT_GT(std::count(clock.begin(), clock.end(), '1'), 100) << "no clock on the paused wave";
  // However long it is paused: three seconds on, the wave's clock, the score and the shields
  // stand where they stood, and so does everything else on screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  const std::string pausedLater = shot("paused-later.png");
  EXPECT_EQ(ClockLetters(pausedLater), clock) << "the clock moved while paused";
  EXPECT_TRUE(HudStill(pausedFirst, pausedLater));
  EXPECT_EQ(MeanBrightness(pausedFirst, 0, 0, 800, 600),
            MeanBrightness(pausedLater, 0, 0, 800, 600));
  EXPECT_TRUE(game->running());

  ASSERT_TRUE(game->key("p"));
  // PAUSED goes, and the wave's clock counts down again: its next second shows.
  EXPECT_TRUE(WaitForScreen(
      *game, dir.file("going-on.png"),
      [&clock](const std::string& s) {
        return PausedLetters(s) <= NOT_PAUSED_AT_MOST && ClockLetters(s) != clock;
      },
      20000))
      << "the wave did not go on";

  ASSERT_TRUE(game->requestClose());
  EXPECT_EQ(game->waitExit(15000), 0);
}

// The volume indicator's boxes in the bottom-right corner.
int IndicatorWhite(const std::string& shot) {
  return CountPixels(shot, 640, 540, 150, 50,
                     [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
}

TEST_F(PlayedEndToEnd, AVolumeKeyShowsTheVolumesAndIsRemembered) {
  // The first frames may take long under a loaded software driver (its shaders are compiled on
  // first use): the key is pressed once the title is on screen, and the indicator, shown for two
  // seconds of real time, is looked for in that while.
  ASSERT_TRUE(WaitForScreen(*game, dir.file("title.png"), ShowsTitle, TITLE_COMES_BACK_MS))
      << "the title never showed";
  ASSERT_TRUE(game->key("F6"));
  // The music's row of boxes: eight of ten filled.
  EXPECT_TRUE(WaitForScreen(*game, dir.file("volume.png"),
                            [](const std::string& s) { return IndicatorWhite(s) > 900; }, 1500))
      << "the volume indicator never showed";

  // Written once the change has held for half a second, in play.
  std::string settings;
  EXPECT_TRUE(WaitFor(20000, [&] {
    std::ifstream in(dir.file("config/starwrack/settings"));
    settings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return settings.find("music_volume = 8\n") != std::string::npos;
  })) << settings;
  EXPECT_NE(settings.find("effects_volume = 7\n"), std::string::npos) << settings;

  EXPECT_TRUE(WaitForScreen(*game, dir.file("volume-gone.png"),
                            [](const std::string& s) { return IndicatorWhite(s) < 100; }, 20000))
      << "the volume indicator stayed";
  ASSERT_TRUE(game->requestClose());
  EXPECT_EQ(game->waitExit(15000), 0);
}

}  // namespace
