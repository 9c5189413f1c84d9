#include "fsm/GameStates.h"

#include "fsm/GameState.h"
#include "fsm/StateCredits.h"
#include "fsm/StateGameOver.h"
#include "fsm/StateHighScore.h"
#include "fsm/StateIds.h"
#include "fsm/StateIntro.h"
#include "fsm/StateWave1Intro.h"
#include "fsm/StateWave2Intro.h"
#include "fsm/StateWave3Intro.h"
#include "platform/Graphics.h"

namespace {

// Holds the place of a wave until the waves are built: an empty frame; Escape or a close request
// ends the program.
class TWaveToCome : public TGameState {
 public:
  using TGameState::TGameState;
  int CheckTransitions() override { return m_type; }
  void Update(double) override {
    if (endProgramIfAsked(true)) return;
    ClearScreen();
    FlipScreen(-1);
  }
};

}  // namespace

std::vector<std::unique_ptr<TFSMState>> CreateGameStates() {
  std::vector<std::unique_ptr<TFSMState>> states;
  states.push_back(std::make_unique<TStateIntro>());
  states.push_back(std::make_unique<TStateWave1Intro>());
  states.push_back(std::make_unique<TWaveToCome>(STATE_PLAY_WAVE1));
  states.push_back(std::make_unique<TStateWave2Intro>());
  states.push_back(std::make_unique<TWaveToCome>(STATE_PLAY_WAVE2));
  states.push_back(std::make_unique<TStateWave3Intro>());
  states.push_back(std::make_unique<TWaveToCome>(STATE_PLAY_WAVE3));
  states.push_back(std::make_unique<TStateCredits>());
  states.push_back(std::make_unique<TStateHighScore>());
  states.push_back(std::make_unique<TStateGameOver>());
  return states;
}
