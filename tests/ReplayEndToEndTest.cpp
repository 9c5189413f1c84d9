// The real binary records a game played with keys under Xvfb and ended with Escape, then plays
// the recording back by itself to the same frame count, score and state, leaving the table file
// as it was; P holds a replay; without a display nothing is recorded, and a damaged recording is
// refused before any window opens. A pad's game, as one plugged in on the title plays it, comes
// back through the real binary: the title offers the pad, and its buttons play.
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

#include "platform/Input.h"
#include "replay/Recording.h"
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

// A pad plugged in on the title, its Start to begin and to skip the intro, A and the right
// trigger held while the stick turns, then pulled out: what the game hears from a pad that SDL
// knows, written as a recording.
void WritePadGame(const std::string& path, int frames) {
  using K = RecordedEvent::Kind;
  const int start = static_cast<int>(PadButton::Start);
  const int fire = static_cast<int>(PadButton::South);
  const int thrust = static_cast<int>(PadButton::RightTrigger);
  Recording header;
  header.gameVersion = GameVersion();
  header.seed = 5;
  TRecordingWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(path, header, error)) << error;
  writer.addStart(0, {});
  for (int frame = 0; frame < frames; ++frame) {
    std::vector<RecordedEvent> events;
    if (frame == 1) events.push_back({K::Joystick, 0, 2});
    if (frame == 250 || frame == 320) events.push_back({K::PadPress, 0, start});
    if (frame == 251 || frame == 321) events.push_back({K::PadRelease, 0, start});
    if (frame == 340) {
      events.push_back({K::PadPress, 0, fire});
      events.push_back({K::PadPress, 0, thrust});
      events.push_back({K::JoyAxes, 0, 0, 0.7f, -0.7f});
    }
    if (frame == 500) events.push_back({K::JoyAxes, 0, 0, -0.7f, 0.7f});
    if (frame == 640) events.push_back({K::Joystick, 0, 0});
    writer.addFrame(frame * 1000LL / 85, events);
  }
  ASSERT_TRUE(writer.finish());
}

TEST(ReplayEndToEnd, APadsGameComesBackThroughTheGame) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("pad.rec");
  constexpr int FRAMES = 700;  // and the start
  WritePadGame(recording, FRAMES);

  GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                     dir.file("replay.out"));
  ASSERT_TRUE(replay.waitForWindow(15000));
  // The legend under the title: "Press START for" and the joystick's picture where "No
  // Joystick" stood alone.
  const std::string shot = dir.file("title.png");
  EXPECT_TRUE(WaitForScreen(
      replay, shot,
      [](const std::string& png) {
        // The picture's red knob and grey stick; "No Joystick" is blue, a star a few pixels.
        return CountPixels(png, 425, 505, 55, 53, [](int r, int, int) { return r > 100; }) > 80;
      },
      2500))
      << "the title offers the pad";
  ASSERT_EQ(replay.waitExit(25000), 0);
  const std::string summary = Summary(ReadWholeFile(dir.file("replay.out")), "replayed");
  ASSERT_FALSE(summary.empty()) << ReadWholeFile(dir.file("replay.out"));
  // Started by the pad and shot with its A: the game scored.
  static const std::regex scored("^701 frames, score [1-9][0-9]*, .*");
  EXPECT_TRUE(std::regex_match(summary, scored)) << summary;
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
