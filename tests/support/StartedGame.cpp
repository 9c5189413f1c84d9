/*
 * Starts the whole game once per suite, with a recording sound engine and a fixed seed, and shuts
 * it down after the last test. Each test then rewinds the shared globals that earlier tests may
 * have changed: clock, seed, input, stars, particles, score, the player's ship, the physics world
 * and the renderer's explosion flag. drawFrame clears the screen before drawing the field, so
 * pixels read back come from that frame only.
 */
#include "support/StartedGame.h"

#include <memory>
#include <utility>

#include "app/Globals.h"
#include "app/Startup.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/World.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "base/Random.h"
#include "render/ParticleList.h"
#include "render/Renderer.h"
#include "render/Star.h"
#include "support/RecordingSoundEngine.h"
#include "support/TestStartup.h"

// One clock for the suite; SetUp sets it back to START_MS before each test.
VirtualClock StartedGameTest::clock{START_MS};
RecordingSoundEngine* StartedGameTest::sounds = nullptr;

void StartedGameTest::SetUpTestSuite() {
  SetClock(&clock);
  auto recorder = std::make_unique<RecordingSoundEngine>();
  sounds = recorder.get();
  // The raw pointer is taken before ownership of the recorder moves into the startup options.
  StartUp(TestStartupOptions(SEED, std::move(recorder)));
}

void StartedGameTest::TearDownTestSuite() {
  ShutDown();
  sounds = nullptr;
  SetClock(nullptr);
}

void StartedGameTest::SetUp() {
  ASSERT_TRUE(GraphicsOpen());
  ASSERT_TRUE(renderer && gameField && world);
  clock.set(START_MS);
  // Reseeding each test makes its random draws the same whatever tests ran before it.
  SeedRnd(SEED);
  Input().releaseAll();
  starList.clear();
  particleList.clear();
  score = 0;
  THumanPlayer& h = ship();
  h._resetPlayer();
  // These fields are cleared here explicitly, in addition to _resetPlayer.
  h._dead = h._explode = h._invulnerable = false;
  h.FWDaction = h._weapon = 0;
  h._FXlastTime = h._invulnerableBlinkTime = h._invulnerableBlinkIndex = 0;
  // The world is made again for each test and freed in TearDown, so bodies never carry over.
  world->Init(-50, -40, 50, 40, 0, 0);
  renderer->_FXexplosion = false;
}

void StartedGameTest::TearDown() {
  world->Free();
  particleList.clear();
  Input().releaseAll();
}

THumanPlayer& StartedGameTest::ship() { return *gameField->human(); }

void StartedGameTest::drawFrame(int countDown, int displayTime, int hits) {
  ClearScreen();
  renderer->drawField(countDown, displayTime, hits);
}
