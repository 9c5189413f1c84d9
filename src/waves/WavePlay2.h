// Wave 2: ends after 100 kills; at most 20 comets, coming in from the right. Gravity pulls
// toward the part of the field where the ship is, and the stars drift with it.
#pragma once

#include "waves/Level.h"

class TWavePlay2 : public TLevel {
 public:
  TWavePlay2();
  /// Ignores x and y: gravity follows the ship's position (see the table in the source), and
  /// is applied to the world in every call, also when it did not change.
  void _setGrav(float x, float y) override;
  void updateStarField() override;
};
