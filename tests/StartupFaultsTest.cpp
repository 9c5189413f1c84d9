// Start-up on a machine that lacks what the game asks for: no audio device, no full screen. The
// game must start, play and end as usual, silent or in a window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/Globals.h"
#include "app/Startup.h"
#include "fsm/FSMMachine.h"
#include "fsm/StateIds.h"
#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "platform/sound/Sound.h"
#include "support/EndToEnd.h"

namespace {

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

class StartupFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, chdir(_dir.path().c_str()));
    SetClock(&clock);
    SetEndProgramHandler([this] { ++ends; });
    Input() = InputState{};
  }
  void TearDown() override {
    if (started) ShutDown();
    RefuseFullScreen(false);
    SetEndProgramHandler(nullptr);
    SetClock(nullptr);
    Input() = InputState{};
    ClearTerminate();
  }

  // Starts the game as its main does, except that full screen and the sound engine are asked for
  // as the options say. Returns what start-up wrote to stderr.
  std::string Start(bool fullScreen, std::unique_ptr<TISoundEngine> engine) {
    StartupOptions options;
    options.fullScreen = fullScreen;
    options.seedFromClock = false;
    options.seed = 99;
    options.soundEngine = std::move(engine);
    ::testing::internal::CaptureStderr();
    StartUp(std::move(options));
    started = true;
    return ::testing::internal::GetCapturedStderr();
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      RunFrame();
      clock.advance(1000.0 / 85);
    }
  }

  int CurrentState() const { return stateMachine->m_currentState->m_type; }

  // From the title into the first wave, as a player does, and a second of play.
  void PlayIntoTheFirstWave() {
    Frames(10);
    ASSERT_EQ(CurrentState(), STATE_INTRO);
    EXPECT_TRUE(FrameShowsSomething()) << "the title is not drawn";
    Input().pressKey(KEY_SPACE);
    Input().releaseKey(KEY_SPACE);
    Frames(10);
    ASSERT_EQ(CurrentState(), STATE_WAVE1_INTRO);
    Input().pressKey(KEY_SPACE);
    Input().releaseKey(KEY_SPACE);
    Frames(85);
    ASSERT_EQ(CurrentState(), STATE_PLAY_WAVE1);
    EXPECT_TRUE(FrameShowsSomething()) << "the wave is not drawn";
  }

  // Something of the game is on the frame: it is not all black.
  static bool FrameShowsSomething() {
    const std::vector<std::uint8_t> pixels = ReadPixels(0, 0, 800, 600);
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
      if (pixels[i] > 40 || pixels[i + 1] > 40 || pixels[i + 2] > 40) return true;
    }
    return false;
  }

  // A close request ends the game the normal way: the next frame ends the program, and the main
  // loop stops.
  void CloseAndExpectTheNormalEnd() {
    RequestTerminate();
    RunFrame();
    EXPECT_EQ(ends, 1);
    RunMainLoop();
    ShutDown();
    started = false;
  }

  TempDir _dir;
  VirtualClock clock{5000};
  int ends = 0;
  bool started = false;
};

TEST_F(StartupFaultsTest, WithoutAnAudioDeviceTheGamePlaysSilentAndEndsNormally) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::string message = Start(false, nullptr);  // the engine over the audio device
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  ASSERT_NE(soundEngine, nullptr);
  EXPECT_TRUE(soundEngine->IsSilent());
  EXPECT_NE(message.find("No audio"), std::string::npos) << message;
  EXPECT_EQ(Lines(message), 1) << message;
  // The sources are there to be played: the game's calls find them and do nothing.
  EXPECT_NE(sndLaserShot1, nullptr);
  EXPECT_NE(sndExplo1, nullptr);

  PlayIntoTheFirstWave();
  CloseAndExpectTheNormalEnd();
}

TEST_F(StartupFaultsTest, WhenFullScreenIsRefusedTheGamePlaysInAWindow) {
  RefuseFullScreen(true);
  const std::string message = Start(true, CreateSilentSoundEngine());

  EXPECT_NE(message.find("no full screen"), std::string::npos) << message;
  ASSERT_TRUE(GraphicsOpen());
  EXPECT_FALSE(GraphicsFullScreen());
  // The window the system made: not full screen, the size of the game's frame.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  PlayIntoTheFirstWave();

  // Alt+Enter asks again and is refused again: the game stays in its window and plays on.
  ::testing::internal::CaptureStderr();
  ToggleFullScreen();
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), 1);
  EXPECT_FALSE(GraphicsFullScreen());
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  Frames(85);
  EXPECT_EQ(CurrentState(), STATE_PLAY_WAVE1);
  CloseAndExpectTheNormalEnd();
}

// The same start without the refusal gets full screen: the test above sees the fall-back, not a
// display that never gives full screen.
TEST_F(StartupFaultsTest, WithoutTheRefusalTheGameGetsFullScreen) {
  const std::string message = Start(true, CreateSilentSoundEngine());
  EXPECT_EQ(message.find("no full screen"), std::string::npos) << message;
  EXPECT_TRUE(GraphicsFullScreen());
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
}

}  // namespace
