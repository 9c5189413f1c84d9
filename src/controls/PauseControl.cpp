#include "controls/PauseControl.h"

#include "app/Globals.h"
#include "controls/ControlBindings.h"
#include "controls/VolumeControl.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "render/PlayerOverlay.h"

namespace {

// The player's ship, when there is one.
THumanPlayer* Player() { return gameField ? gameField->human() : nullptr; }

// The player plays with a pad that is no longer plugged in.
bool PlayersPadGone() {
  const THumanPlayer* player = Player();
  return player && !player->_keyboard && !JoyPresent(player->_joyPort);
}

// The first pad whose Start was pressed, or -1. Asked only while paused: elsewhere the presses
// belong to the states (the title's start, an intro's skip).
int PadThatGoesOn() {
  int found = -1;
  for (int port = 0; port < MAX_JOYSTICKS; ++port) {
    if (ActionHit(Action::Start, port) > 0 && found < 0) found = port;
  }
  return found;
}

}  // namespace

bool TPauseControl::update(bool waveInPlay) {
  // Every key is asked every frame, so that a press outside a wave does not pause the next.
  const int pauseKeys = KeyHit(KEY_P) + KeyHit(KEY_PAUSE);
  const bool focusLost = Input().takeFocusLoss();
  const bool waveBegins = waveInPlay && !_waveWasInPlay;
  _waveWasInPlay = waveInPlay;
  if (_paused) {
    if (BackHit() > 0) {
      EndProgram();
      return true;
    }
    const int pad = PadThatGoesOn();
    if (pad >= 0) {
      // The pad in the player's hands, maybe plugged in again on another port, plays on.
      if (THumanPlayer* player = Player(); player && !player->_keyboard) player->_joyPort = pad;
      resume();
    } else if (pauseKeys > 0) {
      // With the pad gone, the keyboard takes the ship over.
      if (PlayersPadGone()) Player()->_keyboard = true;
      resume();
    }
  } else if (waveInPlay && (pauseKeys > 0 || focusLost || PlayersPadGone() ||
                            (waveBegins && !Input().hasFocus()))) {
    pause();
  }
  return _paused;
}

void TPauseControl::keepStill() {
  // The frame on screen is the wave's last, unless an overlay was drawn into it: the clean
  // copy kept before that stands in.
  if (!_stillIsFresh && GraphicsOpen()) {
    if (!_still) _still = CreateImage(SCREEN_WIDTH, SCREEN_HEIGHT, 1, 0);
    GrabImage(_still.get(), 0, 0);
  }
}

void TPauseControl::pause() {
  if (!_held) keepStill();
  PauseClock();
  if (soundEngine) soundEngine->PauseEffects(true);
  // Only a Start pressed while paused goes on.
  FlushJoy(-1);
  _paused = true;
}

void TPauseControl::resume() {
  ResumeClock();
  if (soundEngine && !_held) soundEngine->PauseEffects(false);
  _paused = false;
}

void TPauseControl::showPausedFrame() {
  ClearScreen();
  if (_still) {
    float originX = 0, originY = 0;
    GetOrigin(originX, originY);
    SetOrigin(0, 0);
    SetColor(255, 255, 255);
    DrawImage(_still, _still->handleX, _still->handleY);
    SetOrigin(originX, originY);
  }
  FlipScreen(-1);
}

void TPauseControl::showStillFrame(bool first) {
  // A paused game's still is the clean frame under its banner already.
  if (first && !_paused && !_held) keepStill();
  showPausedFrame();
}

void TPauseControl::hold(bool on) {
  if (on == _held) return;
  if (on && !_paused) keepStill();
  _held = on;
  if (soundEngine) soundEngine->PauseEffects(_held || _paused);
}

void TPauseControl::beforeOverlays(bool covered) {
  _stillIsFresh = false;
  if (!covered || _paused || _held) return;
  if (!_still) _still = CreateImage(SCREEN_WIDTH, SCREEN_HEIGHT, 1, 0);
  GrabImage(_still.get(), 0, 0);
  _stillIsFresh = true;
}

void TPauseControl::drawOverlay() const {
  if (!_paused && !_held) return;
  // A replay is held and let go with P whatever the viewer chose; a game with the player's key.
  const bool replaying = &LiveInput() != &Input();
  const int key = replaying || !volumeControl ? KEY_P
                                              : volumeControl->settings().controls.key(
                                                    KeyControl::Pause);
  DrawPausedBanner(KeyName(key));
}

void TPauseControl::reset() {
  hold(false);
  if (_paused) resume();
  _waveWasInPlay = false;
  _still.reset();
  _stillIsFresh = false;
}
