// The page before wave 3: the score so far and the wave's twist, over stars that race to
// the left.
#pragma once

#include "screens/InfoScreen.h"

class TWave3IntroScreen : public TInfoScreen {
 public:
  void updateStarfield() override;
  void renderStuff() override;

  int _timeOut = 5;  ///< seconds after which the wave starts by itself
};
