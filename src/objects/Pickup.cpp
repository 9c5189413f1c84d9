/*
 * Builds a pickup's box body at a random spot with a random drift. Each frame it then checks the
 * lifetime, pans the sound and wraps the body at the playfield edges. The sound is started paused
 * when the pickup is constructed. Subclasses supply the body slot that Create fills and that
 * Update and the contact rules read.
 */
#include "objects/Pickup.h"

#include <utility>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "objects/SoundEffect.h"
#include "physics/UserData.h"
#include "platform/loop/Clock.h"
#include "base/Random.h"

TPickup::TPickup(TISoundSource* source, std::string kind)
    : _sound(PlayEffect(source, true)), _kind(std::move(kind)) {}

void TPickup::Create() {
  if (!physicsWorld) return;
  b2PolygonShape box;
  box.SetAsBox(1.75f, 1.75f);
  b2FixtureDef shape;
  shape.shape = &box;
  shape.density = 1.0f;
  shape.friction = 0.3f;
  shape.restitution = 0.3f;

  // Drawn in this order: the drift (always leftward), then the spot anywhere on the screen.
  const float vx = static_cast<float>((RndFloat() - 1.0) * settings.cometXSpeed);
  const float vy = static_cast<float>((RndFloat() - 0.5) * settings.cometYSpeed);
  // A draw of 0.75 gives px 20; the spot range is a fixed 40 by 30, not read from settings.
  const float px = static_cast<float>((RndFloat() * 2.0 - 1.0) * 40.0);
  const float py = static_cast<float>((RndFloat() * 2.0 - 1.0) * 30.0);

  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(px, py);
  b2Body* body = physicsWorld->CreateBody(&def);
  body->CreateFixture(&shape);
  // The new body's angle is 0, so GetWorldVector returns (vx, vy) unchanged.
  body->SetLinearVelocity(body->GetWorldVector(b2Vec2(vx, vy)));
  AttachUserData(body, MakeUserData(_kind));
  pickupBody() = body;
}

void TPickup::Update() {
  b2Body* body = pickupBody();
  if (!body) return;
  // With the 8000 ms lifetime, a pickup placed at 1000 ms is marked at 9001 ms.
  if (static_cast<double>(MilliSecs()) - _createdTime > _lifetime) _killMe = true;
  _setPan(body->GetPosition().x);
  // Copy before wrapping, because _wrap tests the freshly copied _x and _y.
  _copyFrom(body);
  _wrap(body);
}

void TPickup::_startSound() {
  if (!_sound) return;
  _sound->SetVolume(0.75f);
  _sound->SetPaused(false);
}

void TPickup::_endSound() {
  if (_sound) _sound->SetPaused(true);
}

void TPickup::_setPan(float x) {
  if (_sound) _sound->SetPan(x / settings.PlayFieldW);
}
