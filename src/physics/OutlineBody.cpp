/*
 * Turns an outline into a dynamic body made of one triangle fixture per fan triangle, and records
 * the outline and each triangle in the tag.
 */
#include "physics/OutlineBody.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "physics/TriangulateFan.h"
#include "physics/UserData.h"

b2Body* BuildOutlineBody(const std::vector<triPoint>& outline, TUserData& tag, float x, float y,
                         const OutlineMaterial& material) {
  for (const triPoint& p : outline) tag.redVertsList.emplace_back(b2Vec2(p.X, p.Y));
  // cometList is global and is refilled here, so afterwards it holds only this body's triangles.
  TriangulateFan(outline, cometList);

  b2PolygonShape polygon;
  b2FixtureDef shape;
  shape.shape = &polygon;
  shape.density = material.density;
  shape.friction = material.friction;
  shape.restitution = material.restitution;

  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(x, y);
  def.angle = 0.0f;
  b2Body* body = physicsWorld->CreateBody(&def);

  // CreateFixture recomputes the mass, so after the last triangle it covers the whole outline.
  for (const tri& t : cometList) {
    const std::array<b2Vec2, 3> verts = {b2Vec2(t.p1.X, t.p1.Y), b2Vec2(t.p2.X, t.p2.Y),
                                         b2Vec2(t.p3.X, t.p3.Y)};
    tag.vertsList.push_back(verts);
    // The polygon and the fixture definition are reused for every triangle. CreateFixture copies
    // the shape, so setting new vertices does not change fixtures already made.
    polygon.Set(verts.data(), 3);
    body->CreateFixture(&shape);
  }
  return body;
}
