#include "fsm/StateGameOver.h"

#include "app/Globals.h"
#include "fsm/ProgramEndMessage.h"
#include "fsm/StateIds.h"
#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "screens/HighScore.h"

TStateGameOver::TStateGameOver() : TGameState(STATE_GAMEOVER) {}

void TStateGameOver::Enter() {
  flushPresses();
  _screen._startTime = MilliSecs();
  _scoreKept = false;
}

void TStateGameOver::Quit() { flushPresses(); }

void TStateGameOver::Update(double) {
  if (AppTerminate()) {
    keepScore();
    EndProgram();
    return;
  }
  showScreen(_screen);
}

int TStateGameOver::CheckTransitions() {
  if (secondsSince(_screen._startTime) < _screen._timeOut) return m_type;
  if (highScore && highScore->findLowerScore() > 0) return STATE_HIGHSCORE;
  return STATE_INTRO;
}

int TStateGameOver::OnMessage(const TFSMMessage& msg) {
  if (!dynamic_cast<const TProgramEndMessage*>(&msg)) return 0;
  keepScore();
  return 1;
}

void TStateGameOver::keepScore() {
  if (_scoreKept || !highScore || highScore->findLowerScore() <= 0) return;
  _scoreKept = true;
  // The visit of the table that the close request cut short, run to its end at once: the same
  // file read, the same place, and the name the table stores when closed before one was typed.
  THighScore table;
  table.LoadFile();
  table.Init();
  table.finishAndSave();
}
