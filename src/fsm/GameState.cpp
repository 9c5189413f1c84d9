/*
 * Implements the helpers that every game state shares: thin wraps over the platform's input, clock
 * and graphics calls, and over the global playfield.
 */
#include "fsm/GameState.h"

#include <cassert>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "screens/InfoScreen.h"

bool TGameState::endProgramIfAsked(bool watchEscape) {
  if (AppTerminate() || (watchEscape && BackHit() > 0)) {
    EndProgram();
    return true;
  }
  return false;
}

void TGameState::flushPresses() {
  FlushKeys();
  FlushJoy(-1);
}

// Integer division truncates: 2999 ms after t gives 1, so a time-out of 3 is reached only once a
// full 3000 ms have passed.
int TGameState::secondsSince(int t) { return (MilliSecs() - t) / 1000; }

THumanPlayer& TGameState::ship() {
  // Without a playfield there is no ship either, and the assert fires.
  THumanPlayer* human = gameField ? gameField->human() : nullptr;
  assert(human && "start-up puts the player's ship on the playfield");
  return *human;
}

void TGameState::showScreen(TInfoScreen& screen) {
  ClearScreen();
  screen.Update();
  FlipScreen(-1);
}
