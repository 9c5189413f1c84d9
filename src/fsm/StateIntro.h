// The title. Space, or Start on a pad (button 0 of a raw joystick), starts a game; left alone it gives way, after five
// seconds, to the credits or, when it was the credits that led back here, to the high-score
// table. O, or Y on a pad, opens the options screen in its place; the title waits while it is
// open, and shows its full time again when it closes.
#pragma once

#include "fsm/GameState.h"
#include "screens/IntroScreen.h"
#include "screens/OptionsScreen.h"

class TStateIntro : public TGameState {
 public:
  TStateIntro();

  /// Readies a new game: the ship with three lives, the score at 0.
  void Enter() override;
  void Quit() override;
  void Update(double d) override;
  int CheckTransitions() override;

  TIntroScreen _intro;
  TOptionsScreen _options;

  static constexpr int KEY_O = 'O';
};
