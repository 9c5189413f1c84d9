#include "fsm/StateGameOver.h"

#include "app/Globals.h"
#include "fsm/StateIds.h"
#include "platform/Clock.h"
#include "screens/HighScore.h"

TStateGameOver::TStateGameOver() : TGameState(STATE_GAMEOVER) {}

void TStateGameOver::Enter() {
  flushPresses();
  _screen._startTime = MilliSecs();
}

void TStateGameOver::Quit() { flushPresses(); }

void TStateGameOver::Update(double) {
  if (endProgramIfAsked(false)) return;
  showScreen(_screen);
}

int TStateGameOver::CheckTransitions() {
  if (secondsSince(_screen._startTime) < _screen._timeOut) return m_type;
  if (highScore && highScore->findLowerScore() > 0) return STATE_HIGHSCORE;
  return STATE_INTRO;
}
