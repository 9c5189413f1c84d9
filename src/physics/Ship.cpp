/*
 * Builds the player ship: a dynamic circle at the origin, tagged with its kind and kept in both
 * `shipBody` and `_body`, never allowed to sleep.
 */
#include "physics/Ship.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "physics/Angles.h"
#include "physics/UserData.h"

void TShip::Create(const std::string& name, float size, float angle) {
  b2CircleShape circle;
  // Pixel diameter to radius in units: a size of 30 gives 15 / PIXELS_PER_UNIT_X.
  circle.m_radius = size / 2.0f / PIXELS_PER_UNIT_X;
  b2FixtureDef shape;
  shape.shape = &circle;
  shape.density = 1.0f;
  shape.friction = 0.1f;
  shape.restitution = 0.9f;

  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.angle = angle * DEG_TO_RAD;
  def.position.Set(0.0f, 0.0f);
  b2Body* body = physicsWorld->CreateBody(&def);
  shipBody = body;
  body->CreateFixture(&shape);

  AttachUserData(body, MakeUserData(name));
  body->SetSleepingAllowed(false);
  _body = body;
}
