// The ship's movement model: locks, turning, thrust, braking, the velocity it sets, the wrap
// at the playfield edges, death and respawn bookkeeping.
#include <gtest/gtest.h>

#include <cmath>

#include <box2d/box2d.h>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/Angles.h"
#include "platform/input/Input.h"
#include "base/Random.h"
#include "support/PlayWorld.h"

namespace {

class PlayerTest : public PlayWorldTest {
 protected:
  TPlayer& p() { return ship(); }
  b2Body& body() { return *ship()._body; }
  float spin() { return body().GetAngularVelocity() * RAD_TO_DEG; }
  /// What the playfield does around a ship's own update, with `commands` as the update.
  template <class F>
  void shipFrame(F commands) {
    p()._unlock();
    commands();
    p()._Update();
    p()._lock();
  }
};

TEST_F(PlayerTest, HeldThrustFromRestClimbsToTheLimitThenAlternates) {
  std::vector<float> speeds;
  for (int i = 0; i < 24; ++i) shipFrame([&] { p().SpeedUp(); }), speeds.push_back(p()._speed);
  std::vector<float> expected;
  for (int i = 1; i <= 21; ++i) expected.push_back(static_cast<float>(i));
  expected.insert(expected.end(), {20, 21, 20});
  EXPECT_EQ(speeds, expected);
  EXPECT_NEAR(body().GetLinearVelocity().Length(), 20.0f, 1e-4);
}

TEST_F(PlayerTest, HeldReverseThrustMirrorsThrust) {
  std::vector<float> speeds;
  for (int i = 0; i < 23; ++i) shipFrame([&] { p().SpeedDown(); }), speeds.push_back(p()._speed);
  EXPECT_EQ(speeds[0], -1);
  EXPECT_EQ(speeds[19], -20);
  EXPECT_EQ(speeds[20], -21);
  EXPECT_EQ(speeds[21], -20);
  EXPECT_EQ(speeds[22], -21);
}

TEST_F(PlayerTest, BreakStepsTheSpeedTowardZero) {
  struct Case {
    float from, then1, then2;
  };
  const Case cases[] = {
      {1.5f, 0.5f, 0.0f},   {-1.5f, -0.5f, 0.0f}, {1.0f, 0.0f, 0.0f},     {0.0f, 0.0f, 0.0f},
      {21.0f, 19.0f, 18.0f},  // over the limit: back to it first, then one step
      {-25.0f, -24.0f, -23.0f},  // the limit is applied on the positive side only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    p()._speed = c.from;
    p().Break();
    EXPECT_FLOAT_EQ(p()._speed, c.then1);
    p().Break();
    EXPECT_FLOAT_EQ(p()._speed, c.then2);
  }
  p()._speed = 0;
  body().SetLinearVelocity(b2Vec2(3, 4));
  p().Break();
  EXPECT_EQ(body().GetLinearVelocity(), b2Vec2(0, 0)) << "at speed 0 the ship stops";
}

TEST_F(PlayerTest, AReleasedTurnDiesOutByTenDegreesPerFrame) {
  for (float from : {25.0f, -25.0f}) {
    SCOPED_TRACE(from);
    body().SetAngularVelocity(from * DEG_TO_RAD);
    const float sign = from > 0 ? 1.0f : -1.0f;
    for (float expected : {15.0f, 5.0f, 0.0f}) {
      p().stopRotate();
      EXPECT_NEAR(spin(), sign * expected, 1e-3);
    }
  }
}

TEST_F(PlayerTest, OneTurnAndOneSpeedCommandPerFrameAndNoneAfterTheLock) {
  // Two turns: the first counts.
  shipFrame([&] {
    p().Turn(200);
    p().Turn(-400);
  });
  EXPECT_NEAR(spin(), 200, 1e-3);
  // A new frame accepts a new turn.
  shipFrame([&] { p().Turn(-400); });
  EXPECT_NEAR(spin(), -400, 1e-3);

  // SpeedUp then SpeedDown: only SpeedUp acts.
  shipFrame([&] {
    p().SpeedUp();
    p().SpeedDown();
  });
  EXPECT_EQ(p()._speed, 1);
  shipFrame([&] {
    p().SpeedDown();
    p().SpeedUp();
  });
  EXPECT_EQ(p()._speed, 0);

  // After the frame's lock nothing steers, but braking and letting go of the turn still act.
  p()._speed = 5;
  p()._lock();
  p().Turn(100);
  p().SpeedUp();
  p().SpeedDown();
  EXPECT_NEAR(spin(), -400, 1e-3);
  EXPECT_EQ(p()._speed, 5);
  p().Break();
  p().stopRotate();
  EXPECT_EQ(p()._speed, 4);
  EXPECT_NEAR(spin(), -390, 1e-3);
}

TEST_F(PlayerTest, ThrustSwingsTheVelocityTowardTheFacing) {
  struct Case {
    float facing;        // degrees
    b2Vec2 moving;       // velocity before
    float speed;         // _speed
    b2Vec2 expected;     // velocity after
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {0, {0, 0}, -5, {-5, 0}},           // at rest, backwards: straight away from the facing
      {90, {0, 0}, -5, {0, -5}},          // facing up the screen, backwards: down
      {90, {0, 0}, 3, {0, 3}},
      {0, {0, 10}, 10, {10 * r, 10 * r}},  // half way between motion and facing
      {180, {0, 0}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    body().SetTransform(b2Vec2(0, 0), c.facing * DEG_TO_RAD);
    body().SetLinearVelocity(c.moving);
    p()._speed = c.speed;
    p().SetPlayerSpeed();
    EXPECT_NEAR(body().GetLinearVelocity().x, c.expected.x, 1e-3);
    EXPECT_NEAR(body().GetLinearVelocity().y, c.expected.y, 1e-3);
  }
}

TEST_F(PlayerTest, LeavingTheScreenComesBackAtTheOppositeEdgeKeepingAngleAndVelocity) {
  struct Case {
    b2Vec2 at, placed;
  };
  const Case cases[] = {
      {{-40.5f, 7}, {40, 7}},  {{40.5f, -7}, {-40, -7}}, {{12, -30.5f}, {12, 30}},
      {{-12, 30.5f}, {-12, -30}},
      {{-40, 30}, {-40, 30}},  // the bounds themselves do not wrap
      {{40, -30}, {40, -30}},
  };
  Input().pressKey(KEY_UP);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    body().SetTransform(c.at, 33 * DEG_TO_RAD);
    body().SetLinearVelocity(b2Vec2(0, 0));
    p()._speed = 10;
    p()._Update();  // the wrap judges the position copied at the end of the last frame
    gameField->update();
    EXPECT_NEAR(body().GetPosition().x, c.placed.x, 1e-4);
    EXPECT_NEAR(body().GetPosition().y, c.placed.y, 1e-4);
    EXPECT_NEAR(body().GetAngle() * RAD_TO_DEG, 33, 1e-3);
    const b2Vec2 thrust = 11.0f * b2Vec2(std::cos(33 * DEG_TO_RAD), std::sin(33 * DEG_TO_RAD));
    EXPECT_NEAR(body().GetLinearVelocity().x, thrust.x, 1e-3);
    EXPECT_NEAR(body().GetLinearVelocity().y, thrust.y, 1e-3);
  }
}

TEST_F(PlayerTest, PastACornerTheSecondAxisWrapsInTheNextFrame) {
  body().SetTransform(b2Vec2(-40.5f, -30.5f), 0);
  p()._Update();
  gameField->update();
  EXPECT_NEAR(body().GetPosition().x, -40.5f, 1e-4);
  EXPECT_NEAR(body().GetPosition().y, 30, 1e-4);
  gameField->update();
  EXPECT_NEAR(body().GetPosition().x, 40, 1e-4);
  EXPECT_NEAR(body().GetPosition().y, 30, 1e-4);
}

TEST_F(PlayerTest, DeathCountsAndRespawnPlacesInsideTheScreen) {
  clock.set(123456);
  p()._die();
  EXPECT_TRUE(p().isDead());
  EXPECT_EQ(p()._deadtime, 123456);
  EXPECT_EQ(p()._lives, 2);
  EXPECT_EQ(p()._deaths, 1);
  EXPECT_EQ(p().getScore(), -1);

  for (int seed = 0; seed < 300; ++seed) {
    SeedRnd(seed);
    p()._health = 3;
    p()._speed = 7;
    p()._respawn();
    EXPECT_FALSE(p().isDead());
    EXPECT_EQ(p()._health, 100);
    EXPECT_EQ(p()._speed, 0);
    for (float v : {p()._x, p()._y, p()._angle}) EXPECT_EQ(v, std::floor(v));
    ASSERT_TRUE(p()._x >= -40 && p()._x <= 40 && p()._y >= -30 && p()._y <= 30 &&
                p()._angle >= 0 && p()._angle <= 360)
        << p()._x << "," << p()._y << "," << p()._angle;
    // The player's ship moves its body there.
    EXPECT_NEAR(body().GetPosition().x, p()._x, 1e-4);
    EXPECT_NEAR(body().GetPosition().y, p()._y, 1e-4);
  }
}

}  // namespace
