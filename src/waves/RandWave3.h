// Wave 3's comets come in at any of the four edges, picked at random for each comet, and move
// inward across that edge.
#pragma once

#include "waves/Randomizer.h"

class RandWave3 : public TRandomizer {
 public:
  /// Draws the edge first (Rand(1, 4)), then the values of a comet entering across it.
  const Values& Randomize() override;
};
