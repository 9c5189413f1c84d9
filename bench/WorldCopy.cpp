/*
 * Builds a new b2World from an existing one. The world's flags are copied first, then each body
 * with its motion state and fixtures, and then its mass. Bodies and fixtures are each gathered
 * into a vector and created in reverse, so the copy's lists keep the source's order.
 */
#include "WorldCopy.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <vector>

std::unique_ptr<b2World> CopyWorld(const b2World& from) {
  auto to = std::make_unique<b2World>(from.GetGravity());
  to->SetAllowSleeping(from.GetAllowSleeping());
  to->SetWarmStarting(from.GetWarmStarting());
  to->SetContinuousPhysics(from.GetContinuousPhysics());
  to->SetSubStepping(from.GetSubStepping());

  // The engine lists the newest body first; copying oldest first gives the copy the same order.
  std::vector<const b2Body*> bodies;
  for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
  for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
    const b2Body& b = **it;
    b2BodyDef def;
    def.type = b.GetType();
    def.position = b.GetPosition();
    def.angle = b.GetAngle();
    def.linearVelocity = b.GetLinearVelocity();
    def.angularVelocity = b.GetAngularVelocity();
    def.linearDamping = b.GetLinearDamping();
    def.angularDamping = b.GetAngularDamping();
    def.allowSleep = b.IsSleepingAllowed();
    def.awake = b.IsAwake();
    def.fixedRotation = b.IsFixedRotation();
    def.bullet = b.IsBullet();
    def.enabled = b.IsEnabled();
    def.gravityScale = b.GetGravityScale();
    b2Body* copy = to->CreateBody(&def);
    std::vector<const b2Fixture*> fixtures;
    for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    for (auto f = fixtures.rbegin(); f != fixtures.rend(); ++f) {
      b2FixtureDef fd;
      // Only a pointer to the source's shape is given; CreateFixture clones it, so the copy owns
      // shapes of its own.
      fd.shape = (*f)->GetShape();
      fd.density = (*f)->GetDensity();
      fd.friction = (*f)->GetFriction();
      fd.restitution = (*f)->GetRestitution();
      fd.restitutionThreshold = (*f)->GetRestitutionThreshold();
      fd.isSensor = (*f)->IsSensor();
      fd.filter = (*f)->GetFilterData();
      copy->CreateFixture(&fd);
    }
    // The game may have set the mass apart from the shapes.
    b2MassData mass;
    b.GetMassData(&mass);
    // Box2D ignores set mass data for static and kinematic bodies, so only dynamic ones take it.
    // This replaces the mass their fixtures' densities gave.
    if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
  }
  return to;
}
