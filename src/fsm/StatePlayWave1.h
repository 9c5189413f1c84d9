// Wave 1: fifty seconds without gravity.
#pragma once

#include "fsm/StatePlayWave.h"
#include "waves/WavePlay1.h"

class TStatePlayWave1 : public TStatePlayWave<TWavePlay1> {
 public:
  TStatePlayWave1() : TStatePlayWave(STATE_PLAY_WAVE1, STATE_WAVE2_INTRO) {}

  void Enter() override {
    TStatePlayWave::Enter();
    // Zero gravity is set only after the base Enter has made the wave's fresh physics world.
    _level._setGrav(0, 0);
  }

  void Quit() override {
    TStatePlayWave::Quit();
    ship()._refreshPlayer();
  }
};
