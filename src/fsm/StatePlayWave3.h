// Wave 3: fifty seconds with comets from every edge. However it ends, the crowd boos and the
// ship is made new for the next game.
#pragma once

#include "fsm/StatePlayWave.h"
#include "objects/SoundEffect.h"
#include "waves/WavePlay3.h"

class TStatePlayWave3 : public TStatePlayWave<TWavePlay3> {
 public:
  TStatePlayWave3() : TStatePlayWave(STATE_PLAY_WAVE3, STATE_HIGHSCORE) {}

  void Enter() override {
    TStatePlayWave::Enter();
    ship()._refreshPlayer();
  }

  void Quit() override {
    flushPresses();
    if (soundEngine && sndBoo1) soundEngine->Play2DSource(sndBoo1, false, false, false, false);
    cleanUpWave();
    ship()._resetPlayer();
  }
};
