// The page shown when the last life is lost, over stars that drift slowly toward the viewer.
#pragma once

#include "screens/InfoScreen.h"

class TGameOverScreen : public TInfoScreen {
 public:
  void updateStarfield() override;
  void renderStuff() override;

  int _timeOut = 3;  ///< seconds the page stays before the game goes on, whatever is pressed
};
