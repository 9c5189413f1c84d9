// One of the static walls that enclose the playfield a few units beyond the screen edges.
#pragma once

#include <string>

#include "physics/WorldObject.h"

class TBarrier : public TWorldObject {
 public:
  /// A static box of the given half extents centred at (x, y) in `physicsWorld`.
  void Create(const std::string& name, float halfWidth, float halfHeight, float x, float y,
              float restitution);
};
