// Start-up in process, through StartUp and ShutDown under the offscreen driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <box2d/b2_world.h>

#include <unistd.h>

#include <cstdio>
#include <set>

#include "app/Globals.h"
#include "app/Startup.h"
#include "fsm/FSMMachine.h"
#include "fsm/StateIds.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/GLImage.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "render/StarField.h"
#include "support/EndToEnd.h"
#include "support/TestStartup.h"

namespace {

struct ImageCase {
  const char* name;
  const TImagePtr* image;
  int width, height, frames;
};

class StartupInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, chdir(_dir.path().c_str()));
    StartUp(TestStartupOptions(1234));
  }
  void TearDown() override { ShutDown(); }
  TempDir _dir;
};

TEST_F(StartupInProcess, TitleIsCurrentWithItsEnterRunAndTheStarsFilled) {
  ASSERT_NE(stateMachine->m_currentState, nullptr);
  EXPECT_EQ(stateMachine->m_currentState->m_type, STATE_INTRO);
  EXPECT_EQ(stateMachine->lastState, 1);
  EXPECT_EQ(starList.size(), 100u);
  EXPECT_EQ(stateMachine->m_states.size(), 10u);
}

TEST_F(StartupInProcess, GlobalsAreMadeOnceWithTheirDefaults) {
  ASSERT_TRUE(settings && world && gameField && soundEngine && starField);
  EXPECT_EQ(physicsWorld, nullptr);  // no simulation until a wave starts
  THumanPlayer* ship = gameField->human();
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->_playerNo, 1);
  EXPECT_EQ(ship->_type, "human");
  EXPECT_EQ(ship->_lives, 3);
  EXPECT_EQ(ship->Shield.percentage, 100);
  float ox = 0, oy = 0;
  GetOrigin(ox, oy);
  EXPECT_EQ(ox, 400);
  EXPECT_EQ(oy, 300);
  for (TISoundSource* source : {sndLaserShot1, sndExplo1, sndLaserShot2, sndBoo1, sndPowerUp1,
                                sndShieldsUp1, sndFrequence1, sndWarning}) {
    EXPECT_NE(source, nullptr);
  }
}

TEST_F(StartupInProcess, EveryImageIsLoadedWithItsFrameLayout) {
  THumanPlayer* ship = gameField->human();
  const ImageCase cases[] = {
      {"Spark", &imgSpark, 16, 16, 1},
      {"PowerUp", &imgPowerUp, 35, 35, 1},
      {"WeaponUp", &imgWeaponUp, 35, 35, 1},
      {"Compass", &imgCompass, 40, 40, 1},
      {"CompassG", &imgCompassG, 40, 40, 1},
      {"tasten", &imgKeys, 110, 75, 1},
      {"Joystick", &imgJoystick, 300, 292, 1},
      {"TexAster", &imgCometTexture, 128, 128, 7},
      {"ParticleDust", &imgParticleDust, 3, 3, 1},
      {"ParticleCometExplosion", &imgParticleCometExplosion, 5, 5, 1},
      {"ParticleShipEngine", &imgParticleShipEngine, 4, 4, 1},
      {"Comet", &imgComet, 65, 58, 1},
      {"Splinter", &imgSplinter, 18, 17, 1},
      {"LineTest1", &imgLineTest, 128, 128, 1},
      {"Ship", &ship->_image, 35, 35, 1},
      {"ShipAnim", &ship->_anim, 35, 34, 4},
      {"ShipExplosion", &ship->_animExplosion, 32, 32, 19},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(*c.image, nullptr);
    EXPECT_EQ((*c.image)->width, c.width);
    EXPECT_EQ((*c.image)->height, c.height);
    EXPECT_EQ((*c.image)->frames, c.frames);
    // Centred handles: images are drawn centred on their position.
    EXPECT_FLOAT_EQ((*c.image)->handleX, c.width / 2.0f);
    EXPECT_FLOAT_EQ((*c.image)->handleY, c.height / 2.0f);
    // Decoded beside the display's start-up, and on the display before the first frame: no
    // first draw in play uploads anything.
    const auto* image = dynamic_cast<const TGLImage*>(c.image->get());
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->texture, 0u);
    EXPECT_EQ(image->generation, GraphicsGeneration());
    EXPECT_TRUE(image->pixels.empty());
  }
}

// A run in a window opens it at the size the player last gave it, resizable down to half the
// frame, with the ship as its icon.
TEST(StartupWindow, OpensAtTheRememberedSizeResizableWithTheGamesIcon) {
  TempDir dir;
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  StartupOptions options = TestStartupOptions(0);
  options.settings.windowWidth = 640;
  options.settings.windowHeight = 480;
  ASSERT_TRUE(StartUp(std::move(options)));
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
  SDL_GetWindowMinimumSize(window, &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  GetWindowIconSize(w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  ShutDown();
  // The next run's window takes the frame's own size when nothing is remembered.
  ASSERT_TRUE(StartUp(TestStartupOptions(0)));
  SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  ShutDown();
}

// Every run plays differently. The seed no longer comes from the milliseconds since the program
// started, which are nearly the same at every launch: here that clock reads the same at every
// start-up, and still no two start-ups seed alike. A fixed seed (tests, the benchmark) stays.
TEST(StartupSeed, EveryStartUpSeedsDifferentlyWhileAFixedSeedStaysAsGiven) {
  TempDir dir;
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  VirtualClock clock{40};
  SetClock(&clock);
  const auto seedOfAStartUp = [](bool fresh) {
    StartupOptions options = TestStartupOptions(1234);
    options.openGraphics = false;
    options.seedFromClock = fresh;
    StartUp(std::move(options));
    const int seed = RndSeed();
    ShutDown();
    return seed;
  };
  std::set<int> seeds;
  for (int run = 0; run < 3; ++run) seeds.insert(seedOfAStartUp(true));
  EXPECT_EQ(seeds.size(), 3u);
  EXPECT_EQ(seedOfAStartUp(false), 1234);
  SetClock(nullptr);
}

#if !defined(__SANITIZE_ADDRESS__)
// Resident anonymous memory of this process, in MB: the heap, the driver's buffers and what the
// game decoded, without the code of the libraries.
double AnonymousMb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return static_cast<double>(kb) / 1024.0;
}

// Start-up's anonymous memory stays bounded: about 31 MB after the first frame here (38 MB after
// the other start-ups of this program), most of it the software GL driver's own; our textures in
// it are 5 MB and the decoded sound effects 4.5 MB. Decoding the music into memory (12 MB) or
// keeping images and sounds twice would cross the bound. (Not with the sanitizer, whose shadow
// memory counts too.)
TEST_F(StartupInProcess, TheTitlesFirstFrameLeavesAnonymousMemoryBounded) {
  RunFrame();
  const double anonymous = AnonymousMb();
  std::fprintf(stderr, "anonymous resident memory after the first frame: %.1f MB\n", anonymous);
  EXPECT_GT(anonymous, 0);
  EXPECT_LT(anonymous, 48);
}
#endif

}  // namespace
