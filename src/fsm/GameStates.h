// The ten states of the game's flow, created once at start-up and reused for every game.
#pragma once

#include <memory>
#include <vector>

#include "fsm/FSMState.h"

/// The ten states in the order start-up adds them; the first is the title, the default state.
std::vector<std::unique_ptr<TFSMState>> CreateGameStates();
