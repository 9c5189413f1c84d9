#include "fsm/StateIntro.h"

#include "app/Globals.h"
#include "fsm/FSMMachine.h"
#include "fsm/StateIds.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/Clock.h"
#include "platform/input/Input.h"
#include "screens/Joysticks.h"

TStateIntro::TStateIntro() : TGameState(STATE_INTRO) {}

void TStateIntro::Enter() {
  _intro._startTime = MilliSecs();
  ship()._resetPlayer();
  // A game that ended without a place in the table leaves its score behind; the next game must
  // not add to it.
  score = 0;
}

void TStateIntro::Quit() { flushPresses(); }

void TStateIntro::Update(double) {
  if (_options.isOpen()) {
    // Escape and Back belong to the options screen: they lead back to the title.
    if (endProgramIfAsked(false)) return;
    ListJoysticks(joystickPorts);
    showScreen(_options);
    if (!_options.isOpen()) {
      // Back on the title for its whole time, and nothing pressed on the options starts a game.
      _intro._startTime = MilliSecs();
      flushPresses();
      showScreen(_intro);
    }
    return;
  }
  if (endProgramIfAsked(true)) return;
  // A pad plugged in or pulled out shows on the legend at once, and can start the game.
  ListJoysticks(joystickPorts);
  showScreen(_intro);
}

int TStateIntro::CheckTransitions() {
  if (_options.isOpen()) return m_type;
  bool openOptions = KeyHit(KEY_O) > 0;
  for (int port = 0; port < MAX_JOYSTICKS; ++port) {
    openOptions = PadHit(PadButton::North, port) > 0 || openOptions;
  }
  if (openOptions) {
    _options.open();
    return m_type;
  }
  if (ActionHit(Action::Start, KEYBOARD) > 0) {
    ship()._keyboard = true;
    return STATE_WAVE1_INTRO;
  }
  for (std::size_t i = 0; i + 1 < joystickPorts.size(); i += 2) {
    const int port = joystickPorts[i + 1];
    if (ActionHit(Action::Start, port) > 0) {
      ship()._keyboard = false;
      ship()._joyPort = port;
      return STATE_WAVE1_INTRO;
    }
  }
  if (secondsSince(_intro._startTime) > _intro._timeOut) {
    const bool afterCredits = stateMachine && stateMachine->lastState == STATE_CREDITS;
    return afterCredits ? STATE_HIGHSCORE : STATE_CREDITS;
  }
  return m_type;
}
