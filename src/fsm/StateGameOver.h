// The page after the last life is lost. It stays at least three whole seconds, whatever is
// pressed, and ignores Escape; then it goes to the high-score table when the score earns a place,
// otherwise back to the title.
#pragma once

#include "fsm/GameState.h"
#include "screens/GameOverScreen.h"

class TStateGameOver : public TGameState {
 public:
  TStateGameOver();

  void Enter() override;
  void Quit() override;
  void Update(double d) override;
  int CheckTransitions() override;

  TGameOverScreen _screen;
};
