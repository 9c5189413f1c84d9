#include "physics/World.h"

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <vector>

#include "app/Globals.h"
#include "objects/Comet.h"
#include "objects/GameField.h"
#include "objects/Player.h"
#include "physics/Barrier.h"
#include "physics/Settings.h"
#include "physics/Ship.h"
#include "physics/UserData.h"

namespace {

// The listener installed in the current engine world, so that a wrapper being destroyed knows
// whether the engine world still calls it.
TMyContactListener* installedListener = nullptr;

// Every holder of a body of the current engine world lets go of it.
void DropWorldReferences() {
  if (gameField) gameField->dropWorldBodies();
  shipBody = nullptr;
}

// A destroyed ship body must not stay in the hands of its ship.
void ForgetBody(b2Body* body) {
  if (shipBody == body) shipBody = nullptr;
  if (gameField) gameField->forgetBody(body);
}

// The world runs on the global settings; without them (a bare test world) on the defaults.
TSettings& ActiveSettings() {
  static TSettings defaults;
  return settings ? *settings : defaults;
}

// The engine takes bodies, fixtures, their shapes and the broad phase's nodes from pools that
// grow in blocks as the field fills up, and keeps what is freed for reuse. Filling the pools
// beyond the busiest field of any wave keeps that growth out of play: steady play then
// allocates nothing. Filling them takes milliseconds, too long for the frame a wave starts in:
// they are filled once, for the engine world every wave of a run uses (PrepareEngineWorld).
void FillEnginePools(b2World& engine) {
  constexpr int BODIES = 256;
  constexpr int TRIANGLES_PER_BODY = 6;
  b2BodyDef def;
  def.position.Set(0, -1000);  // far below the field; static bodies never touch each other
  b2PolygonShape triangle;
  const b2Vec2 corners[] = {{0, 0}, {1, 0}, {0, 1}};
  triangle.Set(corners, 3);
  std::vector<b2Body*> bodies;
  bodies.reserve(BODIES);
  for (int i = 0; i < BODIES; ++i) {
    b2Body* body = engine.CreateBody(&def);
    for (int k = 0; k < TRIANGLES_PER_BODY; ++k) body->CreateFixture(&triangle, 0);
    bodies.push_back(body);
  }
  for (b2Body* body : bodies) engine.DestroyBody(body);
}

// The engine world between waves: empty, its pools filled, waiting for the next wave. Never
// destroyed with the program's statics: `physicsWorld` may hand its world back during them.
std::unique_ptr<b2World>& KeptEngineWorld() {
  static auto& kept = *new std::unique_ptr<b2World>;
  return kept;
}

}  // namespace

void PrepareEngineWorld() {
  KeptEngineWorld() = std::make_unique<b2World>(b2Vec2(0, 0));
  FillEnginePools(*KeptEngineWorld());
}

void FreeEngineWorld() { KeptEngineWorld().reset(); }

// The wave's world is gone once every body has gone with its tag; the engine world itself,
// with the blocks its pools hold, is kept for the next wave.
void PhysicsWorldDeleter::operator()(b2World* w) const {
  w->SetContactListener(nullptr);
  installedListener = nullptr;
  for (b2Body* b = w->GetBodyList(); b;) {
    b2Body* next = b->GetNext();
    ReleaseUserData(b);
    w->DestroyBody(b);
    b = next;
  }
  std::unique_ptr<b2World>& kept = KeptEngineWorld();
  if (kept) {
    delete w;
  } else {
    kept.reset(w);
  }
}

TWorld::TWorld() {
  // The kill list of a busy step, so that marking bodies does not grow it during play.
  bodyList.reserve(64);
  _worldAABB.lowerBound.SetZero();
  _worldAABB.upperBound.SetZero();
}

TWorld::~TWorld() {
  // The engine world may outlive this wrapper; it must not call a listener that is gone.
  if (physicsWorld && contactlistener && installedListener == contactlistener.get()) {
    physicsWorld->SetContactListener(nullptr);
    installedListener = nullptr;
  }
}

void TWorld::Init(float lowerX, float lowerY, float upperX, float upperY, float gravX,
                  float gravY) {
  _worldAABB.lowerBound.Set(lowerX, lowerY);
  _worldAABB.upperBound.Set(upperX, upperY);

  if (physicsWorld) {
    DropWorldReferences();
    physicsWorld.reset();
  }
  bodyList.clear();
  ObjectList.clear();

  // The engine has no world box; the bounds are only recorded above.
  if (!KeptEngineWorld()) PrepareEngineWorld();
  physicsWorld.reset(KeptEngineWorld().release());
  physicsWorld->SetGravity(b2Vec2(gravX, gravY));
  physicsWorld->SetAllowSleeping(true);

  contactlistener = std::make_unique<TMyContactListener>();
  physicsWorld->SetContactListener(contactlistener.get());
  installedListener = contactlistener.get();

  struct Wall {
    float halfWidth, halfHeight, x, y;
  };
  static constexpr Wall walls[] = {
      {90, 1, 0, -35},  // lower
      {90, 1, 0, 35},   // upper
      {1, 70, -45, 0},  // left
      {1, 70, 45, 0},   // right
  };
  for (const Wall& w : walls) {
    TBarrier barrier;
    barrier.Create("barrier", w.halfWidth, w.halfHeight, w.x, w.y, restitution);
  }

  TShip ship;
  ship.Create("ship", 30, 0);
  if (gameField && !gameField->player.empty()) gameField->player.front()->_body = ship._body;

  _gravX = gravX;
  _gravY = gravY;
}

void TWorld::SetGravity(b2Vec2 v) {
  if (physicsWorld) physicsWorld->SetGravity(v);
  _gravX = v.x;
  _gravY = v.y;
}

void TWorld::DoStep() {
  if (!physicsWorld) return;
  TSettings& s = ActiveSettings();
  float dt = s.hz > 0.0f ? 1.0f / s.hz : 0.0f;
  if (s.pause) {
    if (s.singleStep)
      s.singleStep = false;
    else
      dt = 0.0f;
  }
  physicsWorld->SetContinuousPhysics(s.enableTOI);
  physicsWorld->Step(dt, s.velocityIterations, s.positionIterations);
  killBodies();
  RotateVerts();
}

void TWorld::killBodies() {
  for (std::size_t i = 0; i < bodyList.size(); ++i) {
    b2Body* body = bodyList[i];
    if (!body) continue;
    // A body listed before has been dealt with; reading it again could touch freed memory.
    if (std::find(bodyList.begin(), bodyList.begin() + i, body) != bodyList.begin() + i) continue;

    const std::string& kind = KindOf(body);
    if (kind == "bullet" || kind == "splinter") {
      DestroyTaggedBody(body);
    } else if (kind == "comet") {
      // Shot on screen it breaks; shot off the left edge, or taken by a wall, it just goes.
      if (UserDataOf(body)->HitBy == "bullet" && body->GetPosition().x > -40.0f)
        TComet::makeSplinter(body);
      DestroyTaggedBody(body);
    } else if (kind == "ship") {
      ForgetBody(body);
      DestroyTaggedBody(body);
    } else if (kind == "powerUp" || kind == "weaponUp") {
      if (gameField) gameField->pickupCollected(body);
      DestroyTaggedBody(body);
    }
  }
  bodyList.clear();
}

void TWorld::AddObject(std::unique_ptr<TWorldObject> o) {
  const std::string key = o->UserData ? o->UserData->Name : std::string();
  ObjectList[key] = std::move(o);
}

void TWorld::RotateVerts() {
  if (!physicsWorld) return;
  const float hz = ActiveSettings().hz;
  if (hz <= 0.0f) return;
  for (b2Body* b = physicsWorld->GetBodyList(); b; b = b->GetNext()) {
    TUserData* tag = UserDataOf(b);
    if (!tag || (tag->Name != "comet" && tag->Name != "splinter")) continue;
    // The angle the body turns in one step at its current angular velocity, in its own sense.
    const b2Rot turn(b->GetAngularVelocity() / hz);
    for (TVertObj& v : tag->redVertsList) v.vertice = b2Mul(turn, v.vertice);
  }
}

void TWorld::Free() {
  DropWorldReferences();
  physicsWorld.reset();
  ObjectList.clear();
  bodyList.clear();
}
