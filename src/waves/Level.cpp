#include "waves/Level.h"

#include <algorithm>

#include "app/Globals.h"
#include "objects/Comet.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/Clock.h"

void TLevel::Update() {
  if (_countDown)
    updateTime();
  else
    Updatehits();
  // The frame in which the clock runs out is the wave's last: a refill there would be lost, and
  // its sound would play over the page that follows.
  if (!_countDown || _displayTime > 0) _goodies();
  // The star drift of wave 2 is the one its gravity rule chose in the previous frame.
  updateStarField();
  _maxComets = _startComets + (MilliSecs() - _startTime) / 1000 / 10;
  if (_cometCap > 0) _maxComets = std::min(_maxComets, _cometCap);
  if (_floatingGrav) _setGrav(0, 0);
  updateObjects();
}

void TLevel::updateObjects() { updateComets(); }

void TLevel::updateComets() {
  if (!physicsWorld || !_randomizer) return;
  // Every comet that went missing (shot or left through a wall) is replaced in the next frame.
  for (int n = _maxComets - TComet::_countComets(); n > 0; --n) {
    const TRandomizer::Values& v = _randomizer->Randomize();
    TComet::Create(v[0], v[1], v[2], v[3]);
  }
}

void TLevel::_goodies() {
  // The first refill comes 50 seconds into the wave: a refill of an earlier play of this wave
  // never counts toward the current one.
  const int since = std::max(_lastTime, _startTime);
  const int now = MilliSecs();
  if ((now - since) / REFILL_INTERVAL != 1) return;
  _lastTime = now;
  if (THumanPlayer* h = ship()) {
    h->Shield.percentage = 100;
    h->Shield._startSound();
  }
}

void TLevel::updateTime() { _displayTime = _timeout - (MilliSecs() - _startTime) / 1000; }

void TLevel::Updatehits() {
  const THumanPlayer* h = ship();
  _hits = _hitsOut - (h ? h->_kills : 0);
}

THumanPlayer* TLevel::ship() { return gameField ? gameField->human() : nullptr; }
