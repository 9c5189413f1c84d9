// The player ship's body: a circle that never sleeps.
#pragma once

#include <string>

#include "physics/WorldObject.h"

class TShip : public TWorldObject {
 public:
  /// Builds the body at the origin in `physicsWorld`; size is the ship's diameter in screen
  /// pixels, angle in degrees. The body also becomes `shipBody`.
  void Create(const std::string& name, float size, float angle);
};
