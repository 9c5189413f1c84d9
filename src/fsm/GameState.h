// What the states of the game's flow share: the id each takes on every reset, the end of the
// program on a close request or Escape, the whole seconds of their timers, and the frame of a
// state that shows one screen.
#pragma once

#include "fsm/FSMState.h"

class THumanPlayer;
class TInfoScreen;

class TGameState : public TFSMState {
 public:
  explicit TGameState(int id) : _id(id) {}

  /// Takes the state's id.
  void Init() override { m_type = _id; }

 protected:
  /// Ends the program when a close request arrived or, with watchEscape, when Escape (or a
  /// pad's Back) was hit.
  /// True when it did: the frame's work is then skipped (it only returns where a test stands in
  /// for the end of the program).
  static bool endProgramIfAsked(bool watchEscape);
  /// Forgets the counted key presses, typed characters and joystick button presses, so that a
  /// press meant for one screen never acts on the next one.
  static void flushPresses();
  /// Whole seconds since the time t, a MilliSecs() reading.
  static int secondsSince(int t);
  /// The player's ship, which lives on the playfield for the whole run.
  static THumanPlayer& ship();
  /// One frame of a page: clear, let the screen draw, present.
  static void showScreen(TInfoScreen& screen);

 private:
  int _id;
};
