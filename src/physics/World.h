// The physics world of one wave: makes the engine world with its walls and the ship's body,
// advances it one fixed step per frame, destroys the bodies that were marked during the step,
// and keeps the outlines of comets and splinters turned with their bodies.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <box2d/b2_collision.h>
#include <box2d/b2_math.h>

#include "physics/MyContactListener.h"
#include "physics/WorldObject.h"

class b2Body;

/// Makes the engine world that the waves of a run play in, one after the other, with its pools
/// filled for the busiest field, so that no wave start has to fill them. One kept from an
/// earlier run is dropped: every run starts from the same engine state, and the same seed and
/// input play the same game. Start-up calls it; a world made without it makes its own.
void PrepareEngineWorld();
/// Frees the engine world kept between waves: the end of a run.
void FreeEngineWorld();

class TWorld {
 public:
  static constexpr float restitution = 0.4f;  ///< restitution of the walls

  TWorld();
  ~TWorld();
  TWorld(const TWorld&) = delete;
  TWorld& operator=(const TWorld&) = delete;

  /// Makes a fresh `physicsWorld` (replacing any earlier one and dropping every reference into
  /// it), installs the contact listener, builds the four walls and the ship's body, and gives
  /// that body to the playfield's first ship. The engine world is the run's, emptied of the
  /// wave before (see PrepareEngineWorld).
  void Init(float lowerX, float lowerY, float upperX, float upperY, float gravX, float gravY);
  void SetGravity(b2Vec2 v);
  /// One step of 1/hz seconds (zero while paused unless a single step is asked for), then
  /// killBodies and RotateVerts.
  void DoStep();
  /// Destroys the bodies on the kill list, each once however often it is listed, and empties
  /// the list. Walls are never destroyed.
  void killBodies();
  /// Keeps `o` under its tag's kind; a later object of the same kind replaces the earlier one.
  void AddObject(std::unique_ptr<TWorldObject> o);
  /// Turns the outline of every comet and splinter by the angle its body turns in one step.
  void RotateVerts();
  /// The end of a wave: frees the engine world with all its bodies and their tags, drops every
  /// reference into it (the ship's body, `shipBody`, the pickups on the playfield, whose sounds
  /// stop), and empties the object map and the kill list.
  void Free();

  std::map<std::string, std::unique_ptr<TWorldObject>> ObjectList;
  /// The kill list: bodies to destroy after the current step.
  std::vector<b2Body*> bodyList;
  std::unique_ptr<TMyContactListener> contactlistener;
  b2AABB _worldAABB;
  float _gravX = 0.0f;
  float _gravY = 0.0f;
};
