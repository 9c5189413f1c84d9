/*
 * Each comet gets a randomly drawn edge, then enters across it.
 */
#include "waves/RandWave3.h"

#include "base/Random.h"

const TRandomizer::Values& RandWave3::Randomize() { return enterAt(Rand(RIGHT, BOTTOM)); }
