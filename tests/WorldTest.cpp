// The wave's physics world: walls and ship body, the fixed step with pause and single step,
// the kill list, outline turning, the contact listener's point reports and the wave clean-up.
#include <gtest/gtest.h>

#include <cmath>

#include <box2d/box2d.h>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/Angles.h"
#include "physics/Barrier.h"
#include "physics/OutlineBody.h"
#include "physics/Settings.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "support/AllocationCount.h"
#include "support/PlayWorld.h"

namespace {

// Makes a dynamic circle of density 1, so its mass is pi times the radius squared. An empty kind
// leaves the body without user data, which is how the kill-list test gets a body with no kind at
// all.
b2Body* MakeBall(const std::string& kind, b2Vec2 at, float radius = 0.5f) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = at;
  b2Body* body = physicsWorld->CreateBody(&def);
  b2CircleShape circle;
  circle.m_radius = radius;
  body->CreateFixture(&circle, 1.0f);
  if (!kind.empty()) AttachUserData(body, MakeUserData(kind));
  return body;
}

// Builds a star-shaped outline of evenly spaced points whose radius alternates, 2.6 for even
// indices and 2.0 for odd ones; with 12 points they sit 30 degrees apart. The tag is passed by
// reference to BuildOutlineBody first and only then moved onto the body, so this order must stay.
b2Body* MakeOutlineBody(const std::string& kind, b2Vec2 at, int points) {
  std::vector<triPoint> outline;
  for (int i = 0; i < points; ++i) {
    const float a = 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(points);
    const float r = i % 2 ? 2.0f : 2.6f;
    outline.push_back(triPoint::Create(r * std::cos(a), r * std::sin(a)));
  }
  auto tag = MakeUserData(kind);
  b2Body* body = BuildOutlineBody(outline, *tag, at.x, at.y, OutlineMaterial{});
  AttachUserData(body, std::move(tag));
  return body;
}

// Only compares pointers while walking the engine's body list. That lets a test ask about a body
// that may already be destroyed without dereferencing it.
bool InWorld(const b2Body* body) {
  for (b2Body* b = physicsWorld->GetBodyList(); b; b = b->GetNext())
    if (b == body) return true;
  return false;
}

int BodyCount() { return physicsWorld->GetBodyCount(); }

class WorldTest : public PlayWorldTest {};

// Each wall's box lies wholly on one side of the origin, so it narrows the plus or minus 1000 box
// to the free space between the walls. The tolerance is there because ComputeAABB widens polygons
// by their skin radius.
TEST_F(WorldTest, InitBuildsFourWallsEnclosingTheScreenAndTheShipBody) {
  const auto walls = bodiesOfKind("barrier");
  ASSERT_EQ(walls.size(), 4u);
  b2AABB inner;  // the free space the walls leave
  inner.lowerBound.Set(-1000, -1000);
  inner.upperBound.Set(1000, 1000);
  for (b2Body* wall : walls) {
    EXPECT_EQ(wall->GetType(), b2_staticBody);
    EXPECT_EQ(wall->GetMass(), 0.0f);
    const b2Fixture* f = wall->GetFixtureList();
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.4f);
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, wall->GetTransform(), 0);
    // A box entirely left of the origin is the left wall, so its right edge is the left limit of
    // the free space. The other three lines do the same for the other sides.
    if (box.upperBound.x < 0) inner.lowerBound.x = box.upperBound.x;
    if (box.lowerBound.x > 0) inner.upperBound.x = box.lowerBound.x;
    if (box.upperBound.y < 0) inner.lowerBound.y = box.upperBound.y;
    if (box.lowerBound.y > 0) inner.upperBound.y = box.lowerBound.y;
  }
  EXPECT_NEAR(inner.lowerBound.x, -44, b2_polygonRadius + 1e-4);
  EXPECT_NEAR(inner.upperBound.x, 44, b2_polygonRadius + 1e-4);
  EXPECT_NEAR(inner.lowerBound.y, -34, b2_polygonRadius + 1e-4);
  EXPECT_NEAR(inner.upperBound.y, 34, b2_polygonRadius + 1e-4);

  const auto ships = bodiesOfKind("ship");
  ASSERT_EQ(ships.size(), 1u);
  b2Body* body = ships[0];
  EXPECT_EQ(shipBody, body);
  EXPECT_EQ(ship()._body, body);
  EXPECT_EQ(body->GetPosition(), b2Vec2(0, 0));
  EXPECT_FALSE(body->IsSleepingAllowed());
  EXPECT_FALSE(body->IsBullet());
  const b2Fixture* f = body->GetFixtureList();
  EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 1.5f);
  // Mass pi times 1.5 squared means the ship's circle has density 1.
  EXPECT_NEAR(body->GetMass(), b2_pi * 1.5f * 1.5f, 1e-4);
  EXPECT_FLOAT_EQ(f->GetFriction(), 0.1f);
  EXPECT_FLOAT_EQ(f->GetRestitution(), 0.9f);
  // Four walls plus the ship.
  EXPECT_EQ(BodyCount(), 5);
}

TEST_F(WorldTest, AWallDoesNotMoveWhenTheShipHitsIt) {
  b2Body* body = shipBody;
  // Starting at x = 40 and moving 60 units a second, the ship reaches the wall near x = 44 well
  // within the 60 steps, which is one second at the default rate.
  body->SetTransform(b2Vec2(40, 0), 0);
  body->SetLinearVelocity(b2Vec2(60, 0));
  for (int i = 0; i < 60; ++i) world->DoStep();
  EXPECT_LT(body->GetLinearVelocity().x, 0) << "the ship bounces back";
  for (b2Body* wall : bodiesOfKind("barrier")) EXPECT_EQ(wall->GetLinearVelocity(), b2Vec2(0, 0));
  EXPECT_EQ(bodiesOfKind("barrier").size(), 4u);
}

TEST_F(WorldTest, SetGravityPullsBodiesAndIsRecordedForTheCompass) {
  world->SetGravity(b2Vec2(-10, 10));
  EXPECT_EQ(physicsWorld->GetGravity(), b2Vec2(-10, 10));
  EXPECT_EQ(world->_gravX, -10);
  EXPECT_EQ(world->_gravY, 10);
  b2Body* ball = MakeBall("comet", b2Vec2(0, 10));
  world->DoStep();
  EXPECT_LT(ball->GetLinearVelocity().x, 0);
  EXPECT_GT(ball->GetLinearVelocity().y, 0);
}

TEST_F(WorldTest, KillListDestroysByKindAndIsEmptyAfterTheStep) {
  struct Case {
    const char* kind;
    bool destroyed;
  };
  // Only the listed kinds are destroyed, and the match is exact: "Bullet" differs only in case and
  // survives. The list is emptied whatever it held.
  const Case cases[] = {{"bullet", true},   {"splinter", true}, {"comet", true},
                        {"powerUp", true},  {"weaponUp", true}, {"barrier", false},
                        {"", false},        {"Bullet", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    b2Body* body = MakeBall(c.kind, b2Vec2(10, 10));
    world->bodyList.push_back(body);
    world->DoStep();
    EXPECT_TRUE(world->bodyList.empty());
    EXPECT_EQ(InWorld(body), !c.destroyed);
    // Survivors are removed before the next case, which makes its ball at the same spot.
    if (!c.destroyed) DestroyTaggedBody(body);
  }
  // A wall marked by mistake stays.
  world->bodyList.push_back(bodiesOfKind("barrier")[0]);
  world->DoStep();
  EXPECT_EQ(bodiesOfKind("barrier").size(), 4u);
}

TEST_F(WorldTest, ABodyListedSeveralTimesIsDestroyedOnce) {
  b2Body* shot = MakeBall("bullet", b2Vec2(5, 5));
  b2Body* comet = MakeOutlineBody("comet", b2Vec2(-5, -5), 10);
  b2Body* splinter = MakeBall("splinter", b2Vec2(15, 5));
  const int before = BodyCount();
  // Duplicates and a null entry are allowed. There are only three distinct bodies, so the count
  // drops by exactly three.
  world->bodyList = {shot, comet, shot, nullptr, splinter, comet, shot, splinter};
  world->DoStep();
  EXPECT_TRUE(world->bodyList.empty());
  EXPECT_EQ(BodyCount(), before - 3);
  // The world's body list is still sound: walk it and step on.
  int walked = 0;
  for (b2Body* b = physicsWorld->GetBodyList(); b; b = b->GetNext()) ++walked;
  EXPECT_EQ(walked, before - 3);
  for (int i = 0; i < 10; ++i) world->DoStep();
}

TEST_F(WorldTest, ADestroyedShipBodyIsLetGoOfEverywhere) {
  // Destroying the ship's body through the kill list must also clear the global shipBody and the
  // player's own pointer.
  world->bodyList.push_back(shipBody);
  world->DoStep();
  EXPECT_TRUE(bodiesOfKind("ship").empty());
  EXPECT_EQ(shipBody, nullptr);
  EXPECT_EQ(ship()._body, nullptr);
}

TEST_F(WorldTest, ACollectedPickupLosesItsBodyInTheSameStep) {
  gameField->PowerUp.emplace();
  gameField->PowerUp->Create();
  gameField->WeaponUp.emplace();
  gameField->WeaponUp->Create();
  b2Body* power = gameField->PowerUp->m_PowerUp;
  b2Body* weapon = gameField->WeaponUp->m_WeaponUp;
  ASSERT_TRUE(power && weapon);

  // Listing the power-up twice still clears only its slot; the weapon slot keeps its body.
  world->bodyList = {power, power};
  world->DoStep();
  EXPECT_FALSE(InWorld(power));
  EXPECT_EQ(gameField->PowerUp->m_PowerUp, nullptr);
  EXPECT_EQ(gameField->WeaponUp->m_WeaponUp, weapon) << "the other slot keeps its pickup";

  world->bodyList = {weapon};
  world->DoStep();
  EXPECT_EQ(gameField->WeaponUp->m_WeaponUp, nullptr);
}

TEST_F(WorldTest, PauseHoldsEverythingAndSingleStepAdvancesExactlyOneStep) {
  b2Body* ball = MakeBall("comet", b2Vec2(0, 10));
  ball->SetLinearVelocity(b2Vec2(6, 0));
  settings->pause = true;
  // While paused, DoStep moves nothing.
  for (int i = 0; i < 5; ++i) world->DoStep();
  EXPECT_EQ(ball->GetPosition(), b2Vec2(0, 10));

  // singleStep lets one step through and is then cleared. At 6 units a second and 1/60 s a step
  // the ball moves 0.1 and then stays put.
  settings->singleStep = true;
  world->DoStep();
  EXPECT_FALSE(settings->singleStep);
  EXPECT_NEAR(ball->GetPosition().x, 0.1f, 1e-5);
  world->DoStep();
  EXPECT_NEAR(ball->GetPosition().x, 0.1f, 1e-5);

  settings->pause = false;
  world->DoStep();
  // Unpausing resumes normal steps: 0.1 plus 0.1 gives 0.2.
  EXPECT_NEAR(ball->GetPosition().x, 0.2f, 1e-5);
}

TEST_F(WorldTest, StepLengthFollowsHzAndContinuousCollisionFollowsTheSetting) {
  // At 30 Hz a step is 1/30 s: 6 times 1/30 is 0.2.
  settings->hz = 30;
  b2Body* ball = MakeBall("comet", b2Vec2(0, 10));
  ball->SetLinearVelocity(b2Vec2(6, 0));
  world->DoStep();
  EXPECT_NEAR(ball->GetPosition().x, 0.2f, 1e-5);
  EXPECT_TRUE(physicsWorld->GetContinuousPhysics());
  settings->enableTOI = false;
  // Turning enableTOI off takes effect on the next step, which still moves the ball at 30 Hz to
  // 0.4.
  world->DoStep();
  EXPECT_FALSE(physicsWorld->GetContinuousPhysics());
  // With hz at 0 there is no step length, so the ball stays at 0.4.
  settings->hz = 0;
  world->DoStep();
  EXPECT_NEAR(ball->GetPosition().x, 0.4f, 1e-5) << "no step length without a rate";
}

TEST_F(WorldTest, OutlinesTurnWithTheirBodies) {
  struct Case {
    const char* kind;
    float spinDegrees;
    int steps;
  };
  // The expected angle is spin times steps divided by 60. For example, -450 degrees a second over
  // 37 steps gives -277.5 degrees, and 300 over one step gives 5.
  const Case cases[] = {{"comet", 300, 1}, {"comet", -450, 37}, {"splinter", 120, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    b2Body* body = MakeOutlineBody(c.kind, b2Vec2(0, 20), 12);
    // A copy of the outline before any turning; every later outline must equal these points
    // rotated by the body's angle.
    const std::vector<TVertObj> local = UserDataOf(body)->redVertsList;
    body->SetAngularVelocity(c.spinDegrees * DEG_TO_RAD);
    for (int i = 0; i < c.steps; ++i) world->DoStep();
    EXPECT_NEAR(body->GetAngle() * RAD_TO_DEG, c.spinDegrees * c.steps / 60.0f, 0.05);
    const auto& turned = UserDataOf(body)->redVertsList;
    for (std::size_t i = 0; i < local.size(); ++i) {
      const b2Vec2 expected = body->GetWorldVector(local[i].vertice);
      EXPECT_NEAR(turned[i].vertice.x, expected.x, 1e-3);
      EXPECT_NEAR(turned[i].vertice.y, expected.y, 1e-3);
    }
    // Each case's body goes through the kill list so the next case starts at the same spot.
    world->bodyList.push_back(body);
    world->DoStep();
  }
}

TEST_F(WorldTest, OnlyCometsAndSplintersHaveTheirOutlinesTurned) {
  // A bullet with an outline keeps its points as built, even while spinning.
  b2Body* body = MakeOutlineBody("bullet", b2Vec2(0, 20), 8);
  const b2Vec2 first = UserDataOf(body)->redVertsList[0].vertice;
  body->SetAngularVelocity(5);
  world->DoStep();
  EXPECT_EQ(UserDataOf(body)->redVertsList[0].vertice, first);
}

TEST_F(WorldTest, AddObjectKeepsOneObjectPerKind) {
  auto wall = [](float x) {
    auto b = std::make_unique<TBarrier>();
    // Both walls are created with the kind "barrier".
    b->Create("barrier", 1, 1, x, 0, 0.4f);
    return b;
  };
  auto first = wall(10);
  auto second = wall(20);
  TWorldObject* kept = second.get();
  world->AddObject(std::move(first));
  // ObjectList is keyed by kind, so the second object replaces the first rather than sitting
  // beside it.
  world->AddObject(std::move(second));
  ASSERT_EQ(world->ObjectList.size(), 1u);
  EXPECT_EQ(world->ObjectList.at("barrier").get(), kept);
}

// Counts the points that the listener reports.
class CountingListener : public TMyContactListener {
 public:
  // Records each reported pair instead of acting on it.
  void Add(b2Body* a, b2Body* b) override { reports.push_back({a, b}); }
  std::vector<std::pair<b2Body*, b2Body*>> reports;
};

TEST_F(WorldTest, TheListenerReportsEveryNewContactPointOnce) {
  CountingListener listener;
  physicsWorld->SetContactListener(&listener);

  // A box landing flat on the lower wall touches it at two points at once.
  b2BodyDef def;
  def.type = b2_dynamicBody;
  // A box of half-size 1.75 starts just above the lower wall and falls at 6 units a second.
  def.position.Set(0, -32.4f);
  b2Body* box = physicsWorld->CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(1.75f, 1.75f);
  box->CreateFixture(&shape, 1.0f);
  box->SetLinearVelocity(b2Vec2(0, -6));
  int steps = 0;
  while (listener.reports.empty() && steps++ < 60) world->DoStep();
  // A flat face landing gives both contact points in the same step, and each must be reported.
  ASSERT_EQ(listener.reports.size(), 2u);
  for (const auto& [a, b] : listener.reports) {
    // Exactly one body of each pair is the box, and the other is a wall.
    EXPECT_TRUE((a == box) != (b == box));
    EXPECT_EQ(KindOf(a == box ? b : a), "barrier");
  }
  // Resting on the wall: the points persist and are not reported again.
  for (int i = 0; i < 30; ++i) world->DoStep();
  EXPECT_EQ(listener.reports.size(), 2u);
  // Puts back the world's own listener before the local one goes out of scope.
  physicsWorld->SetContactListener(world->contactlistener.get());
}

TEST_F(WorldTest, FreeDropsEveryReferenceIntoTheWave) {
  gameField->PowerUp.emplace();
  gameField->PowerUp->Create();
  // Starts the pickup's sound so the test can check that Free pauses it.
  gameField->PowerUp->_startSound();
  auto powerSound = sounds->playsOf("PowerUp1").at(0).sound;
  world->bodyList.push_back(MakeBall("bullet", b2Vec2(1, 1)));
  world->AddObject(std::make_unique<TBarrier>());

  // Free must clear the engine world, the ship pointers, the pickups, the kill list and the object
  // map in one call.
  world->Free();
  EXPECT_EQ(physicsWorld, nullptr);
  EXPECT_EQ(shipBody, nullptr);
  EXPECT_EQ(ship()._body, nullptr);
  EXPECT_FALSE(gameField->PowerUp.has_value());
  EXPECT_TRUE(powerSound->paused);
  EXPECT_TRUE(world->bodyList.empty());
  EXPECT_TRUE(world->ObjectList.empty());

  // The next wave starts cleanly, and frames without a world do no harm.
  gameField->update();
  world->DoStep();
  world = std::make_unique<TWorld>();
  // Init builds the four walls and the ship again and hands the new body to the player.
  world->Init(-50, -40, 50, 40, 0, 0);
  EXPECT_EQ(ship()._body, shipBody);
  EXPECT_EQ(BodyCount(), 5);
}

TEST_F(WorldTest, InitOverAWorldStillRunningDropsItsReferencesFirst) {
  gameField->WeaponUp.emplace();
  gameField->WeaponUp->Create();
  auto next = std::make_unique<TWorld>();
  next->Init(-50, -40, 50, 40, 0, 0);
  // The assignment destroys the old TWorld only after next->Init has run, so Init itself must have
  // dropped the old wave's pickup.
  world = std::move(next);  // the old wrapper goes after the new world is running
  EXPECT_FALSE(gameField->WeaponUp.has_value());
  EXPECT_NE(shipBody, nullptr);
  EXPECT_EQ(ship()._body, shipBody);
  EXPECT_EQ(BodyCount(), 5);
  for (int i = 0; i < 5; ++i) world->DoStep();
}

// A run fills the engine's pools once: a later wave starts in the emptied engine world of the
// wave before, with the blocks its busiest moments took still there, instead of a new world
// whose pools are filled again in the frame the wave starts.
TEST_F(WorldTest, ALaterWaveStartsInTheEmptiedEngineWorldOfTheWaveBefore) {
  // Forty outline bodies and forty bullets, then 30 steps of contacts, push the engine's pools to
  // a busy wave's size.
  for (int i = 0; i < 40; ++i) {
    MakeOutlineBody(i % 2 ? "comet" : "splinter", b2Vec2(-30.0f + 1.5f * i, i % 5 * 4.0f), 8);
    MakeBall("bullet", b2Vec2(-30.0f + 1.5f * i, -20.0f));
  }
  for (int i = 0; i < 30; ++i) world->DoStep();
  // Only the address is kept; after Free and Init the same engine world must be in use.
  const b2World* engine = physicsWorld.get();
  world->Free();

  // Only Init's allocations are counted.
  StartCountingAllocations();
  world->Init(-50, -40, 50, 40, 0, 0);
  const long allocations = StopCountingAllocations();
  EXPECT_EQ(physicsWorld.get(), engine);
  EXPECT_EQ(BodyCount(), 5) << "the walls and the ship, nothing of the wave before";
  // The reused engine must come back with no leftover contacts from the bodies of the wave before.
  EXPECT_EQ(physicsWorld->GetContactCount(), 0);
  EXPECT_EQ(ship()._body, shipBody);
  // The new listener's, a few at most: none for the engine's pools.
  EXPECT_LE(allocations, 3);
}

}  // namespace
