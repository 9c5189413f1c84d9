// The playfield: its ships, and the shield and weapon pickups that it places by chance, that
// drift, wrap, sound, expire or are collected.
#include <gtest/gtest.h>

#include <optional>

#include <box2d/box2d.h>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "platform/input/Input.h"
#include "base/Random.h"
#include "support/PlayWorld.h"

namespace {

// Builds on PlayWorldTest, which supplies the world, the test clock, the recorded sounds, the game
// field and its human ship.
class GameFieldTest : public PlayWorldTest {
 protected:
  THumanPlayer& h() { return ship(); }
  /// Places a pickup as the playfield does.
  template <class Pickup>
  Pickup& place(std::optional<Pickup>& slot) {
    // Builds the pickup in the field's own slot and stamps its creation time from the test clock,
    // so expiry counts from now; then it creates the body and starts the sound.
    slot.emplace();
    slot->_createdTime = clock.nowMs();
    slot->Create();
    slot->_startSound();
    return *slot;
  }
};

TEST_F(GameFieldTest, ShipsAreFoundByNumber) {
  EXPECT_EQ(h()._field, gameField.get());
  EXPECT_EQ(gameField->getPlayerNo(1), &h());
  EXPECT_EQ(gameField->getPlayerNo(2), nullptr);
  EXPECT_EQ(gameField->human(), &h());
  TGameField empty;
  EXPECT_EQ(empty.getPlayerNo(1), nullptr);
  EXPECT_EQ(empty.human(), nullptr);
}

TEST_F(GameFieldTest, PickupsAppearByChanceOnlyWhenTheyCanHelp) {
  struct Case {
    int shield, weapon;
    int powerUps, weaponUps;  // expected appearances in 50000 frames, roughly
  };
  // Chances per frame: a power-up at 0.002, only while the shield is below 50, and a weapon-up at
  // 0.001, only while _weapon is 0. Over 50000 frames that gives about 100 and 50.
  const Case cases[] = {
      {50, 1, 0, 0},      // full enough and armed: nothing
      {49, 1, 100, 0},    // 0.002 per frame
      {100, 0, 0, 50},    // 0.001 per frame, whatever the shield
      {10, 0, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shield << "/" << c.weapon);
    // The same seed for each case makes the counts repeatable.
    SeedRnd(7);
    h().Shield.percentage = c.shield;
    h()._weapon = c.weapon;
    h()._dead = true;  // keeps the shield and the ship as they are
    // Pushes the death time far ahead, so the ship does not respawn during the loop.
    h()._deadtime = clock.nowMs() + 1000000;
    int powerUps = 0, weaponUps = 0;
    for (int i = 0; i < 50000; ++i) {
      gameField->update();
      if (gameField->PowerUp) {
        ++powerUps;
        // Each pickup seen is counted, its body destroyed and its slot emptied below, so a new one
        // can appear on the next frame.
        DestroyTaggedBody(gameField->PowerUp->pickupBody());
      }
      if (gameField->WeaponUp) {
        ++weaponUps;
        DestroyTaggedBody(gameField->WeaponUp->pickupBody());
      }
      gameField->PowerUp.reset();
      gameField->WeaponUp.reset();
    }
    // The tolerance is 30 percent for power-ups and 35 for weapon-ups; the added 0.1 makes an
    // expected zero mean exactly zero.
    EXPECT_NEAR(powerUps, c.powerUps, c.powerUps * 0.3 + 0.1);
    EXPECT_NEAR(weaponUps, c.weaponUps, c.weaponUps * 0.35 + 0.1);
  }
}

TEST_F(GameFieldTest, APickupIsABoxDriftingLeftwardFromAnywhereOnScreen) {
  for (int seed = 0; seed < 200; ++seed) {
    SeedRnd(seed);
    TPowerUp power;
    power.Create();
    // Seeds 0 to 199 sample the random start: a position anywhere in the 80 by 60 area, an x
    // velocity from -30 up to 0, and a y velocity within 2.5 either way.
    b2Body* body = power.m_PowerUp;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(KindOf(body), "powerUp");
    const b2Vec2 v = body->GetLinearVelocity();
    const b2Vec2 at = body->GetPosition();
    EXPECT_TRUE(v.x >= -30 && v.x < 0 && v.y >= -2.5f && v.y < 2.5f) << v.x << "," << v.y;
    EXPECT_TRUE(at.x >= -40 && at.x < 40 && at.y >= -30 && at.y < 30) << at.x << "," << at.y;
    // The expected mass is 12.25, that is 3.5 squared.
    EXPECT_NEAR(body->GetMass(), 3.5f * 3.5f, 1e-4);
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetFriction(), 0.3f);
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetRestitution(), 0.3f);
    DestroyTaggedBody(body);
  }
  TWeaponUp weapon;
  weapon.Create();
  EXPECT_EQ(KindOf(weapon.m_WeaponUp), "weaponUp");
}

TEST_F(GameFieldTest, EachPickupPlaysItsOwnSoundFromPlacementUntilItGoes) {
  struct Case {
    bool power;
    const char* source;
  };
  // Each kind of pickup has its own sound source name.
  for (const Case& c : {Case{true, "PowerUp1"}, Case{false, "Frequence1"}}) {
    SCOPED_TRACE(c.source);
    TPickup& pickup = c.power ? static_cast<TPickup&>(place(gameField->PowerUp))
                              : static_cast<TPickup&>(place(gameField->WeaponUp));
    const auto plays = sounds->playsOf(c.source);
    ASSERT_EQ(plays.size(), 1u);
    // The sound starts paused and is then resumed, at volume 0.75.
    EXPECT_TRUE(plays[0].startPaused);
    EXPECT_FALSE(plays[0].looped);
    EXPECT_FALSE(plays[0].sound->paused);
    EXPECT_FLOAT_EQ(plays[0].sound->volume, 0.75f);
    pickup.pickupBody()->SetTransform(b2Vec2(-20, 3), 0);
    pickup.Update();
    // Pan follows x over the half-width 40: x -20 gives -0.5 and x 40 gives 1.
    EXPECT_FLOAT_EQ(plays[0].sound->pan, -0.5f);
    pickup.pickupBody()->SetTransform(b2Vec2(40, 3), 0);
    pickup.Update();
    EXPECT_FLOAT_EQ(plays[0].sound->pan, 1.0f);
  }
}

TEST_F(GameFieldTest, APickupLeavingTheScreenComesBackAtTheOppositeEdge) {
  struct Case {
    b2Vec2 at, placed;
  };
  // Positions past x ±40 or below y -30 come back at the opposite edge, at ±40 or y 30; (-40, 30)
  // is inside and stays where it is. Angle and velocity are kept.
  const Case cases[] = {{{-40.2f, 5}, {40, 5}}, {{40.2f, -5}, {-40, -5}},
                        {{10, -30.1f}, {10, 30}}, {{-40, 30}, {-40, 30}}};
  TWeaponUp& weapon = place(gameField->WeaponUp);
  b2Body* body = weapon.m_WeaponUp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    body->SetTransform(c.at, 0.5f);
    body->SetLinearVelocity(b2Vec2(-12, 1));
    weapon.Update();
    EXPECT_NEAR(body->GetPosition().x, c.placed.x, 1e-4);
    EXPECT_NEAR(body->GetPosition().y, c.placed.y, 1e-4);
    EXPECT_NEAR(body->GetAngle(), 0.5f, 1e-4);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(-12, 1));
  }
}

TEST_F(GameFieldTest, APickupExpiresStrictlyAfterEightSeconds) {
  h().Shield.percentage = 100;
  h()._weapon = 1;  // no new pickups in this test
  const double placed = clock.nowMs();
  TPowerUp& power = place(gameField->PowerUp);
  b2Body* body = power.m_PowerUp;
  auto sound = sounds->playsOf("PowerUp1").at(0).sound;

  // At exactly 8000 ms the pickup stays; one millisecond later it goes.
  clock.set(placed + 8000);
  frame();
  ASSERT_TRUE(gameField->PowerUp.has_value());

  clock.set(placed + 8001);
  gameField->update();
  EXPECT_FALSE(gameField->PowerUp.has_value());
  EXPECT_TRUE(sound->paused);
  // Expiry pauses the sound and queues the body in the world's bodyList; the body is destroyed
  // only at the next DoStep.
  ASSERT_EQ(world->bodyList.size(), 1u);
  EXPECT_EQ(world->bodyList[0], body);
  world->DoStep();
  EXPECT_TRUE(bodiesOfKind("powerUp").empty());
  EXPECT_TRUE(world->bodyList.empty());
}

TEST_F(GameFieldTest, ACollectedPickupLeavesItsSlotOnTheNextFrame) {
  h().Shield.percentage = 100;
  TWeaponUp& weapon = place(gameField->WeaponUp);
  auto sound = sounds->playsOf("Frequence1").at(0).sound;
  world->bodyList.push_back(weapon.m_WeaponUp);  // as the collision rules mark a shot pickup
  world->DoStep();
  EXPECT_TRUE(bodiesOfKind("weaponUp").empty());
  ASSERT_TRUE(gameField->WeaponUp.has_value());
  // DoStep destroys the body and nulls the pickup's pointer, but the slot stays filled and the
  // sound keeps playing until a later update of the field.
  EXPECT_EQ(gameField->WeaponUp->m_WeaponUp, nullptr);
  EXPECT_FALSE(sound->paused);

  h()._weapon = 1;  // the pickup's effect: now the slot is left alone
  gameField->update();
  ASSERT_TRUE(gameField->WeaponUp.has_value());
  h()._weapon = 0;
  // With _weapon back at 0, the update drops the spent pickup and pauses its sound; a fresh pickup
  // may appear in the same update, which is why the check below accepts one that has a body.
  gameField->update();
  EXPECT_TRUE(sound->paused);
  EXPECT_TRUE(!gameField->WeaponUp || gameField->WeaponUp->m_WeaponUp != nullptr);
}

TEST_F(GameFieldTest, WithTheTripleShotTheWeaponSlotIsNeitherUpdatedNorExpired) {
  const double placed = clock.nowMs();
  TWeaponUp& weapon = place(gameField->WeaponUp);
  // Past the left edge, to show that no wrap runs while _weapon is 1.
  weapon.m_WeaponUp->SetTransform(b2Vec2(-41, 0), 0);
  h()._weapon = 1;
  // 9000 ms is past the 8000 ms lifetime.
  clock.set(placed + 9000);
  gameField->update();
  ASSERT_TRUE(gameField->WeaponUp.has_value());
  ASSERT_EQ(&*gameField->WeaponUp, &weapon);
  EXPECT_FALSE(weapon._killMe);
  EXPECT_NEAR(weapon.m_WeaponUp->GetPosition().x, -41, 1e-4) << "not wrapped";
  h()._weapon = 0;
  gameField->update();
  // As soon as _weapon is 0 again, the overdue pickup expires.
  EXPECT_FALSE(gameField->WeaponUp.has_value());
}

TEST_F(GameFieldTest, ADeadShipIsNotSteeredButPickupsStillComeAndGo) {
  // An empty shield kills the ship on the next frame.
  h().Shield.percentage = 0;
  frame();
  ASSERT_TRUE(h().isDead());
  const double died = clock.nowMs();
  // A held left key would turn a live ship; the dead one keeps an angular velocity of 0.
  Input().pressKey(KEY_LEFT);
  shipBody->SetAngularVelocity(0);

  const double placed = died + 10;
  clock.set(placed);
  place(gameField->PowerUp);
  clock.set(placed + 1000);
  frame();
  EXPECT_EQ(shipBody->GetAngularVelocity(), 0);
  EXPECT_TRUE(gameField->PowerUp.has_value());

  // Respawn comes after 2000 ms, so keep it away: the ship stays dead in this test.
  h()._deadtime = static_cast<int>(placed) + 100000;
  clock.set(placed + 8001);
  frame();
  // The first pickup has expired by 8001 ms, so any pickup now in the slot is a newer one.
  EXPECT_TRUE(!gameField->PowerUp || gameField->PowerUp->_createdTime > placed);
  int frames = 0;
  while (!gameField->PowerUp && frames++ < 20000) gameField->update();
  EXPECT_TRUE(gameField->PowerUp.has_value()) << "a dead ship's empty shield still calls for one";
  EXPECT_TRUE(h().isDead());
}

TEST_F(GameFieldTest, OnlyTheHumanShipIsUpdated) {
  class Drone : public TPlayer {
   public:
    // Counts calls, so the test can show that the field's update skipped this player.
    void Update() override { ++updates; }
    int updates = 0;
  };
  auto drone = std::make_unique<Drone>();
  Drone* d = drone.get();
  d->_type = "drone";
  gameField->addPlayer(std::move(drone));
  gameField->update();
  EXPECT_EQ(d->updates, 0);
  // addPlayer still links the drone to the field.
  EXPECT_EQ(d->_field, gameField.get());
}

}  // namespace
