// Wave 2: a hundred kills under gravity that follows the ship.
#pragma once

#include "fsm/StatePlayWave.h"
#include "waves/WavePlay2.h"

class TStatePlayWave2 : public TStatePlayWave<TWavePlay2> {
 public:
  TStatePlayWave2() : TStatePlayWave(STATE_PLAY_WAVE2, STATE_WAVE3_INTRO) {}

  void Quit() override {
    TStatePlayWave::Quit();
    ship()._refreshPlayer();
  }
};
