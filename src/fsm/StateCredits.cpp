/*
 * Runs the credits: each frame draws the credits screen, and the state returns to the title on
 * Space or once the screen says it is done.
 */
#include "fsm/StateCredits.h"

#include "fsm/StateIds.h"
#include "platform/input/Input.h"

TStateCredits::TStateCredits() : TGameState(STATE_CREDITS) {}

void TStateCredits::Enter() { _credits.Init(); }

void TStateCredits::Quit() { flushPresses(); }

void TStateCredits::Update(double) {
  if (endProgramIfAsked(true)) return;
  showScreen(_credits);
}

int TStateCredits::CheckTransitions() {
  if (KeyHit(KEY_SPACE) > 0 || _credits._done) return STATE_INTRO;
  return m_type;
}
