// The real binary records a game played with keys under Xvfb and ended with Escape, then plays
// the recording back by itself to the same frame count, score and state, leaving the table file
// as it was; P holds a replay; without a display nothing is recorded, and a damaged recording is
// refused before any window opens.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr int END_LIMIT_MS = 20000;
#else
constexpr int END_LIMIT_MS = 5000;
#endif

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// "recorded 541 frames, score 250, state cb618ed7ead238e4" without its verb, or empty.
std::string Summary(const std::string& output, const std::string& verb) {
  static const std::regex line("^(recorded|replayed) ([0-9]+ frames, score -?[0-9]+, "
                               "state [0-9a-f]{16})\n$");
  std::smatch match;
  if (!std::regex_match(output, match, line) || match[1] != verb) return {};
  return match[2];
}

TEST(ReplayEndToEnd, AGamePlayedWithKeysReplaysToTheSameLine) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("game.rec");
  {
    GameProcess game(x.display(), dir.path(), {}, {"-w", "--record", recording},
                     dir.file("record.out"));
    ASSERT_TRUE(game.waitForWindow(15000));
    // Start a game, skip the wave's intro, then fly and fire for a while.
    ASSERT_TRUE(game.key("space"));
    Pause(800);
    ASSERT_TRUE(game.key("space"));
    Pause(300);
    game.keyDown("Up");
    game.keyDown("space");
    Pause(1200);
    game.keyUp("Up");
    game.keyDown("Left");
    Pause(600);
    game.keyUp("Left");
    game.keyUp("space");
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_EQ(game.waitExit(END_LIMIT_MS), 0);
  }
  const std::string recorded = Summary(ReadWholeFile(dir.file("record.out")), "recorded");
  ASSERT_FALSE(recorded.empty()) << ReadWholeFile(dir.file("record.out"));
  EXPECT_TRUE(std::filesystem::exists(recording));
  EXPECT_FALSE(std::filesystem::exists(recording + ".part"));

  const std::string table = ReadWholeFile(dir.file("highscore.bin"));
  const auto tableTime = std::filesystem::last_write_time(dir.file("highscore.bin"));
  {
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                       dir.file("replay.out"));
    ASSERT_TRUE(replay.waitForWindow(15000));
    // The recording lasts a few seconds; the replay plays it at its own pace and ends itself.
    ASSERT_EQ(replay.waitExit(15000), 0);
  }
  EXPECT_EQ(Summary(ReadWholeFile(dir.file("replay.out")), "replayed"), recorded);
  EXPECT_EQ(ReadWholeFile(dir.file("highscore.bin")), table);
  EXPECT_EQ(std::filesystem::last_write_time(dir.file("highscore.bin")), tableTime);

  // Held with P for longer than it lasts, the replay waits; P again, and it ends the same.
  {
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                       dir.file("held.out"));
    ASSERT_TRUE(replay.waitForWindow(15000));
    ASSERT_TRUE(replay.key("p"));
    EXPECT_EQ(replay.waitExit(8000), -1) << "the held replay ended";
    ASSERT_TRUE(replay.key("p"));
    ASSERT_EQ(replay.waitExit(15000), 0);
  }
  EXPECT_EQ(Summary(ReadWholeFile(dir.file("held.out")), "replayed"), recorded);
}

// Runs the binary with `args` in `folder` as on a machine without a display: no X or Wayland
// display and no video driver named. Its exit code.
int RunWithoutDisplay(const std::string& folder, const std::string& args) {
  const std::string command = "cd '" + folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                              "-u SDL_VIDEODRIVER XDG_CONFIG_HOME='" + folder +
                              "/config' timeout 10 '" +
                              std::getenv("STARWRACK_BINARY") + "' " + args + " >out 2>err";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReplayEndToEnd, WithoutADisplayNothingIsRecordedAndADamagedRecordingIsRefused) {
  TempDir dir;
  // A run that never opens leaves no recording behind, not even a part of one.
  EXPECT_EQ(RunWithoutDisplay(dir.path(), "--record game.rec"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("game.rec")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("game.rec.part")));
  std::filesystem::remove(dir.file("highscore.bin"));

  WriteWholeFile(dir.file("cut.rec"), "SWRKRPLY\x01");
  // A refusal needs no display.
  EXPECT_EQ(RunWithoutDisplay(dir.path(), "--replay cut.rec"), 2);
  EXPECT_EQ(ReadWholeFile(dir.file("out")), "");
  EXPECT_EQ(ReadWholeFile(dir.file("err")),
            "starwrack: cut.rec: the recording is cut off in its header\n");
  // Nothing was made: no table, no settings.
  EXPECT_FALSE(std::filesystem::exists(dir.file("highscore.bin")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("config")));
}

}  // namespace
