// The page after the last life is lost. It stays at least three whole seconds, whatever is
// pressed, and ignores Escape; then it goes to the high-score table when the score earns a place,
// otherwise back to the title. Closed before the table is reached, it keeps a score that earns
// a place as the table keeps one closed before it was named, so the score is never lost.
#pragma once

#include "fsm/GameState.h"
#include "screens/GameOverScreen.h"

class TStateGameOver : public TGameState {
 public:
  TStateGameOver();

  void Enter() override;
  void Quit() override;
  /// On a close request a score that earns a place is stored before the program ends.
  void Update(double d) override;
  int CheckTransitions() override;
  /// The program is about to end (TProgramEndMessage): a score that earns a place is stored.
  int OnMessage(const TFSMMessage& msg) override;

  TGameOverScreen _screen;

 private:
  /// Puts the running score into the table and its file, unnamed, when it earns a place; once
  /// a visit.
  void keepScore();

  bool _scoreKept = false;
};
