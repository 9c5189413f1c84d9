// The page before wave 1: it announces the wave over stars that race to the left.
#pragma once

#include "screens/InfoScreen.h"

class TWave1IntroScreen : public TInfoScreen {
 public:
  void updateStarfield() override;
  void renderStuff() override;

  int _timeOut = 5;  ///< seconds after which the wave starts by itself
};
