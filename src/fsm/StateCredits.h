// The scrolling credits, shown when the title is left alone. Space, or the end of the credits,
// returns to the title.
#pragma once

#include "fsm/GameState.h"
#include "screens/Credits.h"

class TStateCredits : public TGameState {
 public:
  TStateCredits();

  /// The credits start again from the bottom on every showing.
  void Enter() override;
  void Quit() override;
  void Update(double d) override;
  int CheckTransitions() override;

  TCredits _credits;
};
