// Wave 3: 50 seconds against comets coming in from every edge, no gravity; the stars recede.
#pragma once

#include "waves/Level.h"

class TWavePlay3 : public TLevel {
 public:
  TWavePlay3();
  /// Gravity becomes (x, y), for the world and for the compass.
  void _setGrav(float x, float y) override;
  void updateStarField() override;
};
