#include "harness/Autopilot.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "app/Globals.h"
#include "fsm/FSMMachine.h"
#include "fsm/StateHighScore.h"
#include "fsm/StateIds.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/UserData.h"
#include "platform/input/Input.h"

namespace {

constexpr int SETTLE_FRAMES = 85;      // a second on a screen before a key is pressed
constexpr float AIM_DEGREES = 8;       // closer than this to the target: no turn
constexpr float FIRE_DEGREES = 12;     // closer than this: fire
constexpr float THRUST_DEGREES = 45;   // closer than this and far away: thrust
constexpr float FAR_UNITS = 14;        // farther than this: close in
constexpr float NEAR_UNITS = 6;        // nearer than this: back off
// Targets outside the visible field (comets still coming in) are not chased.
constexpr float VISIBLE_X = 40, VISIBLE_Y = 30;

bool IsTarget(const std::string& kind) {
  return kind == "comet" || kind == "splinter" || kind == "powerUp" || kind == "weaponUp";
}

// Degrees in (-180, 180].
float Wrap(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  return degrees;
}

}  // namespace

void TAutopilot::hold(int key, bool down) {
  if (_held[key] == down) return;
  _held[key] = down;
  if (down) {
    Input().pressKey(key);
  } else {
    Input().releaseKey(key);
  }
}

void TAutopilot::releaseAll() {
  for (int key = 0; key < 256; ++key) hold(key, false);
}

void TAutopilot::tap(int key) {
  hold(key, true);
  _tapped = key;
}

void TAutopilot::feed(int frame) {
  if (_tapped) {
    hold(_tapped, false);
    _tapped = 0;
  }
  const int state = stateMachine && stateMachine->m_currentState
                        ? stateMachine->m_currentState->m_type
                        : 0;
  if (state != _state) {
    _previous = _state;
    _state = state;
    _enteredAt = frame;
    _typed = 0;
    releaseAll();
    // The credits and the table count as the attract loop only when the title led to them.
    if (_previous == STATE_INTRO && state == STATE_CREDITS) _creditsSeen = true;
    if (_previous == STATE_INTRO && state == STATE_HIGHSCORE) _tableSeen = true;
  }
  const int onScreen = frame - _enteredAt;
  switch (state) {
    case STATE_INTRO:
      onTitle(frame);
      break;
    case STATE_WAVE1_INTRO:
    case STATE_WAVE2_INTRO:
    case STATE_WAVE3_INTRO:
      if (onScreen == SETTLE_FRAMES) tap(KEY_SPACE);
      break;
    case STATE_PLAY_WAVE1:
    case STATE_PLAY_WAVE2:
    case STATE_PLAY_WAVE3:
      fly();
      break;
    case STATE_HIGHSCORE:
      onHighScore(frame);
      break;
    default:
      break;
  }
}

void TAutopilot::onTitle(int frame) {
  if (frame - _enteredAt < SETTLE_FRAMES) return;
  if (_waitForAttract) {
    if (!_creditsSeen || !_tableSeen) return;
    ++_attractLoops;
    _waitForAttract = false;
  }
  tap(KEY_SPACE);
  ++_gamesStarted;
  // The game after this one waits for the attract loop when its turn has come.
  _waitForAttract = _options.attractEvery > 0 && _gamesStarted % _options.attractEvery == 0;
  _creditsSeen = _tableSeen = false;
}

void TAutopilot::onHighScore(int frame) {
  // Only a table with a place to name asks for a name.
  const auto* table = dynamic_cast<const TStateHighScore*>(stateMachine->m_currentState);
  if (!table || table->_highScore._done || table->_highScore._lowerScoreFound <= 0) return;
  // The name field takes a character a frame; Enter ends the name.
  if (frame - _enteredAt < SETTLE_FRAMES / 2 || _typed > _options.name.size()) return;
  if (_typed < _options.name.size()) {
    Input().typeChar(static_cast<unsigned char>(_options.name[_typed]));
  } else {
    Input().typeChar(KEY_ENTER);
    ++_namesTyped;
  }
  ++_typed;
}

void TAutopilot::fly() {
  THumanPlayer* ship = gameField ? gameField->human() : nullptr;
  if (!ship || ship->isDead() || !shipBody || !physicsWorld) {
    releaseAll();
    return;
  }
  const b2Vec2 at = shipBody->GetPosition();
  const b2Body* target = nullptr;
  float nearest = 0;
  for (const b2Body* body = physicsWorld->GetBodyList(); body; body = body->GetNext()) {
    if (!IsTarget(KindOf(body))) continue;
    const b2Vec2 p = body->GetPosition();
    if (std::abs(p.x) > VISIBLE_X || std::abs(p.y) > VISIBLE_Y) continue;
    const float d = (p - at).LengthSquared();
    if (!target || d < nearest) {
      target = body;
      nearest = d;
    }
  }
  if (!target) {
    releaseAll();
    return;
  }
  const b2Vec2 to = target->GetPosition() - at;
  const float distance = to.Length();
  const float bearing = std::atan2(to.y, to.x) * 57.29578f;
  const float off = Wrap(bearing - shipBody->GetAngle() * 57.29578f);
  hold(KEY_LEFT, off > AIM_DEGREES);
  hold(KEY_RIGHT, off < -AIM_DEGREES);
  hold(KEY_UP, distance > FAR_UNITS && std::abs(off) < THRUST_DEGREES);
  hold(KEY_DOWN, distance < NEAR_UNITS);
  hold(KEY_SPACE, std::abs(off) < FIRE_DEGREES);
}
