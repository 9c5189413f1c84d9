// The real binary records a game played with keys under Xvfb (the title, the wave's intro, the
// wave, a comet shot) and ended with Escape, then plays the recording back by itself to the same
// frame count, score and state, leaving the table file as it was; P holds a replay and Escape
// ends it early. A recording ended by a close request or SIGTERM is whole, one cut off by a
// crash replays as far as it goes, and one whose final save fails ends the program with a
// failure. Without a display nothing is recorded, and a damaged recording is refused before any
// window opens. A pad's game, as one plugged in on the title plays it, comes back through the
// real binary: the title offers the pad, and its buttons play. A second copy recording to the
// same name is refused, and so is anything but a regular file where the recording is written
// as the game goes; a closing line that cannot be written ends the program with a failure. A
// frame that came long after the one before in the recorded run is waited for with the viewer
// answered all along, and a hold holds that wait.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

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
    ASSERT_EQ(replay.waitExit(ReplayLimitMs(recording)), 0) << "signal " << replay.endSignal();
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
    ASSERT_TRUE(WaitForScreen(replay, dir.file("held.png"), ShowsPaused, 20000))
        << "the replay was not held";
    EXPECT_EQ(replay.waitExit(frames * 1000 / 85 + 2000), GameProcess::STILL_RUNNING)
        << "the held replay ended, signal " << replay.endSignal();
    ASSERT_TRUE(replay.key("p"));
    ASSERT_EQ(replay.waitExit(ReplayLimitMs(recording)), 0) << "signal " << replay.endSignal();
  }
  EXPECT_EQ(RunSummary(ReadWholeFile(dir.file("held.out")), "replayed"), recorded);

  // Escape in the wave ends the replay there.
  {
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                       dir.file("escaped.out"));
    ASSERT_TRUE(replay.waitForWindow(15000));
    ASSERT_TRUE(WaitForScreen(replay, dir.file("replayed-wave.png"), ShowsHud,
                              ReplayLimitMs(recording)))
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
    ASSERT_EQ(replay.waitExit(ReplayLimitMs(recording)), 0)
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
  EXPECT_TRUE(WaitForScreen(replay, dir.file("replayed-wave.png"), ShowsHud, ReplayLimitMs(part)))
      << "the replay never reached the wave";
  ASSERT_EQ(replay.waitExit(ReplayLimitMs(part)), 0) << "signal " << replay.endSignal();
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
      ReplayLimitMs(recording)))
      << "the title offers the pad";
  ASSERT_EQ(replay.waitExit(ReplayLimitMs(recording)), 0) << "signal " << replay.endSignal();
  const std::string summary = RunSummary(ReadWholeFile(dir.file("replay.out")), "replayed");
  ASSERT_FALSE(summary.empty()) << ReadWholeFile(dir.file("replay.out"));
  // Started by the pad and shot with its A: the game scored.
  static const std::regex scored("^831 frames, score [1-9][0-9]*, .*");
  EXPECT_TRUE(std::regex_match(summary, scored)) << summary;
}

// The title, with nothing pressed, in a recording of a game that stood still for `gapMs` after
// its second frame (stopped with SIGSTOP, or stalled) and then ran `after` frames more at 85 a
// second, written as the recorder writes one.
void WriteStoppedGame(const std::string& path, int gapMs, int after) {
  Recording header;
  header.gameVersion = GameVersion();
  header.seed = 7;
  TRecordingWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(path, header, error)) << error;
  writer.addStart(0, {});
  writer.addFrame(0, {});
  writer.addFrame(12, {});
  for (int frame = 0; frame < after; ++frame) writer.addFrame(12 + gapMs + frame * 12, {});
  ASSERT_TRUE(writer.finish());
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits until the replay shows the title standing still: two screenshots in a row alike. On
// every screen of the game the stars move; only a replay waiting out a long recorded frame (or a
// window nobody draws) shows one frame for longer.
bool TitleStandsStill(GameProcess& game, const TempDir& dir) {
  const std::string first = dir.file("still-first.png"), second = dir.file("still-second.png");
  return WaitFor(20000, [&] {
    return game.screenshot(first) && game.screenshot(second) && ShowsTitle(first) &&
           ReadWholeFile(first) == ReadWholeFile(second);
  });
}

TEST(ReplayEndToEnd, ALongRecordedFrameIsWaitedForWithTheViewerAnsweredAndAHoldHoldsIt) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  // Ten minutes without a frame: a replay that ends within seconds heard the viewer during
  // the wait.
  const std::string stopped = dir.file("stopped.rec");
  ASSERT_NO_FATAL_FAILURE(WriteStoppedGame(stopped, 10 * 60 * 1000, 20));
  {
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", stopped},
                       dir.file("escaped.out"));
    ASSERT_TRUE(replay.waitForWindow(15000));
    // The frame before the wait stays on the window, and P holds the replay meanwhile.
    ASSERT_TRUE(TitleStandsStill(replay, dir)) << "the replay never waited on the title";
    ASSERT_TRUE(replay.key("p"));
    ASSERT_TRUE(WaitForScreen(replay, dir.file("held.png"), ShowsPaused, 10000))
        << "P was not heard during the wait";
    ASSERT_TRUE(replay.key("p"));
    EXPECT_TRUE(WaitForScreen(
        replay, dir.file("going-on.png"),
        [](const std::string& shot) { return ShowsTitle(shot) && !ShowsPaused(shot); }, 10000))
        << "the replay was not let go";
    ASSERT_TRUE(replay.key("Escape"));
    ASSERT_EQ(replay.waitExit(END_LIMIT_MS), 0) << "signal " << replay.endSignal();
  }
  // Ended in the wait: after the two frames before it and the one that waited.
  EXPECT_EQ(Frames(RunSummary(ReadWholeFile(dir.file("escaped.out")), "replayed")), 3)
      << ReadWholeFile(dir.file("escaped.out"));
  {
    GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", stopped});
    ASSERT_TRUE(replay.waitForWindow(15000));
    ASSERT_TRUE(TitleStandsStill(replay, dir)) << "the replay never waited on the title";
    ASSERT_TRUE(replay.requestClose());
    EXPECT_EQ(replay.waitExit(END_LIMIT_MS), 0) << "signal " << replay.endSignal();
  }

  // Held during a wait of six seconds for longer than that: once let go, the replay waits out
  // what was left of it when the hold began.
  constexpr int GAP_MS = 6000;
  const std::string stalled = dir.file("stalled.rec");
  ASSERT_NO_FATAL_FAILURE(WriteStoppedGame(stalled, GAP_MS, 20));
  // What of the wait can have passed before the hold is bounded from both ends by what the test
  // sees, whatever the machine's speed: the wait begins after the replay starts, and the hold
  // has begun once the held picture shows.
  const std::int64_t started = NowMs();
  GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", stalled},
                     dir.file("held.out"));
  ASSERT_TRUE(replay.waitForWindow(15000));
  ASSERT_TRUE(TitleStandsStill(replay, dir)) << "the replay never waited on the title";
  ASSERT_TRUE(replay.key("p"));
  ASSERT_TRUE(WaitForScreen(replay, dir.file("stalled-held.png"), ShowsPaused, 10000))
      << "the replay was not held";
  const std::int64_t held = NowMs();
  EXPECT_EQ(replay.waitExit(GAP_MS + 500), GameProcess::STILL_RUNNING)
      << "the held replay ended, signal " << replay.endSignal();
  const std::int64_t letGo = NowMs();
  ASSERT_TRUE(replay.key("p"));
  ASSERT_EQ(replay.waitExit(ReplayLimitMs(stalled)), 0) << "signal " << replay.endSignal();
  const std::int64_t waitedAfter = NowMs() - letGo;
  const std::int64_t waitedBefore = held - started;
  // A slice or two of the wait may be made up for by the frames after the hold.
  EXPECT_GE(waitedAfter, GAP_MS - waitedBefore - 100)
      << "the wait ran on while the replay was held (" << waitedBefore
      << " ms of it may have passed before the hold)";
  EXPECT_EQ(Frames(RunSummary(ReadWholeFile(dir.file("held.out")), "replayed")), 23)
      << ReadWholeFile(dir.file("held.out"));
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

// Two copies of the game recording to one name would leave neither recording whole: the second
// is refused in one line before its window opens, and the first records on. The part file a
// crashed copy left behind is no obstacle to the next.
TEST(ReplayEndToEnd, ASecondCopyRecordingToTheSameFileIsRefusedAndACrashedOnesPartIsNoObstacle) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("same");
  auto recordingWithSeed = [&](const std::string& seed, const std::string& name) {
    return std::make_unique<GameProcess>(
        x.display(), dir.path(), std::vector<std::string>{},
        std::vector<std::string>{"-w", "--seed", seed, "--record", "same"},
        dir.file(name + ".out"), std::string(), dir.file(name + ".err"));
  };
  // Records until the title shows, then ends as asked; what it said at the end.
  auto closeOnTheTitle = [&](GameProcess& game, const std::string& name) {
    EXPECT_TRUE(WaitForScreen(game, dir.file(name + ".png"), ShowsTitle, TITLE_COMES_BACK_MS))
        << "the title never showed";
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitExit(END_LIMIT_MS), 0) << "signal " << game.endSignal();
    return RunSummary(ReadWholeFile(dir.file(name + ".out")), "recorded");
  };
  auto seedRecorded = [&] {
    Recording whole;
    std::string error;
    EXPECT_TRUE(ReadRecordingFile(recording, whole, error)) << error;
    EXPECT_TRUE(whole.finished);
    return whole.seed;
  };
  {
    auto first = recordingWithSeed("1", "first");
    ASSERT_TRUE(first->waitForWindow(15000));
    auto second = recordingWithSeed("2", "second");
    EXPECT_EQ(second->waitExit(15000), 2) << "signal " << second->endSignal();
    EXPECT_EQ(ReadWholeFile(dir.file("second.err")),
              "starwrack: 'same.part' is in use: another copy of the game is recording into it\n");
    EXPECT_EQ(ReadWholeFile(dir.file("second.out")), "");
    EXPECT_FALSE(closeOnTheTitle(*first, "first").empty()) << ReadWholeFile(dir.file("first.out"));
  }
  EXPECT_EQ(seedRecorded(), 1);
  {
    auto crashed = recordingWithSeed("3", "crashed");
    ASSERT_TRUE(crashed->waitForWindow(15000));
    crashed->kill();
  }
  ASSERT_TRUE(std::filesystem::exists(recording + ".part"));
  {
    auto next = recordingWithSeed("4", "next");
    ASSERT_TRUE(next->waitForWindow(15000));
    EXPECT_FALSE(closeOnTheTitle(*next, "next").empty()) << ReadWholeFile(dir.file("next.err"));
  }
  EXPECT_EQ(seedRecorded(), 4);
  EXPECT_FALSE(std::filesystem::exists(recording + ".part"));
}

// What stands where the recording is written as the game goes (FILE.part) is checked as what
// stands at FILE is: nothing but a regular file is written into, never through a link, and the
// refusal comes at once, before any window opens. A FIFO there used to keep the game waiting
// for a reader before it opened anything; a link had its target written over.
TEST(ReplayEndToEnd, WhatStandsAtThePartFileIsRefusedAtOnceUnlessARegularFile) {
  TempDir dir;
  for (const BlockedPart& c : MakeBlockedParts(dir)) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunWithoutDisplay(dir.path(), "--record " + c.name), 2);
    const std::string errors = ReadWholeFile(dir.file("err"));
    EXPECT_EQ(errors.rfind("starwrack: '" + c.name + ".part' " + c.refusal + ": ", 0), 0u)
        << errors;
    EXPECT_EQ(ReadWholeFile(dir.file("out")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.name)));
  }
  ExpectBlockedPartsUntouched(dir);
  // Nothing was made: no table, no settings.
  EXPECT_FALSE(std::filesystem::exists(dir.file("highscore.bin")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("config")));
}

// A closing line that cannot be written has not told what was recorded or replayed: the
// program says so in one line and ends with 1, as help or a version that cannot be written
// does. The recording itself is whole.
TEST(ReplayEndToEnd, AClosingLineThatCannotBeWrittenEndsWithExitCodeOne) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("game.rec");
  {
    GameProcess game(x.display(), dir.path(), {}, {"-w", "--record", recording}, "/dev/full", {},
                     dir.file("record.err"));
    ASSERT_TRUE(game.waitForWindow(15000));
    ASSERT_TRUE(WaitForScreen(game, dir.file("title.png"), ShowsTitle, TITLE_COMES_BACK_MS))
        << "the title never showed";
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitExit(END_LIMIT_MS), 1) << "signal " << game.endSignal();
  }
  EXPECT_EQ(ReadWholeFile(dir.file("record.err")),
            "starwrack: write error: No space left on device\n");
  Recording whole;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(recording, whole, error)) << error;
  EXPECT_TRUE(whole.finished);

  // A short replay, over by itself.
  const std::string shortOne = dir.file("short.rec");
  WritePadGame(shortOne, 20);
  GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", shortOne}, "/dev/full", {},
                     dir.file("replay.err"));
  EXPECT_EQ(replay.waitExit(ReplayLimitMs(shortOne)), 1) << "signal " << replay.endSignal();
  EXPECT_EQ(ReadWholeFile(dir.file("replay.err")),
            "starwrack: write error: No space left on device\n");
}

}  // namespace
