// A replayed run against the states its recording went through.
#pragma once

#include <cstdint>
#include <vector>

class TGameRun;

/// Steps `run` once for each of `states` (HashGameState after every frame of the recorded run)
/// and fails the test at each frame whose state differs, stopping after the third.
void ExpectStatesAlike(TGameRun& run, const std::vector<std::uint64_t>& states);
