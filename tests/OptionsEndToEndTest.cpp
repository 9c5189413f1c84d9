// The options screen on the real binary under Xvfb, driven with xdotool's keys: opened from
// the title with O, the music turned down and heard so (SDL's disk audio captures the mix), fire
// bound to another key, a swap, a volume key refused, a damaged settings line reported; after a
// restart the choices are kept, fire is the key chosen, and the game's recording holds the
// controls rather than the keys, so a viewer with the default keys replays it to the same line.
// A pad opens the screen with Y as well: a recorded pad's presses come back through the binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "replay/Recording.h"
#include "support/EndToEnd.h"
#include "support/RawAudio.h"
#include "support/ScratchFolder.h"

namespace {

// The options' entries are lettered in a pale blue that no other screen has: red and green
// alike and well lit, blue full. The chosen entry is white, the title's blue has no green.
bool ShowsOptions(const std::string& png) {
  return CountPixels(png, 90, 80, 220, 430, [](int r, int g, int b) {
           return r > 50 && g > 50 && b > 200 && std::abs(r - g) < 30 && r < 200;
         }) > 1500;
}

// The chosen entry lit yellow: it waits for a key or a button.
bool WaitsForAKey(const std::string& png) {
  return CountPixels(png, 90, 80, 600, 430,
                     [](int r, int g, int b) { return r > 200 && g > 200 && b < 80; }) > 100;
}

// A line of the screen's magenta under the entries: what a choice came to.
bool SaysSomething(const std::string& png) {
  return CountPixels(png, 100, 515, 600, 40,
                     [](int r, int g, int b) { return r > 150 && g < 80 && b > 150; }) > 100;
}

// Chooses the entry `down` entries below (above, when negative) the chosen one, and acts on it
// once the screen has taken the moves; then, once it waits, presses `key`.
void Bind(GameProcess& game, const TempDir& dir, int down, const std::string& key) {
  for (int i = 0; i < std::abs(down); ++i) ASSERT_TRUE(game.key(down > 0 ? "Down" : "Up"));
  ASSERT_TRUE(game.key("Return"));
  ASSERT_TRUE(WaitForScreen(game, dir.file("waits.png"), WaitsForAKey, 20000))
      << "the entry does not wait for a key";
  ASSERT_TRUE(game.key(key));
  ASSERT_TRUE(WaitForScreen(
      game, dir.file("bound.png"), [](const std::string& s) { return !WaitsForAKey(s); }, 20000))
      << "the key was not taken";
}

// The settings file's text holds every line of `lines`.
bool SettingsHold(const std::string& file, const std::vector<std::string>& lines) {
  const std::string text = ReadWholeFile(file);
  return std::all_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return text.find(line + "\n") != std::string::npos; });
}

// Below this peak the mix is silence (the music at -16 dB peaks in the thousands).
constexpr int SILENT = 30;

// The loudest sample of [from, to) of the capture.
int Peak(const std::string& capture, std::size_t from, std::size_t to) {
  const std::vector<std::int16_t> samples = ReadRawAudio(capture);
  int peak = 0;
  for (std::size_t i = from; i < to && i < samples.size(); ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  }
  return peak;
}

// A second of the mix from the moment it holds `after` samples and one more second.
int PeakOfTheNextSecond(const std::string& capture, std::size_t after) {
  if (!WaitFor(MIX_LIMIT_MS, [&] { return SamplesSoFar(capture) >= after + 2 * SECOND; })) {
    return -1;
  }
  return Peak(capture, after + SECOND, after + 2 * SECOND);
}

long Presses(const Recording& recording, int key) {
  return std::count(recording.events.begin(), recording.events.end(),
                    RecordedEvent{RecordedEvent::Kind::KeyPress, key});
}

// The score's lettering in the HUD: which of its pixels are lit.
std::string ScoreLetters(const std::string& shot) {
  return PixelMask(shot, 575, 30, 225, 40, HudRed);
}

// The lines the game itself wrote to standard error.
std::string GameLines(const std::string& err) {
  std::string lines;
  std::size_t at = 0;
  while (at < err.size()) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    if (err.compare(at, 10, "starwrack:") == 0) lines += err.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return lines;
}

bool Keys(GameProcess& game, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!game.key(name)) return false;
  }
  return true;
}

TEST(OptionsEndToEnd, KeysChosenOnTheOptionsAreHeardKeptPlayedAndRecordedAsTheControls) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string config = dir.file("config");
  const std::string settings = config + "/starwrack/settings";
  std::filesystem::create_directories(config + "/starwrack");
  // A file as today's game writes it, with one damaged line.
  std::ofstream(settings) << "fullscreen = no\nmusic_volume = 7\nkey_thrust = Escape\n";
  const std::string capture = dir.file("mix.raw");
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config, "SDL_AUDIODRIVER=disk",
                                        "SDL_DISKAUDIOFILE=" + capture};
  {
    GameProcess game(x.display(), dir.path(), env, {"-w", "--seed", "3"}, {},
                     {}, dir.file("first.err"));
    ASSERT_TRUE(game.waitForWindow(15000));
    ASSERT_TRUE(PressOnTheTitle(game, "o", dir.file("options.png"), ShowsOptions))
        << "O did not open the options; " << DescribeScreen(dir.file("options.png"));
    // The title's music is heard, then the music is turned down to nothing, step by step, and
    // the mix falls silent.
    const std::size_t before = SamplesSoFar(capture);
    EXPECT_GT(PeakOfTheNextSecond(capture, before), 1000) << "no music on the options";
    ASSERT_TRUE(Keys(game, std::vector<std::string>(7, "Left")));
    ASSERT_TRUE(WaitFor(20000, [&] { return SettingsHold(settings, {"music_volume = 0"}); }))
        << ReadWholeFile(settings);
    const int after = PeakOfTheNextSecond(capture, SamplesSoFar(capture));
    EXPECT_TRUE(after >= 0 && after < SILENT) << "the music plays on: peak " << after;

    // Fire on X (the eighth entry down), then F5 refused for pause, then turn left
    // given turn right's key: the two swap.
    ASSERT_NO_FATAL_FAILURE(Bind(game, dir, 8, "x"));
    ASSERT_NO_FATAL_FAILURE(Bind(game, dir, 1, "F5"));
    EXPECT_TRUE(WaitForScreen(game, dir.file("refused.png"), SaysSomething, 20000))
        << "no word of the refusal";
    ASSERT_NO_FATAL_FAILURE(Bind(game, dir, -5, "Right"));
    ASSERT_TRUE(WaitFor(20000, [&] {
      return SettingsHold(settings, {"key_fire = X", "key_pause = P", "key_turn_left = Right",
                                     "key_turn_right = Left", "key_thrust = Up"});
    })) << ReadWholeFile(settings);
    // Escape goes back to the title, and from there ends the game.
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_TRUE(WaitForScreen(game, dir.file("back.png"), ShowsTitle, 20000));
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_EQ(game.waitExit(END_LIMIT_MS), 0);
  }
  // The damaged line said so in one line, and kept the default (SDL's disk driver says its
  // own lines beside it).
  const std::string said = GameLines(ReadWholeFile(dir.file("first.err")));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("line 3: key_thrust: Escape is kept for leaving; using Up"),
            std::string::npos)
      << said;

  // Started again, recording: the choices are kept, the music stays silent, and X fires.
  const std::string recording = dir.file("game.rec");
  std::filesystem::remove(capture);
  {
    GameProcess game(x.display(), dir.path(), env, {"-w", "--seed", "3", "--record", recording},
                     dir.file("record.out"), {}, dir.file("second.err"));
    ASSERT_TRUE(game.waitForWindow(15000));
    // Listened to on the options, where the title waits: the title then starts its time anew,
    // and a game is started well before it gives way to the credits.
    ASSERT_TRUE(PressOnTheTitle(game, "o", dir.file("options2.png"), ShowsOptions))
        << "O did not open the options; " << DescribeScreen(dir.file("options2.png"));
    const int kept = PeakOfTheNextSecond(capture, SamplesSoFar(capture));
    EXPECT_TRUE(kept >= 0 && kept < SILENT) << "the music's volume was not kept: peak " << kept;
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_NO_FATAL_FAILURE(StartWave(game, dir));
    const std::string scoreBefore = ScoreLetters(dir.file("wave.png"));
    ASSERT_TRUE(game.keyDown("x"));
    ASSERT_TRUE(game.keyDown("Left"));
    EXPECT_TRUE(WaitForScreen(
        game, dir.file("scored.png"),
        [&](const std::string& s) { return ShowsHud(s) && ScoreLetters(s) != scoreBefore; },
        60000))
        << "X did not fire";
    ASSERT_TRUE(game.keyUp("Left"));
    ASSERT_TRUE(game.keyUp("x"));
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_EQ(game.waitExit(END_LIMIT_MS), 0);
  }
  EXPECT_EQ(GameLines(ReadWholeFile(dir.file("second.err"))), "");
  const std::string recorded = RunSummary(ReadWholeFile(dir.file("record.out")), "recorded");
  ASSERT_FALSE(recorded.empty()) << ReadWholeFile(dir.file("record.out"));
  EXPECT_TRUE(std::regex_match(recorded, std::regex("[0-9]+ frames, score [1-9][0-9]*, .*")))
      << recorded;
  // The recording holds the controls: X reached the game as Space (fire), Left as Right (turn
  // left was given turn right's key).
  Recording played;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(recording, played, error)) << error;
  EXPECT_EQ(Presses(played, 'X'), 0);
  EXPECT_GE(Presses(played, KEY_SPACE), 3);  // start, skip the intro, fire
  EXPECT_EQ(Presses(played, KEY_LEFT), 0);
  EXPECT_GE(Presses(played, KEY_RIGHT), 1);

  // A viewer with the default keys (no settings at all) replays it to the same line.
  const std::string viewer = dir.file("viewer");
  {
    GameProcess replay(x.display(), dir.path(), {"XDG_CONFIG_HOME=" + viewer},
                       {"-w", "--replay", recording}, dir.file("replay.out"));
    ASSERT_TRUE(replay.waitForWindow(15000));
    ASSERT_EQ(replay.waitExit(ReplayLimitMs(recording)), 0);
  }
  EXPECT_EQ(RunSummary(ReadWholeFile(dir.file("replay.out")), "replayed"), recorded);
  EXPECT_FALSE(std::filesystem::exists(viewer + "/starwrack/settings"));
}

// A pad plugged in on the title and its Y pressed, then B: as the pad's events come back from
// a recording, the options open and close again, and a replay's options leave the viewer's
// settings alone (its A on the music's entry turned the music up, in the replay only).
TEST(OptionsEndToEnd, APadsYOpensTheOptionsAndBClosesThem) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("pad.rec");
  constexpr int FRAMES = 900;
  {
    using K = RecordedEvent::Kind;
    Recording header;
    header.gameVersion = GameVersion();
    header.seed = 5;
    TRecordingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(recording, header, error)) << error;
    writer.addStart(0, {});
    for (int frame = 0; frame < FRAMES; ++frame) {
      std::vector<RecordedEvent> events;
      const auto press = [&](PadButton b) { events.push_back({K::PadPress, 0, int(b)}); };
      const auto release = [&](PadButton b) { events.push_back({K::PadRelease, 0, int(b)}); };
      if (frame == 1) events.push_back({K::Joystick, 0, 2});
      if (frame == 100) press(PadButton::North);
      if (frame == 101) release(PadButton::North);
      if (frame == 200) press(PadButton::South);
      if (frame == 201) release(PadButton::South);
      if (frame == 700) press(PadButton::East);
      if (frame == 701) release(PadButton::East);
      writer.addFrame(frame * 1000LL / 85, events);
    }
    ASSERT_TRUE(writer.finish());
  }
  const std::string viewer = dir.file("viewer");
  GameProcess replay(x.display(), dir.path(), {"XDG_CONFIG_HOME=" + viewer},
                     {"-w", "--replay", recording}, dir.file("replay.out"));
  ASSERT_TRUE(replay.waitForWindow(15000));
  EXPECT_TRUE(WaitForScreen(replay, dir.file("options.png"), ShowsOptions, 60000))
      << "Y did not open the options";
  // After B the title again, with its full time before the credits.
  EXPECT_TRUE(WaitForScreen(replay, dir.file("title.png"), ShowsTitle, 60000))
      << "B did not close the options";
  ASSERT_EQ(replay.waitExit(ReplayLimitMs(recording)), 0);
  EXPECT_FALSE(std::filesystem::exists(viewer + "/starwrack/settings"));
}

}  // namespace
