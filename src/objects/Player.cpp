/*
 * Implements the ship's movement model. Turning sets the angular velocity directly, and speed
 * commands change a scalar speed that SetPlayerSpeed turns into the body's velocity. Turn and the
 * speed commands set per-frame locks that only _unlock clears.
 */
#include "objects/Player.h"

#include <cmath>

#include <box2d/b2_body.h>

#include "physics/Angles.h"
#include "platform/loop/Clock.h"
#include "base/Random.h"

void TPlayer::_die() {
  ++_deaths;
  _dead = true;
  _deadtime = MilliSecs();
  --_lives;
}

void TPlayer::_respawn() {
  _dead = false;
  _health = 100;
  _x = static_cast<float>(Rand(-40, 40));
  _y = static_cast<float>(Rand(-30, 30));
  _angle = static_cast<float>(Rand(0, 360));
  _speed = 0.0f;
  respawn();
}

void TPlayer::Turn(int rate) {
  if (_locked || _turnLock || !_body) return;
  // A rate of 200 becomes about 3.49 radians per second.
  _body->SetAngularVelocity(static_cast<float>(rate) * DEG_TO_RAD);
  _turnLock = true;
}

void TPlayer::stopRotate() {
  if (!_body) return;
  float w = _body->GetAngularVelocity() * RAD_TO_DEG;
  // 25 degrees per second drops to 15, while 8 drops to 0, so the spin stops instead of reversing.
  if (std::fabs(w) <= 10.0f)
    w = 0.0f;
  else if (w > 0.0f)
    w -= 10.0f;
  else
    w += 10.0f;
  _body->SetAngularVelocity(w * DEG_TO_RAD);
}

void TPlayer::SpeedUp() {
  if (_locked || _speedLock) return;
  if (_speed > _maxSpeed)
    _speed = _maxSpeed;
  else
    _speed += _acceleration;
  _speedLock = true;
  AddGravity();
  SetPlayerSpeed();
}

void TPlayer::SpeedDown() {
  if (_locked || _speedLock) return;
  if (std::fabs(_speed) > _maxSpeed)
    _speed = std::copysign(_maxSpeed, _speed);
  else
    _speed -= _acceleration;
  _speedLock = true;
  SetPlayerSpeed();
}

void TPlayer::Break() {
  // With acceleration 1, a speed of 0.6 snaps to 0, 5 drops to 4, and -3 rises to -2.
  if (std::fabs(_speed) <= _acceleration) _speed = 0.0f;
  if (_speed > _maxSpeed) _speed = _maxSpeed;
  if (_speed > 0.0f)
    _speed -= _acceleration;
  else if (_speed < 0.0f)
    _speed += _acceleration;
  SetPlayerSpeed();
}

void TPlayer::SetPlayerSpeed() {
  if (!_body) return;
  b2Vec2 v = _body->GetLinearVelocity();
  // Velocity (10, 0) with the ship facing up and speed 10 sums to (10, 10), which rescales to
  // about (7.07, 7.07): the motion swings gradually toward the facing.
  v += _body->GetWorldVector(b2Vec2(_speed, 0.0f));
  v.Normalize();  // a vector shorter than epsilon stays as it is
  v *= std::fabs(_speed);
  _body->SetLinearVelocity(v);
}
