// The pages shown outside play, drawn with the real GL code under the offscreen driver after a
// real start-up, and read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Startup.h"
#include "controls/ControlBindings.h"
#include "controls/VolumeControl.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "render/StarField.h"
#include "screens/Credits.h"
#include "screens/GameOverScreen.h"
#include "screens/HighScore.h"
#include "screens/IntroScreen.h"
#include "screens/Joysticks.h"
#include "screens/OptionsScreen.h"
#include "screens/Wave1IntroScreen.h"
#include "screens/Wave2IntroScreen.h"
#include "screens/Wave3IntroScreen.h"
#include "support/ScratchFolder.h"
#include "support/TestStartup.h"

namespace {

class InfoScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TScratchFolder;  // start-up writes the table's file
    SetClock(&clock);
    StartUp(TestStartupOptions(99));
  }
  static void TearDownTestSuite() {
    ShutDown();
    SetClock(nullptr);
    delete folder;
  }
  void SetUp() override {
    ASSERT_TRUE(GraphicsOpen());
    // Without stars, every lit pixel belongs to the page.
    starList.clear();
    joystickPorts.clear();
    score = 0;
    ClearScreen();
  }
  void TearDown() override { joystickPorts.clear(); }

  // Pixels of the frame inside the rectangle (screen pixels, top-left at (x, y)) for which
  // `test` holds.
  static int CountPixels(int x, int y, int w, int h,
                         const std::function<bool(int, int, int)>& test) {
    const std::vector<std::uint8_t> p = ReadPixels(x, y, w, h);
    int n = 0;
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) n += test(p[i], p[i + 1], p[i + 2]) ? 1 : 0;
    return n;
  }
  static bool Lit(int r, int g, int b) { return r + g + b > 60; }
  // The title's blue and magenta; stars, dust and the legend are grey, white or pink.
  static bool TitleColour(int r, int g, int b) { return b > 100 && g < 60 && r + g + b > 100; }

  static void NextFrame(TInfoScreen& screen) {
    ClearScreen();
    screen.Update();
    clock.advance(1000.0 / 85.0);
  }

  // A key pressed on the options screen for a frame, then let go for one.
  static void Press(TOptionsScreen& options, int vk) {
    Input().pressKey(vk);
    NextFrame(options);
    Input().releaseKey(vk);
    NextFrame(options);
  }
  // Down the options screen's entries to `entry`.
  static void Choose(TOptionsScreen& options, TOptionsScreen::Entry entry) {
    for (int moves = 0; options.selected() != entry && moves < 20; ++moves) {
      Press(options, KEY_DOWN);
    }
    ASSERT_EQ(options.selected(), entry);
  }

  static inline VirtualClock clock{50000};
  static inline TScratchFolder* folder = nullptr;
};

TEST_F(InfoScreenTest, EveryPageLeavesTheDrawingStateAtItsDefaults) {
  struct Page {
    const char* name;
    std::function<std::unique_ptr<TInfoScreen>()> make;
  };
  const std::vector<Page> pages = {
      {"title", [] { return std::make_unique<TIntroScreen>(); }},
      {"title with a joystick",
       [] {
         joystickPorts = {1, 0};
         return std::make_unique<TIntroScreen>();
       }},
      {"wave 1 intro", [] { return std::make_unique<TWave1IntroScreen>(); }},
      {"wave 2 intro", [] { return std::make_unique<TWave2IntroScreen>(); }},
      {"wave 3 intro", [] { return std::make_unique<TWave3IntroScreen>(); }},
      {"game over", [] { return std::make_unique<TGameOverScreen>(); }},
      {"credits",
       [] {
         auto credits = std::make_unique<TCredits>();
         credits->Init();
         return credits;
       }},
      {"high score with a name being typed",
       [] {
         auto table = std::make_unique<THighScore>();
         table->LoadFile();
         score = 10;
         table->Init();
         Input().typeChar('Z');
         return table;
       }},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    std::unique_ptr<TInfoScreen> screen = page.make();
    starField->fill(100);
    for (int i = 0; i < 3; ++i) NextFrame(*screen);
    EXPECT_EQ(GetBlend(), MASKBLEND);
    EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(GetLineWidth(), 1.0f);
    EXPECT_FLOAT_EQ(GetRotation(), 0.0f);
    float sx = 0, sy = 0;
    GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 1.0f);
    EXPECT_FLOAT_EQ(sy, 1.0f);
    float ox = 0, oy = 0;
    GetOrigin(ox, oy);
    EXPECT_FLOAT_EQ(ox, 400.0f);
    EXPECT_FLOAT_EQ(oy, 300.0f);
    EXPECT_GT(CountPixels(0, 0, 800, 600, Lit), 500) << "the page draws something";
    starList.clear();
    joystickPorts.clear();
  }
  score = 0;
}

// In its first frame the title starts near (-170, -200), the blue copy three times its normal
// size, reaching far to the right. After 200 frames it has drifted to x = 180 and both copies
// are mirrored: they reach left from there, and nothing of the title lies right of it.
TEST_F(InfoScreenTest, TheTitleDriftsRightAndMirrors) {
  TIntroScreen title;
  NextFrame(title);
  const int firstRight = CountPixels(600, 20, 200, 120, TitleColour);
  const int firstLeftEdge = CountPixels(0, 20, 220, 120, TitleColour);
  for (int i = 1; i < 199; ++i) NextFrame(title);
  ClearScreen();
  title.Update();
  EXPECT_NEAR(title._scaleX, 180.0f, 0.01f);
  const int laterRight = CountPixels(600, 0, 200, 160, TitleColour);
  const int laterLeft = CountPixels(100, 0, 480, 160, TitleColour);

  EXPECT_GT(firstRight, 200);
  EXPECT_EQ(firstLeftEdge, 0);
  EXPECT_EQ(laterRight, 0);
  EXPECT_GT(laterLeft, 200);
}

TEST_F(InfoScreenTest, TheTitleShowsTheJoystickPictureOnlyWhenAJoystickWasFound) {
  // The picture: 300 x 292 at a scale of 0.15 about (50, 230), right of the text.
  auto pictureArea = [] { return CountPixels(455, 512, 18, 36, Lit); };
  TIntroScreen title;
  NextFrame(title);
  const int without = pictureArea();
  joystickPorts = {1, 0};
  NextFrame(title);
  const int with = pictureArea();
  EXPECT_EQ(without, 0);
  EXPECT_GT(with, 100);
}

// The name entry in first place, with a joystick plugged in: the letter under the cursor stands
// in the name's first place, and a line under the table says how to enter a name. Without one,
// neither shows.
TEST_F(InfoScreenTest, TheNameEntryShowsAJoysticksLetterAndHowToUseIt) {
  // The first place's name at (-140, -65): its first letter on screen near (260, 235).
  auto letterArea = [] { return CountPixels(258, 212, 20, 28, Lit); };
  auto hintArea = [] { return CountPixels(0, 568, 800, 32, Lit); };
  for (const bool joystick : {false, true}) {
    SCOPED_TRACE(joystick ? "a pad plugged in" : "no joystick");
    Input().setJoystick(0, joystick, true);
    THighScore table;
    table.LoadFile();
    score = 10;
    table.Init();
    ASSERT_EQ(table._lowerScoreFound, 1);
    NextFrame(table);
    EXPECT_EQ(letterArea() > 20, joystick);
    EXPECT_EQ(hintArea() > 100, joystick);
    table.finishEntry();
  }
  Input().setJoystick(0, false);
  score = 0;
  THighScore().LoadFile();  // the table as the file has it, without the entries made here
}

// The options screen, played with keys: the music louder, the sound off, fire on X; then
// "restore the defaults" brings back the volumes, the sound and every control, and the game's
// settings with them; the display stays as it was.
TEST_F(InfoScreenTest, TheOptionsDefaultsBringBackVolumesSoundAndControlsButNotTheDisplay) {
  ASSERT_TRUE(volumeControl);
  const PlayerSettings defaults;
  const bool fullScreen = GraphicsFullScreen();
  TOptionsScreen options;
  options.open();
  Press(options, KEY_RIGHT);
  Choose(options, TOptionsScreen::Entry::Sound);
  Press(options, KEY_ENTER);
  Choose(options, TOptionsScreen::Entry::Fire);
  Press(options, KEY_ENTER);
  ASSERT_EQ(options.waiting(), TOptionsScreen::Waiting::Key);
  Press(options, 'X');
  const PlayerSettings& chosen = volumeControl->settings();
  EXPECT_EQ(chosen.musicVolume, defaults.musicVolume + 1);
  EXPECT_TRUE(chosen.muted);
  EXPECT_EQ(chosen.controls.key(KeyControl::Fire), 'X');

  Choose(options, TOptionsScreen::Entry::Defaults);
  Press(options, KEY_ENTER);
  EXPECT_EQ(options.message(), "the defaults are back");
  for (const PlayerSettings* settings : {&options.shown(), &volumeControl->settings()}) {
    EXPECT_EQ(settings->musicVolume, defaults.musicVolume);
    EXPECT_EQ(settings->effectsVolume, defaults.effectsVolume);
    EXPECT_EQ(settings->muted, defaults.muted);
    EXPECT_EQ(settings->controls, defaults.controls);
  }
  EXPECT_EQ(options.valueOf(TOptionsScreen::Entry::Fire), "Space");
  EXPECT_EQ(GraphicsFullScreen(), fullScreen);
  EXPECT_TRUE(options.isOpen());
}

// The display entry switches between a window and full screen at once, says which it is, and
// the game's settings take it as the remembered display.
TEST_F(InfoScreenTest, TheOptionsDisplaySwitchesFullScreenAndTheSettingsTakeIt) {
  ASSERT_TRUE(volumeControl);
  const bool before = GraphicsFullScreen();
  TOptionsScreen options;
  options.open();
  constexpr auto DISPLAY = TOptionsScreen::Entry::Display;
  Choose(options, DISPLAY);
  ASSERT_FALSE(HasFatalFailure());
  auto named = [](bool fullScreen) { return fullScreen ? "full screen" : "window"; };
  EXPECT_EQ(options.valueOf(DISPLAY), named(before));
  for (const bool expected : {!before, before}) {
    Press(options, KEY_ENTER);
    volumeControl->update();  // the game's frame takes what the window now is
    EXPECT_EQ(GraphicsFullScreen(), expected);
    EXPECT_EQ(options.valueOf(DISPLAY), named(expected));
    EXPECT_EQ(volumeControl->settings().fullScreen, expected);
  }
}

TEST_F(InfoScreenTest, EnumerateJoysticksListsPresentPortsInPairs) {
  struct Case {
    std::vector<int> present;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{0}, {1, 0}},
      {{0, 1, 2}, {1, 0, 1, 1, 1, 2}},
      {{0, 3}, {1, 0, 1, 3}},
  };
  for (const Case& c : cases) {
    for (int port = 0; port < MAX_JOYSTICKS; ++port) Input().setJoystick(port, false);
    for (int port : c.present) Input().setJoystick(port, true);
    EXPECT_EQ(EnumerateJoysticks(), c.expected);
  }
  for (int port = 0; port < MAX_JOYSTICKS; ++port) Input().setJoystick(port, false);
}

}  // namespace
