// Wave 1's comets come in at the right edge at a random height and drift left.
#pragma once

#include "waves/Randomizer.h"

class RandWave1 : public TRandomizer {
 public:
  const Values& Randomize() override { return enterAt(RIGHT); }
};
