/*
 * Builds, for each test, the state a wave plays on: a virtual clock, a fixed seed, a recording
 * sound engine installed as the global one with the game's named sources, settings, a 40x30
 * playfield holding one human player, and a physics world. frame() advances that state in the
 * order play does, playfield update before physics step. bodiesOfKind and ShootAsThePlayer work
 * directly on the global physicsWorld. TearDown clears everything SetUp made, so no test sees
 * another's bodies, sounds or input.
 */
#include "support/PlayWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/Settings.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "platform/input/Input.h"
#include "base/Random.h"

void PlayWorldTest::SetUp() {
  SetClock(&clock);
  SeedRnd(1);
  Input().releaseAll();

  // The raw pointer is taken before the unique_ptr moves into the global soundEngine, so `sounds`
  // stays usable for as long as that global owns the recorder.
  auto recorder = std::make_unique<RecordingSoundEngine>();
  sounds = recorder.get();
  soundEngine = std::move(recorder);
  // Each sound global points at a source owned by the recorder; TearDown nulls them before
  // resetting the engine so none is left dangling.
  sndLaserShot1 = sounds->addSource("LaserShot1");
  sndLaserShot2 = sounds->addSource("LaserShot2");
  sndPowerUp1 = sounds->addSource("PowerUp1");
  sndFrequence1 = sounds->addSource("Frequence1");
  sndShieldsUp1 = sounds->addSource("ShieldsUp1");
  sndWarning = sounds->addSource("Warning");
  sndExplo1 = sounds->addSource("Explo1");

  settings = std::make_unique<TSettings>();
  gameField = std::make_unique<TGameField>();
  gameField->setSize(0, 0, 40, 30);
  auto human = std::make_unique<THumanPlayer>();
  human->_playerNo = 1;
  human->_type = "human";
  human->_resetPlayer();
  gameField->addPlayer(std::move(human));

  world = std::make_unique<TWorld>();
  world->Init(-50, -40, 50, 40, 0, 0);
}

void PlayWorldTest::TearDown() {
  // The null check lets TearDown run even when SetUp stopped before the world was made; Free runs
  // before the pointer is released.
  if (world) world->Free();
  world.reset();
  gameField.reset();
  settings.reset();
  sndLaserShot1 = sndLaserShot2 = sndPowerUp1 = sndFrequence1 = sndShieldsUp1 = sndWarning =
      sndExplo1 = nullptr;
  soundEngine.reset();
  // The clock belongs to the fixture and dies with it, so the global must stop pointing at it.
  SetClock(nullptr);
  Input().releaseAll();
  // Joystick axes are zeroed in a call of their own, besides releaseAll.
  Input().setJoyAxes(0, 0, 0);
}

void PlayWorldTest::frame() {
  gameField->update();
  world->DoStep();
}

std::vector<b2Body*> PlayWorldTest::bodiesOfKind(const std::string& kind) {
  std::vector<b2Body*> found;
  // Walks the engine's linked list of bodies; the result is empty when no tag matches.
  for (b2Body* b = physicsWorld->GetBodyList(); b; b = b->GetNext())
    if (KindOf(b) == kind) found.push_back(b);
  return found;
}

THumanPlayer& PlayWorldTest::ship() { return *gameField->human(); }

b2Body* ShootAsThePlayer(b2Vec2 at, b2Vec2 velocity) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.bullet = true;
  def.position = at;
  b2Body* shot = physicsWorld->CreateBody(&def);
  b2CircleShape circle;
  circle.m_radius = 0.3f;
  b2FixtureDef shape;
  shape.shape = &circle;
  shape.density = 0.1f;
  shape.restitution = 0.05f;
  shot->CreateFixture(&shape);
  // The "human" source marks the body as the player's shot; bullet=true makes Box2D sweep it
  // continuously so a fast shot cannot pass through thin bodies between steps.
  AttachUserData(shot, MakeUserData("bullet"))->Source = "human";
  shot->SetLinearVelocity(velocity);
  return shot;
}
