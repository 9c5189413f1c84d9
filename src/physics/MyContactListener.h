// The contact listener of the wave's physics world: the game's collision rules hang on it.
// It runs inside the engine's step, so it never creates, destroys or moves a body; bodies to
// remove go onto the world's kill list, and the kill list breaks shot comets after the step.
#pragma once

#include <box2d/b2_world_callbacks.h>

class b2Body;

class TMyContactListener : public b2ContactListener {
 public:
  /// Calls Add once for every manifold point that is new in this update, with the bodies of
  /// fixture A and fixture B as the first and second body. Two shapes that start touching at
  /// two points report twice; a point that persists from the last update is not reported again.
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

  /// One new contact point between body1 and body2: applies the rule for their pair of kinds, in
  /// either order. Shots destroy comets and splinters and score for the player, shots collect
  /// pickups, comets, splinters and shots wear down the player's shield, walls take comets,
  /// splinters and shots away. Every call counts in full, so a body touching another at two
  /// points in one step counts twice. Sounds are panned by body1's x.
  virtual void Add(b2Body* body1, b2Body* body2);
};
