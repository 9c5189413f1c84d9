#include "physics/MyContactListener.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

void TMyContactListener::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
  const b2Manifold* manifold = contact->GetManifold();
  b2PointState before[b2_maxManifoldPoints];
  b2PointState now[b2_maxManifoldPoints];
  b2GetPointStates(before, now, oldManifold, manifold);
  b2Body* body1 = contact->GetFixtureA()->GetBody();
  b2Body* body2 = contact->GetFixtureB()->GetBody();
  for (int i = 0; i < manifold->pointCount; ++i) {
    if (now[i] == b2_addState) Add(body1, body2);
  }
}

// The game's rules for each pair of kinds arrive with the comets, splinters and particles they
// act on; until then a contact has only its physical effect.
void TMyContactListener::Add(b2Body*, b2Body*) {}
