/*
 * Runs the high-score table: Enter loads and fills it, and each frame shows it. It is finished and
 * saved on every way out: when the state is left, on a close request, and on a TProgramEndMessage.
 */
#include "fsm/StateHighScore.h"

#include "app/Globals.h"
#include "fsm/ProgramEndMessage.h"
#include "fsm/StateIds.h"
#include "platform/loop/App.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "render/StarField.h"

TStateHighScore::TStateHighScore() : TGameState(STATE_HIGHSCORE) {}

void TStateHighScore::Enter() {
  flushPresses();
  _highScore.LoadFile();
  _highScore.Init();
}

void TStateHighScore::Quit() {
  flushPresses();
  // The score is cleared only after the visit, because Enter needed it for the insert; the stars
  // are then renewed.
  score = 0;
  _highScore.finishAndSave();
  starList.clear();
  if (starField) starField->fill(100);
}

void TStateHighScore::Update(double) {
  if (AppTerminate()) {
    _highScore.finishAndSave();
    EndProgram();
    return;
  }
  showScreen(_highScore);
}

int TStateHighScore::CheckTransitions() {
  if (BackHit() > 0) return STATE_INTRO;
  // Leaving on time needs both the minimum time and a finished entry; the Escape check above skips
  // both.
  if (secondsSince(_highScore._startTime) >= _highScore._timeOut && _highScore._done) {
    return STATE_INTRO;
  }
  return m_type;
}

int TStateHighScore::OnMessage(const TFSMMessage& msg) {
  if (!dynamic_cast<const TProgramEndMessage*>(&msg)) return 0;
  _highScore.finishAndSave();
  return 1;
}
