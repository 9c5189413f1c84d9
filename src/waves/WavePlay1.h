// Wave 1: 50 seconds against comets coming in from the right, no gravity; the stars drift left.
#pragma once

#include "waves/Level.h"

class TWavePlay1 : public TLevel {
 public:
  TWavePlay1();
  /// Gravity becomes (x, y), for the world and for the compass.
  void _setGrav(float x, float y) override;
  void updateStarField() override;
};
