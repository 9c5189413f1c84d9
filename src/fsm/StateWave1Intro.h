// The page before wave 1.
#pragma once

#include "fsm/StateIds.h"
#include "fsm/StateWaveIntro.h"
#include "screens/Wave1IntroScreen.h"

class TStateWave1Intro : public TStateWaveIntro<TWave1IntroScreen> {
 public:
  // Its own id is STATE_WAVE1_INTRO, and STATE_PLAY_WAVE1, the wave it introduces, goes in second.
  TStateWave1Intro() : TStateWaveIntro(STATE_WAVE1_INTRO, STATE_PLAY_WAVE1) {}
};
