/*
 * Creates a static box wall in the physics world and tags it with its name. The object keeps both
 * the body and the tag.
 */
#include "physics/Barrier.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "physics/UserData.h"

void TBarrier::Create(const std::string& name, float halfWidth, float halfHeight, float x, float y,
                      float restitution) {
  b2PolygonShape box;
  box.SetAsBox(halfWidth, halfHeight);
  b2FixtureDef shape;
  shape.shape = &box;
  shape.restitution = restitution;  // density 0: the wall stays static

  b2BodyDef def;
  def.type = b2_staticBody;
  def.position.Set(x, y);
  b2Body* body = physicsWorld->CreateBody(&def);
  body->CreateFixture(&shape);

  // The contact listener picks its rule by this name, for example "barrier" for walls that remove
  // shots and rocks.
  UserData = AttachUserData(body, MakeUserData(name));
  _body = body;
}
