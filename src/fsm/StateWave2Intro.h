// The page before wave 2.
#pragma once

#include "fsm/StateIds.h"
#include "fsm/StateWaveIntro.h"
#include "screens/Wave2IntroScreen.h"

class TStateWave2Intro : public TStateWaveIntro<TWave2IntroScreen> {
 public:
  // Its own id is STATE_WAVE2_INTRO, and STATE_PLAY_WAVE2, the wave it introduces, goes in second.
  TStateWave2Intro() : TStateWaveIntro(STATE_WAVE2_INTRO, STATE_PLAY_WAVE2) {}
};
