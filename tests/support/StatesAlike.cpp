/*
 * Steps the replay and compares each frame's game-state hash with the recorded one; the differing
 * counter ends the loop after three failed frames.
 */
#include "support/StatesAlike.h"

#include <gtest/gtest.h>

#include "app/GameStateHash.h"
#include "harness/GameRun.h"

void ExpectStatesAlike(TGameRun& run, const std::vector<std::uint64_t>& states) {
  int differing = 0;
  for (std::size_t frame = 0; frame < states.size() && differing < 3; ++frame) {
    run.step();
    if (HashGameState() != states[frame]) {
      ++differing;
      ADD_FAILURE() << "the replay differs at frame " << frame;
    }
  }
}
