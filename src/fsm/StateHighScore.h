// The high-score table. A score that earns a place is inserted on entry and named by the player;
// the final table then stays five whole seconds. Escape returns to the title at any time.
// However the state is left, and also when the program is closed from it, a name still being
// typed is finished as Enter would finish it and the table is saved, so a new score is never
// lost.
#pragma once

#include "fsm/GameState.h"
#include "screens/HighScore.h"

class TStateHighScore : public TGameState {
 public:
  TStateHighScore();

  /// Reads the table from its file and inserts the running score when it earns a place.
  void Enter() override;
  /// Finishes the entry, saves, sets the score to 0 and renews the stars.
  void Quit() override;
  /// On a close request the table is finished and saved before the program ends.
  void Update(double d) override;
  int CheckTransitions() override;
  /// The program is about to end (TProgramEndMessage): the table is finished and saved.
  int OnMessage(const TFSMMessage& msg) override;

  /// The state's own screen and name entry; the table itself is the global one.
  THighScore _highScore;
};
