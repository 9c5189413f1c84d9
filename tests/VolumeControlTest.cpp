// The volume keys on a game run: the steps, sound off, what the sound engine is told, the
// settings file after each change, and how long the indicator shows; then what the indicator
// and the paused wave look like, read back from the GL backend.
#include "controls/VolumeControl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "controls/PauseControl.h"
#include "fsm/StateIds.h"
#include "harness/GameRun.h"
#include "harness/InputScript.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"
#include "support/RecordingSoundEngine.h"

namespace {

TEST(VolumeControlTest, EachStepIsTwoDecibelsBelowTheNextAndZeroIsSilent) {
  EXPECT_FLOAT_EQ(TVolumeControl::Loudness(10), 1.0f);
  EXPECT_EQ(TVolumeControl::Loudness(0), 0.0f);
  EXPECT_EQ(TVolumeControl::Loudness(-1), 0.0f);
  EXPECT_FLOAT_EQ(TVolumeControl::Loudness(11), 1.0f);
  for (int step = 1; step < 10; ++step) {
    const double db = 20 * std::log10(TVolumeControl::Loudness(step) /
                                      TVolumeControl::Loudness(step + 1));
    EXPECT_NEAR(db, -2.0, 1e-4) << step;
  }
}

class VolumeRun : public ::testing::Test {
 protected:
  void start(PlayerSettings remembered, GraphicsBackend backend = GraphicsBackend::Null) {
    GameRunOptions options;
    auto engine = std::make_unique<RecordingSoundEngine>();
    sounds = engine.get();
    options.soundEngine = std::move(engine);
    options.settings = remembered;
    options.settingsFile = _dir.file("config/starwrack/settings");
    options.backend = backend;
    run = std::make_unique<TGameRun>(std::move(options));
  }
  void TearDown() override { run.reset(); }
  /// Taps the keys, one a frame.
  void tap(const std::vector<int>& keys) {
    for (const int key : keys) {
      Input().pressKey(key);
      run->step();
      Input().releaseKey(key);
    }
  }
  std::string file() const { return ReadWholeFile(_dir.file("config/starwrack/settings")); }
  /// Frames enough for a change to hold until it is written.
  void settle() {
    const int frames =
        static_cast<int>(TVolumeControl::SAVE_SETTLE_MS / TGameRun::FRAME_MS) + 2;
    for (int i = 0; i < frames; ++i) run->step();
  }

  TempDir _dir;
  std::unique_ptr<TGameRun> run;
  RecordingSoundEngine* sounds = nullptr;
};

// The keys act at once; the file is written once the keys pressed in a row have held.
TEST_F(VolumeRun, KeysChangeTheVolumesAtOnceAndEveryChangeIsRemembered) {
  PlayerSettings remembered;
  remembered.musicVolume = 4;
  start(remembered);
  // The remembered volumes hold from the start; nothing is written until something changes.
  EXPECT_FLOAT_EQ(sounds->musicVolume, TVolumeControl::Loudness(4));
  EXPECT_FLOAT_EQ(sounds->effectsVolume, TVolumeControl::Loudness(7));
  EXPECT_EQ(file(), "");

  constexpr int F5 = TVolumeControl::KEY_MUSIC_DOWN, F6 = TVolumeControl::KEY_MUSIC_UP;
  constexpr int F7 = TVolumeControl::KEY_EFFECTS_DOWN, F8 = TVolumeControl::KEY_EFFECTS_UP;
  constexpr int F9 = TVolumeControl::KEY_MUTE;
  struct Case {
    std::vector<int> keys;
    int music, effects;
    bool muted;
  };
  const Case cases[] = {
      {{F6}, 5, 7, false},
      {{F6, F6, F6, F6, F6, F6, F6}, 10, 7, false},  // no louder than the loudest
      {{F7, F7}, 10, 5, false},
      {{F9}, 10, 5, true},
      {{F9}, 10, 5, false},
      {{F9, F8}, 10, 6, false},  // a volume key brings the sound back
      {std::vector<int>(12, F5), 0, 6, false},
      {{F8, F8, F8, F8, F8}, 0, 10, false},
  };
  std::string written = file();
  for (const Case& c : cases) {
    tap(c.keys);
    EXPECT_EQ(file(), written);  // not on the game's frames while keys are pressed
    const PlayerSettings& now = volumeControl->settings();
    EXPECT_EQ(now.musicVolume, c.music);
    EXPECT_EQ(now.effectsVolume, c.effects);
    EXPECT_EQ(now.muted, c.muted);
    const float on = c.muted ? 0.0f : 1.0f;
    EXPECT_FLOAT_EQ(sounds->musicVolume, on * TVolumeControl::Loudness(c.music));
    EXPECT_FLOAT_EQ(sounds->effectsVolume, on * TVolumeControl::Loudness(c.effects));
    settle();
    written = file();
    EXPECT_EQ(written, FormatPlayerSettings(now));
  }
}

TEST_F(VolumeRun, ASwitchBetweenFullScreenAndAWindowIsRemembered) {
  PlayerSettings remembered;
  remembered.musicVolume = 2;
  start(remembered);  // a run opens in a window
  ASSERT_FALSE(GraphicsFullScreen());
  run->step();
  EXPECT_EQ(file(), "");  // the display as it opened is no change
  ToggleFullScreen();     // as Alt+Enter does
  ASSERT_TRUE(GraphicsFullScreen());
  settle();
  remembered.fullScreen = true;
  EXPECT_EQ(file(), FormatPlayerSettings(remembered));
  ToggleFullScreen();
  settle();
  remembered.fullScreen = false;
  EXPECT_EQ(file(), FormatPlayerSettings(remembered));
}

TEST_F(VolumeRun, TheWindowsSizeIsWrittenOnceItHoldsAndAtTheEnd) {
  start(PlayerSettings{});
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  // An edge dragged: a new size every frame, none written while the drag goes on.
  for (int width = 700; width <= 760; width += 10) {
    SDL_SetWindowSize(window, width, 500);
    run->step();
    EXPECT_EQ(file(), "") << width;
  }
  const int settle =
      static_cast<int>(TVolumeControl::WINDOW_SETTLE_MS / TGameRun::FRAME_MS) + 2;
  for (int i = 0; i < settle; ++i) run->step();
  PlayerSettings expected;
  expected.windowWidth = 760;
  expected.windowHeight = 500;
  EXPECT_EQ(file(), FormatPlayerSettings(expected));
  // A size the game ends on before it has held is not lost.
  SDL_SetWindowSize(window, 640, 480);
  run->step();
  run.reset();
  expected.windowWidth = 640;
  expected.windowHeight = 480;
  EXPECT_EQ(file(), FormatPlayerSettings(expected));
}

TEST_F(VolumeRun, AChangeShowsForTwoSecondsOfRealTimeAlsoWhilePaused) {
  start({});
  EXPECT_FALSE(volumeControl->showing());
  tap({TVolumeControl::KEY_MUTE});
  const int frames = static_cast<int>(TVolumeControl::SHOW_MS / TGameRun::FRAME_MS);
  PauseClock();  // the game's time stands still; the indicator's does not
  // The tap's own frame has passed; the change shows until two seconds are up.
  for (int f = 2; f < frames; ++f) {
    run->step();
    ASSERT_TRUE(volumeControl->showing()) << f;
  }
  run->step();
  EXPECT_FALSE(volumeControl->showing());
  ResumeClock();
}

// Pixels of the frame for which test holds.
template <class Test>
int Count(int x, int y, int w, int h, Test test) {
  const std::vector<std::uint8_t> rgba = ReadPixels(x, y, w, h);
  int n = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) n += test(rgba[i], rgba[i + 1], rgba[i + 2]);
  return n;
}

// The indicator's first box of the effects row, filled white while it shows.
int IndicatorBox() {
  return Count(650, 575, 10, 10, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
}

// The banner's yellow lettering across the middle.
int BannerLetters() {
  return Count(200, 230, 400, 90, [](int r, int g, int b) { return r > 200 && g > 200 && b < 80; });
}

TEST_F(VolumeRun, TheIndicatorShowsOverAnyScreenAndNeverFreezesIntoAPausedWave) {
  start({}, GraphicsBackend::GL);
  TInputScript script;
  script.tap(90, KEY_SPACE).tap(200, KEY_SPACE);
  run->setInput(&script);
  run->runUntil(60);  // the title
  tap({TVolumeControl::KEY_EFFECTS_UP});
  EXPECT_EQ(IndicatorBox(), 100);
  run->runUntil(300);
  ASSERT_EQ(run->state(), STATE_PLAY_WAVE1);
  EXPECT_EQ(IndicatorBox(), 0);
  EXPECT_EQ(BannerLetters(), 0);

  // Paused while the indicator shows: the paused frame has the banner and, for as long as
  // the change shows, the indicator; then the wave's own frame under the banner, without it.
  tap({TVolumeControl::KEY_EFFECTS_DOWN, TPauseControl::KEY_P});
  ASSERT_TRUE(pauseControl->paused());
  EXPECT_EQ(IndicatorBox(), 100);
  EXPECT_GT(BannerLetters(), 500);
  run->runUntil(run->frame() + static_cast<int>(TVolumeControl::SHOW_MS / TGameRun::FRAME_MS) + 2);
  EXPECT_EQ(IndicatorBox(), 0);
  EXPECT_GT(BannerLetters(), 500);

  tap({TPauseControl::KEY_P});
  EXPECT_FALSE(pauseControl->paused());
  EXPECT_EQ(BannerLetters(), 0);
}

// What has not been written when the game ends is written then; a settings file that cannot be
// written is said once on stderr, however often it fails, and the game plays on.
TEST_F(VolumeRun, NothingIsLostAtTheEndAndAFailingSaveIsSaidOnceWhilePlayGoesOn) {
  start({});
  tap({TVolumeControl::KEY_MUSIC_UP});
  run.reset();
  PlayerSettings louder;
  louder.musicVolume = 8;
  EXPECT_EQ(file(), FormatPlayerSettings(louder));

  // A folder stands where the file would be replaced.
  std::filesystem::remove(_dir.file("config/starwrack/settings"));
  std::filesystem::create_directory(_dir.file("config/starwrack/settings"));
  start(louder);
  ::testing::internal::CaptureStderr();
  for (int round = 0; round < 3; ++round) {
    tap({TVolumeControl::KEY_EFFECTS_DOWN, TVolumeControl::KEY_MUTE});
    settle();
  }
  ToggleFullScreen();
  settle();
  const int frames = run->frame();
  run->runUntil(frames + 10);
  EXPECT_EQ(run->frame(), frames + 10);  // play goes on
  EXPECT_FALSE(run->ended());
  EXPECT_TRUE(volumeControl->settings().muted);
  run.reset();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("settings are not remembered"), std::string::npos) << said;
  EXPECT_NE(said.find(_dir.file("config/starwrack/settings")), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::is_directory(_dir.file("config/starwrack/settings")));
}

}  // namespace
