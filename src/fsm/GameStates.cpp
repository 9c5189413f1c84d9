/*
 * Builds the game's ten states, each of which takes its id from StateIds.h in its own constructor;
 * start-up hands them to the machine in this order.
 */
#include "fsm/GameStates.h"

#include "fsm/GameState.h"
#include "fsm/StateCredits.h"
#include "fsm/StateGameOver.h"
#include "fsm/StateHighScore.h"
#include "fsm/StateIds.h"
#include "fsm/StateIntro.h"
#include "fsm/StatePlayWave1.h"
#include "fsm/StatePlayWave2.h"
#include "fsm/StatePlayWave3.h"
#include "fsm/StateWave1Intro.h"
#include "fsm/StateWave2Intro.h"
#include "fsm/StateWave3Intro.h"

std::vector<std::unique_ptr<TFSMState>> CreateGameStates() {
  std::vector<std::unique_ptr<TFSMState>> states;
  // The title comes first, as the header promises for the default state. The rest follow the order
  // of play: each wave's intro and play state, then the credits, the table and game over. Look-ups
  // by id find the first state added, so the order would matter only if two ids were the same.
  states.push_back(std::make_unique<TStateIntro>());
  states.push_back(std::make_unique<TStateWave1Intro>());
  states.push_back(std::make_unique<TStatePlayWave1>());
  states.push_back(std::make_unique<TStateWave2Intro>());
  states.push_back(std::make_unique<TStatePlayWave2>());
  states.push_back(std::make_unique<TStateWave3Intro>());
  states.push_back(std::make_unique<TStatePlayWave3>());
  states.push_back(std::make_unique<TStateCredits>());
  states.push_back(std::make_unique<TStateHighScore>());
  states.push_back(std::make_unique<TStateGameOver>());
  return states;
}
