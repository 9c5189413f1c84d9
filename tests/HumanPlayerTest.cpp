// The player's ship through its frame update: keyboard and joystick control, shooting with its
// rate limits and muzzles, death, respawn, invulnerability and the low-shield warning.
#include <gtest/gtest.h>

#include <cmath>

#include <box2d/box2d.h>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/Angles.h"
#include "physics/UserData.h"
#include "platform/input/Input.h"
#include "support/PlayWorld.h"

namespace {

class HumanPlayerTest : public PlayWorldTest {
 protected:
  THumanPlayer& h() { return ship(); }
  b2Body& body() { return *ship()._body; }
  float spin() { return body().GetAngularVelocity() * RAD_TO_DEG; }
  void frameAt(double ms) {
    clock.set(ms);
    frame();
  }
  /// Places the ship as if the last frame had ended there.
  void place(b2Vec2 at, float degrees) {
    body().SetTransform(at, degrees * DEG_TO_RAD);
    h()._Update();
  }
  std::size_t shots() { return bodiesOfKind("bullet").size(); }
};

// Each case resets the spin and _speed, holds its keys for one update and releases them. Left and
// right together give +200 degrees/s, so left wins. Up and down together give _speed 1 with
// FWDaction 1, so up wins. Down alone gives -1.
TEST_F(HumanPlayerTest, KeyboardLeftWinsOverRightAndUpOverDown) {
  struct Case {
    std::vector<int> keys;
    float spin;
    float speed;
    int fwd;
  };
  const Case cases[] = {
      {{KEY_LEFT, KEY_RIGHT}, 200, 0, 0}, {{KEY_RIGHT}, -200, 0, 0},
      {{KEY_UP, KEY_DOWN}, 0, 1, 1},      {{KEY_DOWN}, 0, -1, 1},
      {{KEY_LEFT, KEY_UP}, 200, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case with " << c.keys.size() << " keys, first " << c.keys[0]);
    body().SetAngularVelocity(0);
    h()._speed = 0;
    for (int k : c.keys) Input().pressKey(k);
    gameField->update();
    Input().releaseAll();
    EXPECT_NEAR(spin(), c.spin, 1e-3);
    EXPECT_EQ(h()._speed, c.speed);
    EXPECT_EQ(h().FWDaction, c.fwd);
  }
}

// Three updates with left and up held, then one with nothing held. The test expects the spin to
// fall only 10, from 200 to 190, and _speed to read 2 while FWDaction drops to 0.
TEST_F(HumanPlayerTest, ReleasedKeysLetTheTurnDieOutAndTheShipBrake) {
  Input().pressKey(KEY_LEFT);
  Input().pressKey(KEY_UP);
  for (int i = 0; i < 3; ++i) gameField->update();
  Input().releaseAll();
  gameField->update();
  EXPECT_NEAR(spin(), 190, 1e-3);
  EXPECT_EQ(h()._speed, 2);
  EXPECT_EQ(h().FWDaction, 0);
}

TEST_F(HumanPlayerTest, JoystickTurnsTheShorterWayTowardTheStick) {
  struct Case {
    float heading;  // degrees
    float target;   // stick direction in degrees, or a negative value for the dead zone
    float spinBefore;
    float spinAfter;
  };
  // Headings and targets are in degrees. The cases put the no-command band between 5 off (stopped)
  // and 7.3 off (left as it was). Each turn goes the shorter way, so 10 toward 350 turns clockwise
  // at -400.
  const Case cases[] = {
      {0, -1, 300, 0},       // stick at rest: the turn stops at once
      {0, 5, 300, 0},        // close enough
      {0, 355, 300, 0},      // close enough across 0
      {0, 7.3f, 300, 300},   // exactly 7 whole degrees off: no command, the turn goes on
      {0, 90, 0, 400},
      {90, 0, 0, -400},
      {10, 350, 0, -400},    // 340 degrees counter-clockwise is 20 clockwise
      {350, 10, 0, 400},
      {0, 180, 0, -400},
      {0, 270, 0, -400},     // straight down the screen: stick y positive, x zero
      {-30, 300, 0, -400},   // a heading below 0 counts as 330
  };
  // Clearing _keyboard makes the ship read the stick instead of the keys.
  h()._keyboard = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heading << " toward " << c.target);
    place(b2Vec2(0, 0), c.heading);
    body().SetAngularVelocity(c.spinBefore * DEG_TO_RAD);
    // The rest case uses a small deflection of (0.08, -0.05). The 270 case sets exact axes rather
    // than float cos/sin. Other targets negate y because screen y grows downward: a target of 90
    // gives axes of about (0, -1).
    if (c.target < 0)
      Input().setJoyAxes(0, 0.08f, -0.05f);
    else if (c.target == 270)
      Input().setJoyAxes(0, 0.0f, 1.0f);
    else
      Input().setJoyAxes(0, std::cos(c.target * DEG_TO_RAD), -std::sin(c.target * DEG_TO_RAD));
    gameField->update();
    EXPECT_NEAR(spin(), c.spinAfter, 1e-2);
  }
}

// Only port 2 counts here. Port 0's stick is pushed hard right, yet the existing 100 degrees/s
// spin is zeroed because port 2's stick reads zero.
TEST_F(HumanPlayerTest, JoystickButtonsThrustReverseAndFireOnTheChosenPort) {
  h()._keyboard = false;
  h()._joyPort = 2;
  Input().setJoyAxes(0, 1, 0);  // another stick, ignored
  body().SetAngularVelocity(100 * DEG_TO_RAD);
  Input().pressJoyButton(2, 4);
  Input().pressJoyButton(2, 6);
  Input().pressJoyButton(2, 5);
  gameField->update();
  // With buttons 4, 5 and 6 held together, one update gives _speed 1, FWDaction 1 and one bullet.
  EXPECT_EQ(spin(), 0) << "the chosen stick is at rest";
  EXPECT_EQ(h()._speed, 1);
  EXPECT_EQ(h().FWDaction, 1);
  EXPECT_EQ(shots(), 1u);
  Input().releaseJoyButton(2, 4);
  clock.advance(FRAME_MS);
  gameField->update();
  // Releasing button 4 alone brings _speed from 1 to 0.
  EXPECT_EQ(h()._speed, 0);
  Input().releaseAll();
  Input().pressJoyButton(0, 4);
  gameField->update();
  EXPECT_EQ(h().FWDaction, 0) << "buttons of another port do nothing";
}

// Times are measured from t0. Single shots land at 0, 250 and 500, so 249 is still blocked. Triple
// volleys land at 0, 500 and 1000.
TEST_F(HumanPlayerTest, HeldFireShootsAtMostEvery250msSingleAnd500msTriple) {
  struct Case {
    int weapon;
    std::size_t perVolley;
    std::vector<std::pair<double, bool>> frames;  // time after the first shot, fires?
  };
  const Case cases[] = {
      {0, 1, {{0, true}, {100, false}, {249, false}, {250, true}, {499, false}, {500, true}}},
      {1, 3, {{0, true}, {250, false}, {499, false}, {500, true}, {999, false}, {1000, true}}},
  };
  Input().pressKey(KEY_SPACE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    // t0 lies 5000 ms past the clock, so the second case starts well clear of the first case's
    // last shot at its own t0 + 500. Its first frame therefore fires.
    const double t0 = clock.nowMs() + 5000;
    h()._weapon = c.weapon;
    for (const auto& [after, fires] : c.frames) {
      SCOPED_TRACE(after);
      const std::size_t before = shots();
      clock.set(t0 + after);
      gameField->update();
      EXPECT_EQ(shots() - before, fires ? c.perVolley : 0u);
    }
  }
}

// Each muzzle and launch vector is rotated by the ship's heading. The ship's own velocity of (7,
// -2) must not appear in the bullets.
TEST_F(HumanPlayerTest, ShotsLeaveTheMuzzlesInWorldSpaceWithoutTheShipsVelocity) {
  struct Shot {
    b2Vec2 muzzle, launch;  // in the ship's frame
  };
  struct Case {
    int weapon;
    std::vector<Shot> volley;
    const char* sound;
  };
  const Case cases[] = {
      {0, {{{3, 0}, {50, 0}}}, "LaserShot1"},
      {1, {{{1.75f, 1}, {50, 3}}, {{1.75f, -1}, {50, -3}}, {{3, 0}, {50, 0}}}, "LaserShot2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    // Leftover bullets are removed so that the list holds only this volley.
    for (b2Body* b : bodiesOfKind("bullet")) DestroyTaggedBody(b);
    const float heading = 120;
    const b2Rot r(heading * DEG_TO_RAD);
    place(b2Vec2(-8, 5), heading);
    body().SetLinearVelocity(b2Vec2(7, -2));
    h()._weapon = c.weapon;
    // shoot() is called directly after _lastshoot is zeroed and _unlock() is run, bypassing the
    // frame's fire-key handling.
    h()._lastshoot = 0;
    h()._unlock();
    h().shoot();

    // Newest body first in the engine's list.
    auto fired = bodiesOfKind("bullet");
    ASSERT_EQ(fired.size(), c.volley.size());
    // Reversing the list puts the bullets in firing order, matching the volley table.
    std::reverse(fired.begin(), fired.end());
    for (std::size_t i = 0; i < fired.size(); ++i) {
      SCOPED_TRACE(i);
      // Worked example: at heading 120, muzzle (3, 0) lands at (-8 + 3cos120, 5 + 3sin120), which
      // is about (-9.5, 7.598).
      const b2Vec2 at = b2Vec2(-8, 5) + b2Mul(r, c.volley[i].muzzle);
      const b2Vec2 v = b2Mul(r, c.volley[i].launch);
      EXPECT_NEAR(fired[i]->GetWorldCenter().x, at.x, 1e-4);
      EXPECT_NEAR(fired[i]->GetWorldCenter().y, at.y, 1e-4);
      EXPECT_NEAR(fired[i]->GetLinearVelocity().x, v.x, 1e-3);
      EXPECT_NEAR(fired[i]->GetLinearVelocity().y, v.y, 1e-3);
      EXPECT_TRUE(fired[i]->IsBullet());
      const b2Fixture* f = fired[i]->GetFixtureList();
      EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.3f);
      EXPECT_FLOAT_EQ(f->GetDensity(), 0.1f);
      EXPECT_FLOAT_EQ(f->GetRestitution(), 0.05f);
      EXPECT_EQ(UserDataOf(fired[i])->Source, "human");
    }
    const auto plays = sounds->playsOf(c.sound);
    ASSERT_EQ(plays.size(), 1u);
    // The shot sound is started paused and must already be unpaused when shoot() returns.
    EXPECT_TRUE(plays[0].startPaused);
    EXPECT_FALSE(plays[0].sound->paused);
    const b2Vec2 lastMuzzle = b2Vec2(-8, 5) + b2Mul(r, b2Vec2(3, 0));
    // Pan is the last muzzle's world x divided by 40: -9.5 / 40 = -0.2375.
    EXPECT_NEAR(plays[0].sound->pan, lastMuzzle.x / 40, 1e-5);
  }
}

TEST_F(HumanPlayerTest, AShieldUsedUpKillsInThatFrameAndTakesTheTripleShot) {
  struct Case {
    int shield;
    bool dies;
  };
  // A shield of 1 survives. Zero and negative shields die in the same update, costing a life and
  // dropping weapon 1 to 0.
  for (const Case& c : {Case{1, false}, Case{0, true}, Case{-7, true}}) {
    SCOPED_TRACE(c.shield);
    // State is reset per case because the ship already died in the previous case.
    h()._dead = false;
    h()._lives = 3;
    h()._weapon = 1;
    h().Shield.percentage = c.shield;
    clock.advance(FRAME_MS);
    gameField->update();
    EXPECT_EQ(h().isDead(), c.dies);
    EXPECT_EQ(h()._explode, c.dies);
    EXPECT_EQ(h()._weapon, c.dies ? 0 : 1);
    EXPECT_EQ(h()._lives, c.dies ? 2 : 3);
    if (c.dies) {
      // _deadtime records the clock of the frame in which the ship died.
      EXPECT_EQ(h()._deadtime, clock.nowMs());
    }
  }
}

TEST_F(HumanPlayerTest, RespawnStrictlyAfter2000msThenInvulnerableUntil5000ms) {
  const double died = clock.nowMs();
  h().Shield.percentage = 0;
  frame();
  ASSERT_TRUE(h().isDead());

  // Dead: not steered, the body drifts on.
  body().SetAngularVelocity(0);
  // Left and fire are held while dead. At exactly 2000 ms the ship has neither turned nor fired.
  Input().pressKey(KEY_LEFT);
  Input().pressKey(KEY_SPACE);
  frameAt(died + 2000);
  EXPECT_TRUE(h().isDead());
  EXPECT_EQ(spin(), 0);
  EXPECT_EQ(shots(), 0u);
  Input().releaseAll();

  // Respawn needs strictly more than 2000 ms. The invulnerability timers start at that frame, so
  // invulnerability holds through +4999 and ends at +5000 after respawn.
  frameAt(died + 2001);
  EXPECT_FALSE(h().isDead());
  EXPECT_FALSE(h()._explode);
  EXPECT_EQ(h().Shield.percentage, 100);
  EXPECT_TRUE(h()._invulnerable);
  EXPECT_EQ(h()._invulnerableTimer, died + 2001);
  EXPECT_EQ(h()._invulnerableBlinkTime, died + 2001);
  // The respawn point stays within 40 of centre in x and 30 in y.
  EXPECT_LE(std::fabs(body().GetPosition().x), 40.0f);
  EXPECT_LE(std::fabs(body().GetPosition().y), 30.0f);
  EXPECT_EQ(body().GetLinearVelocity(), b2Vec2(0, 0)) << "the respawned ship starts at rest";

  frameAt(died + 2001 + 4999);
  EXPECT_TRUE(h()._invulnerable);
  frameAt(died + 2001 + 5000);
  EXPECT_FALSE(h()._invulnerable);
}

TEST_F(HumanPlayerTest, TheWarningStartsAt20RepeatsWhileLowAndPlaysOutAfterRecovery) {
  // The threshold is inclusive: 21 stays silent and 20 starts the warning, played at volume 0.5.
  h().Shield.percentage = 21;
  gameField->update();
  EXPECT_TRUE(sounds->playsOf("Warning").empty());

  h().Shield.percentage = 20;
  gameField->update();
  auto plays = sounds->playsOf("Warning");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_FALSE(plays[0].sound->paused);
  EXPECT_FLOAT_EQ(plays[0].sound->volume, 0.5f);
  gameField->update();
  EXPECT_EQ(sounds->playsOf("Warning").size(), 1u) << "one play at a time";

  plays[0].sound->finish();
  // After a play finishes, two updates pass before the next one appears.
  gameField->update();  // the finished play is let go
  gameField->update();  // and the next one starts
  plays = sounds->playsOf("Warning");
  ASSERT_EQ(plays.size(), 2u);

  h().Shield.percentage = 100;
  gameField->update();
  // Raising the shield back to 100 does not cut the current play short. _soundWarning is cleared
  // only after that play finishes.
  EXPECT_EQ(h()._soundWarning, plays[1].sound) << "a play in progress runs to its end";
  plays[1].sound->finish();
  for (int i = 0; i < 3; ++i) gameField->update();
  EXPECT_EQ(h()._soundWarning, nullptr);
  EXPECT_EQ(sounds->playsOf("Warning").size(), 2u);
}

// _refreshPlayer keeps _lives but clears _kills and _x and refills the shield. _resetPlayer
// restores three lives.
TEST_F(HumanPlayerTest, ANewGameGivesLivesBackTheNextWaveDoesNot) {
  h()._lives = 1;
  h()._kills = 40;
  h()._x = 12;
  h().Shield.percentage = 30;
  h()._refreshPlayer();
  EXPECT_EQ(h()._lives, 1);
  EXPECT_EQ(h()._kills, 0);
  EXPECT_EQ(h()._x, 0);
  EXPECT_EQ(h().Shield.percentage, 100);
  h()._resetPlayer();
  EXPECT_EQ(h()._lives, 3);
}

TEST_F(HumanPlayerTest, PlaysOnWithoutASoundEngine) {
  // Every sound handle and the engine are dropped. Shooting and a shield below the warning
  // threshold must still run without a sound.
  sndLaserShot1 = sndWarning = nullptr;
  soundEngine.reset();
  sounds = nullptr;
  h().Shield.percentage = 10;
  Input().pressKey(KEY_SPACE);
  for (int i = 0; i < 3; ++i) {
    // Each 300 ms step exceeds the 250 ms single-shot interval, so each of the three frames fires
    // once.
    clock.advance(300);
    frame();
  }
  EXPECT_EQ(shots(), 3u);
  EXPECT_EQ(h()._soundWarning, nullptr);
}

}  // namespace
