#include "app/PauseControl.h"

#include "app/Globals.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "render/PlayerOverlay.h"

bool TPauseControl::update(bool waveInPlay) {
  // Every key is asked every frame, so that a press outside a wave does not pause the next.
  const int pauseKeys = KeyHit(KEY_P) + KeyHit(KEY_PAUSE);
  const bool focusLost = Input().takeFocusLoss();
  if (_paused) {
    if (KeyHit(KEY_ESCAPE) > 0) {
      EndProgram();
      return true;
    }
    if (pauseKeys > 0) resume();
  } else if (waveInPlay && (pauseKeys > 0 || focusLost)) {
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
  if (_paused || _held) DrawPausedBanner();
}

void TPauseControl::reset() {
  hold(false);
  if (_paused) resume();
  _still.reset();
  _stillIsFresh = false;
}
