// The page before wave 3.
#pragma once

#include "fsm/StateIds.h"
#include "fsm/StateWaveIntro.h"
#include "screens/Wave3IntroScreen.h"

class TStateWave3Intro : public TStateWaveIntro<TWave3IntroScreen> {
 public:
  TStateWave3Intro() : TStateWaveIntro(STATE_WAVE3_INTRO, STATE_PLAY_WAVE3) {}
};
