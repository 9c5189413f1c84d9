// The three waves in play: the comet target and its top-up, the clock and the hit count, the
// shield refill, wave 2's gravity rule and each wave's star drift. Comets are real bodies of the
// real world, cut out on the offscreen display.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "objects/Comet.h"
#include "objects/HumanPlayer.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "platform/loop/Clock.h"
#include "render/StarField.h"
#include "support/RecordingSoundEngine.h"
#include "support/StartedGame.h"
#include "waves/WavePlay1.h"
#include "waves/WavePlay2.h"
#include "waves/WavePlay3.h"

namespace {

std::unique_ptr<TLevel> MakeWave(int n) {
  if (n == 1) return std::make_unique<TWavePlay1>();
  if (n == 2) return std::make_unique<TWavePlay2>();
  return std::make_unique<TWavePlay3>();
}

std::vector<b2Body*> Comets() {
  std::vector<b2Body*> found;
  for (b2Body* b = physicsWorld->GetBodyList(); b; b = b->GetNext())
    if (KindOf(b) == "comet") found.push_back(b);
  return found;
}

class LevelTest : public StartedGameTest {
 protected:
  // The wave begins now, as its play state begins it.
  static void start(TLevel& wave) { wave._startTime = MilliSecs(); }
  // Moves the clock to `ms` after the wave's start.
  static void at(const TLevel& wave, int ms) { clock.set(wave._startTime + ms); }
  static void placeShip(float x, float y) { shipBody->SetTransform(b2Vec2(x, y), 0); }
};

TEST_F(LevelTest, CometTargetGrowsByOneEveryTenSecondsAndWaveTwoStopsAtTwenty) {
  struct Case {
    int wave, ms, maxComets;
  };
  const Case cases[] = {
      {1, 0, 10},      {1, 9999, 10},   {1, 10000, 11},  {1, 110000, 21},
      {2, 9999, 10},   {2, 10000, 11},  {2, 100000, 20}, {2, 110000, 20},
      {3, 9999, 10},   {3, 10000, 11},  {3, 110000, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("wave " + std::to_string(c.wave) + " at " + std::to_string(c.ms) + " ms");
    world->Init(-50, -40, 50, 40, 0, 0);
    std::unique_ptr<TLevel> wave = MakeWave(c.wave);
    clock.set(START_MS);
    start(*wave);
    at(*wave, c.ms);
    wave->Update();
    EXPECT_EQ(wave->_maxComets, c.maxComets);
    EXPECT_EQ(TComet::_countComets(), c.maxComets) << "topped up in the same frame";
  }
}

TEST_F(LevelTest, TimeLimitWavesCountDownWholeSeconds) {
  struct Case {
    int ms, displayTime;
  };
  for (const int n : {1, 3}) {
    std::unique_ptr<TLevel> wave = MakeWave(n);
    start(*wave);
    for (const Case c : {Case{0, 50}, Case{999, 50}, Case{1000, 49}, Case{49999, 1},
                         Case{50000, 0}, Case{51000, -1}}) {
      SCOPED_TRACE("wave " + std::to_string(n) + " at " + std::to_string(c.ms) + " ms");
      at(*wave, c.ms);
      wave->Update();
      EXPECT_EQ(wave->_displayTime, c.displayTime);
      EXPECT_EQ(wave->_hits, 0) << "a time-limit wave counts no hits";
    }
  }
}

TEST_F(LevelTest, WaveTwoCountsTheKillsStillNeeded) {
  TWavePlay2 wave;
  start(wave);
  for (const auto& [kills, hits] : {std::pair{0, 100}, {37, 63}, {100, 0}, {104, -4}}) {
    ship()._kills = kills;
    wave.Update();
    EXPECT_EQ(wave._hits, hits) << kills << " kills";
  }
  at(wave, 60000);
  wave.Update();
  EXPECT_EQ(wave._displayTime, 0) << "wave 2 has no clock";
}

TEST_F(LevelTest, CometsGoneInOneFrameAreAllReplacedInTheNextAndSplintersDoNotCount) {
  TWavePlay1 wave;
  start(wave);
  wave.Update();
  std::vector<b2Body*> comets = Comets();
  ASSERT_EQ(comets.size(), 10u);

  // Two comets leave in the same frame: one shot and broken into splinters, one through a wall.
  UserDataOf(comets[3])->HitBy = "bullet";
  UserDataOf(comets[7])->HitBy = "barrier";
  world->bodyList.push_back(comets[3]);
  world->bodyList.push_back(comets[7]);
  world->killBodies();
  ASSERT_EQ(TComet::_countComets(), 8);
  int splinters = 0;
  for (b2Body* b = physicsWorld->GetBodyList(); b; b = b->GetNext()) splinters += KindOf(b) == "splinter";
  EXPECT_GE(splinters, 3);

  clock.advance(FRAME_MS);
  wave.Update();
  EXPECT_EQ(TComet::_countComets(), 10);
  // The two newest bodies are the replacements, and they came in at the right edge.
  const std::vector<b2Body*> now = Comets();
  for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(now[i]->GetPosition().x, 40) << i;

  // With the target reached, a frame creates nothing.
  clock.advance(FRAME_MS);
  wave.Update();
  EXPECT_EQ(Comets(), now);
}

TEST_F(LevelTest, WaveTwoGravityFollowsTheShipsPartOfTheField) {
  struct Case {
    float a, b;        // the ship's position
    float gx, gy;      // gravity afterwards; 3 and 4 are the values before (unchanged)
    float sx, sy;      // star drift afterwards; 7 and 8 are the values before (unchanged)
  };
  const Case cases[] = {
      {-20, 20, -10, 10, -1, -1},    {-20, 0, -10, 4, -1.5f, 0},  {-20, -20, -10, -10, -1, 1},
      {0, 20, 3, 10, 0, 1.5f},       {0, 0, 3, 4, -1, 0},         {0, -20, 3, -10, 0, -1.5f},
      {20, 20, 10, 10, 1, -1},       {20, 0, 10, 4, 1.5f, 0},     {20, -20, 10, -10, 1, 1},
      // Just inside the middle band.
      {-9.99f, 9.99f, 3, 4, -1, 0},  {10.01f, -10.01f, 10, -10, 1, 1},
      // Exactly on a band's edge: nothing changes.
      {10, 0, 3, 4, 7, 8},           {-10, 20, 3, 4, 7, 8},       {20, 10, 3, 4, 7, 8},
      {0, -10, 3, 4, 7, 8},
  };
  TWavePlay2 wave;
  for (const Case& c : cases) {
    SCOPED_TRACE("ship at " + std::to_string(c.a) + ", " + std::to_string(c.b));
    wave._grav.Set(3, 4);
    wave.sx = 7;
    wave.sy = 8;
    world->SetGravity(b2Vec2(0, 0));
    placeShip(c.a, c.b);
    wave._setGrav(55, 66);  // the arguments play no part
    EXPECT_EQ(wave._grav.x, c.gx);
    EXPECT_EQ(wave._grav.y, c.gy);
    EXPECT_EQ(wave.sx, c.sx);
    EXPECT_EQ(wave.sy, c.sy);
    // Applied to the world (and so to the compass) in every call, changed or not.
    EXPECT_EQ(world->_gravX, c.gx);
    EXPECT_EQ(world->_gravY, c.gy);
    EXPECT_EQ(physicsWorld->GetGravity(), b2Vec2(c.gx, c.gy));
  }
}

TEST_F(LevelTest, WaveTwoGravityKeepsTheComponentTheShipDidNotLeave) {
  TWavePlay2 wave;
  start(wave);
  placeShip(-20, 20);  // upper left
  wave.Update();
  EXPECT_EQ(wave._grav, b2Vec2(-10, 10));
  placeShip(-20, 0);  // straight down into the left middle
  wave.Update();
  EXPECT_EQ(wave._grav, b2Vec2(-10, 10));
  placeShip(-20, -20);  // on to the lower left
  wave.Update();
  EXPECT_EQ(wave._grav, b2Vec2(-10, -10));
  EXPECT_EQ(physicsWorld->GetGravity(), b2Vec2(-10, -10));
}

TEST_F(LevelTest, WavesOneAndThreeSetGravityOnlyWhenAsked) {
  for (const int n : {1, 3}) {
    SCOPED_TRACE(n);
    std::unique_ptr<TLevel> wave = MakeWave(n);
    start(*wave);
    wave->_setGrav(2, -5);
    EXPECT_EQ(wave->_grav, b2Vec2(2, -5));
    EXPECT_EQ(world->_gravX, 2);
    EXPECT_EQ(world->_gravY, -5);
    placeShip(-20, 20);
    wave->Update();
    EXPECT_EQ(physicsWorld->GetGravity(), b2Vec2(2, -5));
    wave->_setGrav(0, 0);
  }
}

TEST_F(LevelTest, EachWaveDriftsTheStarsItsOwnWay) {
  struct Drift {
    float x, y, z;
  };
  const auto drift = [] { return Drift{starField->gx, starField->gy, starField->gz}; };
  TWavePlay1 one;
  start(one);
  one.Update();
  EXPECT_EQ(drift().x, -1);
  EXPECT_EQ(drift().y, 0);
  EXPECT_EQ(drift().z, 0);
  EXPECT_EQ(starField->gscale, 1);

  TWavePlay3 three;
  start(three);
  three.Update();
  EXPECT_EQ(drift().x, 0);
  EXPECT_EQ(drift().y, 0);
  EXPECT_EQ(drift().z, 0.01f);

  // Wave 2 drifts the way its gravity rule chose in the frame before.
  TWavePlay2 two;
  start(two);
  placeShip(20, -20);
  two.Update();
  EXPECT_EQ(drift().x, 0);
  EXPECT_EQ(drift().y, 0);
  two.Update();
  EXPECT_EQ(drift().x, 1);
  EXPECT_EQ(drift().y, 1);
  EXPECT_EQ(drift().z, 0);
}

TEST_F(LevelTest, ShieldIsRefilledEveryFiftySecondsOfTheWave) {
  const std::string sound = "Sounds\\ShieldsUp1.mp3";
  TWavePlay1 wave;
  start(wave);
  const int begin = wave._startTime;
  const auto refillsAt = [&](int ms) {
    ship().Shield.percentage = 30;
    const int before = sounds->countOf(sound);
    clock.set(begin + ms);
    wave._goodies();
    const bool refilled = ship().Shield.percentage == 100;
    EXPECT_EQ(sounds->countOf(sound) - before, refilled ? 1 : 0) << ms;
    return refilled;
  };
  EXPECT_FALSE(refillsAt(0));
  EXPECT_FALSE(refillsAt(49999));
  EXPECT_TRUE(refillsAt(50000));
  EXPECT_EQ(wave._lastTime, begin + 50000);
  EXPECT_FALSE(refillsAt(50001));
  EXPECT_FALSE(refillsAt(99999));
  EXPECT_TRUE(refillsAt(100000));

  // The dead ship's shield is refilled too.
  ship()._dead = true;
  EXPECT_TRUE(refillsAt(150000));
  ship()._dead = false;

  // The next play of the wave counts from its own start, not from the last refill: 70 seconds
  // after that refill but 30 into the new play there is none.
  clock.set(begin + 200000);
  start(wave);
  EXPECT_FALSE(refillsAt(230000));
  EXPECT_TRUE(refillsAt(250000));
}

// Fifty seconds into a wave is also when the clock of waves 1 and 3 runs out: no refill (and no
// refill sound) may fall in that last frame, while wave 2, which goes on, gets its refill then.
TEST_F(LevelTest, TheRefillNeverFallsInTheFrameInWhichTheClockRunsOut) {
  const std::string sound = "Sounds\\ShieldsUp1.mp3";
  for (const int n : {1, 2, 3}) {
    SCOPED_TRACE("wave " + std::to_string(n));
    std::unique_ptr<TLevel> wave = MakeWave(n);
    start(*wave);
    const int before = sounds->countOf(sound);
    int refillMs = -1;
    // Frame by frame across the fiftieth second, as the play state runs them, up to the frame
    // that ends a timed wave.
    for (double ms = 49000; ms < 51000; ms += FRAME_MS) {
      at(*wave, static_cast<int>(ms));
      ship().Shield.percentage = 30;
      wave->Update();
      if (ship().Shield.percentage == 100 && refillMs < 0) refillMs = static_cast<int>(ms);
      if (wave->_countDown && wave->_displayTime <= 0) break;
    }
    if (n == 2) {
      EXPECT_GE(refillMs, 50000);
      EXPECT_LT(refillMs, 50000 + FRAME_MS);
      EXPECT_EQ(sounds->countOf(sound) - before, 1);
    } else {
      EXPECT_EQ(wave->_displayTime, 0);
      EXPECT_EQ(refillMs, -1);
      EXPECT_EQ(sounds->countOf(sound) - before, 0);
    }
  }
}

}  // namespace
