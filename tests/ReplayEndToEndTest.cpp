// The real binary records a game played with keys under Xvfb (the title, the wave's intro, the
// wave, a comet shot) and ended with Escape, then plays the recording back by itself to the same
// frame count, score and state, leaving the table file as it was; P holds a replay and Escape
// ends it early. A recording ended by a close request or SIGTERM is whole, one cut off by a
// crash replays as far as it goes, and one whose final save fails ends the program with a
// failure. Without a display nothing is recorded, and a damaged recording is refused before any
// window opens. A pad's game, as one plugged in on the title plays it, comes back through the
// real binary: the title offers the pad, and its buttons play.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "platform/input/Input.h"
#include "replay/Recording.h"
#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"

namespace {

// The frames of a summary ("541 frames, ...").
int Frames(const std::string& summary) { return std::atoi(summary.c_str()); }

// The score's lettering, "Score: 250" in the HUD's red: which of its pixels are lit.
std::string ScoreLetters(const std::string& shot) {
  return PixelMask(shot, 575, 30, 225, 40, HudRed);
}

// The presses of a key in a recording.
long Presses(const Recording& recording, int key) {
  return std::count(recording.events.begin(), recording.events.end(),
                    RecordedEvent{RecordedEvent::Kind::KeyPress, key});
}

// How long a replay of `frames` frames may take to end. It shows every frame, and on a loaded
// machine its frames come slower than they were recorded: three times as slow was seen with two
// builds running beside it.
int ReplayLimitMs(int frames) { return frames * 1000 / 85 * 4 + 20000; }

// The yellow lettering of "PAUSED" across the middle.
bool ShowsPaused(const std::string& shot) {
  return CountPixels(shot, 200, 230, 400, 90,
                     [](int r, int g, int b) { return r > 200 && g > 200 && b < 80; }) > 500;
}

TEST(ReplayEndToEnd, AGamePlayedWithKeysReplaysToTheSameLineHeldWithPAndEndedWithEscape) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("game.rec");
  {
    GameProcess game(x.display(), dir.path(), {}, {"-w", "--seed", "3", "--record", recording},
                     dir.file("record.out"));
    ASSERT_TRUE(game.waitForWindow(15000));
    ASSERT_NO_FATAL_FAILURE(StartWave(game, dir));
    // Turn and fire until a comet is shot (the score moves) and three chunks from the wave's
    // start are on the disk: on a loaded machine the recording holds few frames a second, and
    // its replay, maybe at full pace, must show the wave long enough to be seen.
    const std::string scoreBefore = ScoreLetters(dir.file("wave.png"));
    const std::string part = recording + ".part";
    const int inWave = FramesOnDisk(part) + 3 * TRecordingWriter::FRAMES_PER_CHUNK;
    ASSERT_TRUE(game.keyDown("space"));
    ASSERT_TRUE(game.keyDown("Left"));
    EXPECT_TRUE(WaitForScreen(
        game, dir.file("scored.png"),
        [&](const std::string& s) { return ShowsHud(s) && ScoreLetters(s) != scoreBefore; },
        60000))
        << "nothing was shot";
    EXPECT_TRUE(WaitFor(60000, [&] { return FramesOnDisk(part) >= inWave; }))
        << "the recording was not written as the game went";
    ASSERT_TRUE(game.keyUp("Left"));
    ASSERT_TRUE(game.keyUp("space"));
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_EQ(game.waitExit(END_LIMIT_MS), 0);
  }
  const std::string recorded = RunSummary(ReadWholeFile(dir.file("record.out")), "recorded");
  ASSERT_FALSE(recorded.empty()) << ReadWholeFile(dir.file("record.out"));
  EXPECT_TRUE(std::regex_match(recorded, std::regex("[0-9]+ frames, score [1-9][0-9]*, .*")))
      << recorded;
  EXPECT_FALSE(std::filesystem::exists(recording + ".part"));
  // The keys played are in the file: Space to start, to skip the intro and to fire, Left, and
  // the Escape that ended it.
  Recording played;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(recording, played, error)) << error;
  EXPECT_TRUE(played.finished);
  EXPECT_EQ(played.seed, 3);
  EXPECT_GE(Presses(played, KEY_SPACE), 3);
  EXPECT_GE(Presses(played, KEY_LEFT), 1);
  EXPECT_EQ(Presses(played, KEY_ESCAPE), 1);
  const int frames = Frames(recorded);

  const std::string table = ReadWholeFile(dir.file("highscore.bin"));
  const auto tableTime = std::filesystem::last_write_time(dir.file("highscore.bin"));
  {
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                       dir.file("replay.out"));
    ASSERT_TRUE(replay.waitForWindow(15000));
    // The replay plays the recording at its own pace and ends itself.
    ASSERT_EQ(replay.waitExit(ReplayLimitMs(frames)), 0) << "signal " << replay.endSignal();
  }
  EXPECT_EQ(RunSummary(ReadWholeFile(dir.file("replay.out")), "replayed"), recorded);
  EXPECT_EQ(ReadWholeFile(dir.file("highscore.bin")), table);
  EXPECT_EQ(std::filesystem::last_write_time(dir.file("highscore.bin")), tableTime);

  // Held with P for longer than it lasts, the replay waits; P again, and it ends the same.
  {
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                       dir.file("held.out"));
    ASSERT_TRUE(replay.waitForWindow(15000));
    ASSERT_TRUE(replay.key("p"));
    ASSERT_TRUE(WaitForScreen(replay, dir.file("held.png"), ShowsPaused, 5000))
        << "the replay was not held";
    EXPECT_EQ(replay.waitExit(frames * 1000 / 85 + 2000), GameProcess::STILL_RUNNING)
        << "the held replay ended, signal " << replay.endSignal();
    ASSERT_TRUE(replay.key("p"));
    ASSERT_EQ(replay.waitExit(ReplayLimitMs(frames)), 0) << "signal " << replay.endSignal();
  }
  EXPECT_EQ(RunSummary(ReadWholeFile(dir.file("held.out")), "replayed"), recorded);

  // Escape in the wave ends the replay there.
  {
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                       dir.file("escaped.out"));
    ASSERT_TRUE(replay.waitForWindow(15000));
    ASSERT_TRUE(WaitForScreen(replay, dir.file("replayed-wave.png"), ShowsHud,
                              ReplayLimitMs(frames)))
        << "the replay never reached the wave";
    ASSERT_TRUE(replay.key("Escape"));
    ASSERT_EQ(replay.waitExit(END_LIMIT_MS), 0) << "signal " << replay.endSignal();
  }
  const std::string escaped = RunSummary(ReadWholeFile(dir.file("escaped.out")), "replayed");
  ASSERT_FALSE(escaped.empty()) << ReadWholeFile(dir.file("escaped.out"));
  EXPECT_LT(Frames(escaped), frames);
  EXPECT_EQ(ReadWholeFile(dir.file("highscore.bin")), table);
}

TEST(ReplayEndToEnd, ARecordingEndedByACloseRequestOrSigtermIsWholeAndReplays) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  for (const bool sigterm : {false, true}) {
    SCOPED_TRACE(sigterm ? "SIGTERM" : "a close request");
    TempDir dir;
    const std::string recording = dir.file("game.rec");
    {
      GameProcess game(x.display(), dir.path(), {}, {"-w", "--seed", "5", "--record", recording},
                       dir.file("record.out"));
      ASSERT_TRUE(game.waitForWindow(15000));
      ASSERT_TRUE(WaitForScreen(game, dir.file("title.png"), ShowsTitle, TITLE_COMES_BACK_MS))
          << "the title never showed";
      if (sigterm) {
        game.signal(SIGTERM);
      } else {
        ASSERT_TRUE(game.requestClose());
      }
      ASSERT_EQ(game.waitExit(END_LIMIT_MS), 0) << "signal " << game.endSignal();
    }
    const std::string recorded = RunSummary(ReadWholeFile(dir.file("record.out")), "recorded");
    ASSERT_FALSE(recorded.empty()) << ReadWholeFile(dir.file("record.out"));
    EXPECT_FALSE(std::filesystem::exists(recording + ".part"));
    Recording whole;
    std::string error;
    ASSERT_TRUE(ReadRecordingFile(recording, whole, error)) << error;
    EXPECT_TRUE(whole.finished);
    EXPECT_EQ(whole.frames.size(), static_cast<std::size_t>(Frames(recorded)));

    // A short recording: its replay may be over before its window is looked for.
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                       dir.file("replay.out"));
    ASSERT_EQ(replay.waitExit(ReplayLimitMs(Frames(recorded))), 0)
        << "signal " << replay.endSignal();
    EXPECT_EQ(RunSummary(ReadWholeFile(dir.file("replay.out")), "replayed"), recorded);
  }
}

TEST(ReplayEndToEnd, ARecordingCutOffByACrashReplaysAsFarAsItGoes) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string part = dir.file("game.rec.part");
  {
    GameProcess game(x.display(), dir.path(), {}, {"-w", "--seed", "3", "--record",
                                                    dir.file("game.rec")});
    ASSERT_TRUE(game.waitForWindow(15000));
    ASSERT_NO_FATAL_FAILURE(StartWave(game, dir));
    // Three chunks from the wave's start on the disk, two of them at least of the wave, then the
    // program dies at once. A loaded machine may show the frames at a tenth of their pace.
    const int inWave = FramesOnDisk(part) + 3 * TRecordingWriter::FRAMES_PER_CHUNK;
    ASSERT_TRUE(game.keyDown("space"));
    ASSERT_TRUE(WaitFor(60000, [&] { return FramesOnDisk(part) >= inWave; }))
        << "the recording was not written as the game went";
    game.kill();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("game.rec")));
  const int frames = FramesOnDisk(part);
  ASSERT_GE(frames, 2 * TRecordingWriter::FRAMES_PER_CHUNK);

  GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", part},
                     dir.file("replay.out"), {}, dir.file("replay.err"));
  ASSERT_TRUE(replay.waitForWindow(15000));
  EXPECT_TRUE(WaitForScreen(replay, dir.file("replayed-wave.png"), ShowsHud, ReplayLimitMs(frames)))
      << "the replay never reached the wave";
  ASSERT_EQ(replay.waitExit(ReplayLimitMs(frames)), 0) << "signal " << replay.endSignal();
  EXPECT_EQ(ReadWholeFile(dir.file("replay.err")),
            "starwrack: " + part + ": the recording was cut off; replaying its " +
                std::to_string(frames) + " frames\n");
  const std::string replayed = RunSummary(ReadWholeFile(dir.file("replay.out")), "replayed");
  ASSERT_FALSE(replayed.empty()) << ReadWholeFile(dir.file("replay.out"));
  EXPECT_EQ(Frames(replayed), frames);
}

TEST(ReplayEndToEnd, ARecordingWhoseFinalSaveFailsEndsWithAFailure) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("game.rec");
  GameProcess game(x.display(), dir.path(), {}, {"-w", "--record", recording},
                   dir.file("record.out"), {}, dir.file("record.err"));
  ASSERT_TRUE(game.waitForWindow(15000));
  ASSERT_TRUE(WaitForScreen(game, dir.file("title.png"), ShowsTitle, TITLE_COMES_BACK_MS))
      << "the title never showed";
  // A folder that is not empty took the recording's name meanwhile: the finished recording
  // cannot be renamed onto it.
  std::filesystem::create_directory(recording);
  WriteWholeFile(recording + "/taken", "");
  ASSERT_TRUE(game.requestClose());
  EXPECT_EQ(game.waitExit(END_LIMIT_MS), 1) << "signal " << game.endSignal();
  const std::string errors = ReadWholeFile(dir.file("record.err"));
  EXPECT_NE(errors.find(recording + ".part"), std::string::npos) << errors;
  // What was recorded is kept whole under the temporary name.
  Recording kept;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(recording + ".part", kept, error)) << error;
  EXPECT_TRUE(kept.finished);
}

// A pad plugged in on the title, its Start to begin (the title gives way to the credits after
// 425 frames) and to skip the intro, A and the right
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
    if (frame == 380 || frame == 450) events.push_back({K::PadPress, 0, start});
    if (frame == 381 || frame == 451) events.push_back({K::PadRelease, 0, start});
    if (frame == 470) {
      events.push_back({K::PadPress, 0, fire});
      events.push_back({K::PadPress, 0, thrust});
      events.push_back({K::JoyAxes, 0, 0, 0.7f, -0.7f});
    }
    if (frame == 630) events.push_back({K::JoyAxes, 0, 0, -0.7f, 0.7f});
    if (frame == 770) events.push_back({K::Joystick, 0, 0});
    writer.addFrame(frame * 1000LL / 85, events);
  }
  ASSERT_TRUE(writer.finish());
}

TEST(ReplayEndToEnd, APadsGameComesBackThroughTheGame) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("pad.rec");
  constexpr int FRAMES = 830;  // and the start
  WritePadGame(recording, FRAMES);

  GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                     dir.file("replay.out"));
  ASSERT_TRUE(replay.waitForWindow(15000));
  // The legend under the title: "Press START for" and the joystick's picture where "No
  // Joystick" stood alone, from the pad's arrival to its Start, four and a half seconds of the
  // recording later: however slowly the screen is read, the replay is slower still.
  const std::string shot = dir.file("title.png");
  EXPECT_TRUE(WaitForScreen(
      replay, shot,
      [](const std::string& png) {
        // The picture's red knob and grey stick; "No Joystick" is blue, a star a few pixels.
        return CountPixels(png, 425, 505, 55, 53, [](int r, int, int) { return r > 100; }) > 80;
      },
      ReplayLimitMs(FRAMES)))
      << "the title offers the pad";
  ASSERT_EQ(replay.waitExit(ReplayLimitMs(FRAMES)), 0) << "signal " << replay.endSignal();
  const std::string summary = RunSummary(ReadWholeFile(dir.file("replay.out")), "replayed");
  ASSERT_FALSE(summary.empty()) << ReadWholeFile(dir.file("replay.out"));
  // Started by the pad and shot with its A: the game scored.
  static const std::regex scored("^831 frames, score [1-9][0-9]*, .*");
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
