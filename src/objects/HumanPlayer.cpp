#include "objects/HumanPlayer.h"

#include <cmath>
#include <span>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "objects/SoundEffect.h"
#include "physics/Angles.h"
#include "physics/UserData.h"
#include "platform/loop/Clock.h"
#include "base/DegreeMath.h"
#include "platform/input/Input.h"

namespace {

float ReducedAngle(float angle) {
  angle = std::fmod(angle, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  return angle;
}

// One shot: muzzle point and launch vector in the ship's frame (x forward).
struct Muzzle {
  float x, y;      ///< muzzle point
  float sideways;  ///< launch vector is (bulletSpeed, sideways)
};

constexpr Muzzle SINGLE_SHOT[] = {{3.0f, 0.0f, 0.0f}};
constexpr Muzzle TRIPLE_SHOT[] = {{1.75f, 1.0f, 3.0f}, {1.75f, -1.0f, -3.0f}, {3.0f, 0.0f, 0.0f}};

}  // namespace

void THumanPlayer::Update() {
  if (_body) {
    _health = Shield.percentage;
    FWDaction = 0;
    if (_keyboard)
      _keyboardControl();
    else
      _joystickControl();

    _wrap(_body);

    if (Shield.percentage <= 0) {
      _die();
      die();
    }

    if (!_soundWarning && Shield.percentage <= 20) _startSound();
    if (_soundWarning && _soundWarning->IsFinished()) _endSound();
  }

  // Invulnerability lasts until 5000 ms have passed (whole seconds above 4).
  if (_invulnerable && (MilliSecs() - _invulnerableTimer) / 1000 > 4) _invulnerable = false;
}

void THumanPlayer::_keyboardControl() {
  if (KeyDown(KEY_LEFT))
    Turn(200);
  else if (KeyDown(KEY_RIGHT))
    Turn(-200);
  else
    stopRotate();

  _angle = ReducedAngle(_angle);
  _engineAndGun(KEYBOARD);
}

void THumanPlayer::_joystickControl() {
  const float jx = JoyX(_joyPort);
  const float jy = JoyY(_joyPort);  // positive downward
  _angle = ReducedAngle(_angle);

  if (std::fabs(jx) > 0.1f || std::fabs(jy) > 0.1f) {
    // The stick's heading in the game's sense (counter-clockwise, y up), in [0, 360).
    double a = jx != 0.0f ? -ATan(jy / jx) : (jy > 0.0f ? -90.0 : 90.0);
    if (jx < 0.0f) a += 180.0;
    if (a < 0.0) a += 360.0;
    const double g = std::fmod(a, 360.0);
    const int h = static_cast<int>(std::fabs(g - _angle));
    if (h < 7 || 360 - h < 7) {
      _body->SetAngularVelocity(0.0f);
      stopRotate();
    } else if (h > 7) {
      const int r = g > _angle ? 400 : -400;
      Turn(h >= 180 ? -r : r);  // the shorter way round
    }
    // Exactly 7 degrees off: no command; the body keeps turning as it was.
  } else {
    _body->SetAngularVelocity(0.0f);
    stopRotate();
  }

  _engineAndGun(_joyPort);
}

void THumanPlayer::_engineAndGun(int device) {
  if (ActionDown(Action::Thrust, device)) {
    SpeedUp();
    FWDaction = 1;
  } else if (ActionDown(Action::Reverse, device)) {
    SpeedDown();
    FWDaction = 1;
  } else {
    Break();
  }
  if (ActionDown(Action::Fire, device)) shoot();
}

void THumanPlayer::shoot() {
  if (_locked || !_body || !physicsWorld) return;
  const std::int64_t now = MilliSecs();
  const std::int64_t delay = _weapon == 0 ? 250 : 500;
  if (now - _lastshoot < delay) return;
  _lastshoot = now;

  b2CircleShape circle;
  circle.m_radius = 0.3f;
  b2FixtureDef shape;
  shape.shape = &circle;
  shape.density = 0.1f;
  shape.restitution = 0.05f;
  // The shot's body stays at the world origin; its circle sits at the muzzle, and so does its
  // centre of mass.
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.bullet = true;

  const bool triple = _weapon != 0;
  const std::span<const Muzzle> volley =
      triple ? std::span<const Muzzle>(TRIPLE_SHOT) : std::span<const Muzzle>(SINGLE_SHOT);
  b2Vec2 muzzle(0.0f, 0.0f);
  for (const Muzzle& m : volley) {
    muzzle = _body->GetWorldPoint(b2Vec2(m.x, m.y));
    circle.m_p = muzzle;
    b2Body* shot = physicsWorld->CreateBody(&def);
    shot->CreateFixture(&shape);
    TUserData* tag = AttachUserData(shot, MakeUserData("bullet"));
    tag->Source = "human";
    shot->SetLinearVelocity(_body->GetWorldVector(b2Vec2(settings.bulletSpeed, m.sideways)));
  }

  if (TISoundPtr sound = PlayEffect(triple ? sndLaserShot2 : sndLaserShot1, true)) {
    sound->SetPan(muzzle.x / settings.PlayFieldW);
    sound->SetPaused(false);
  }
}

void THumanPlayer::respawn() {
  if (_body) _body->SetTransform(b2Vec2(_x, _y), _angle * DEG_TO_RAD);
  Shield.percentage = 100;
  _explode = false;
  _invulnerable = true;
  _invulnerableTimer = _invulnerableBlinkTime = MilliSecs();
}

void THumanPlayer::die() {
  _explode = true;
  _weapon = 0;
}

void THumanPlayer::_startSound() {
  _soundWarning = PlayEffect(sndWarning, false);
  if (!_soundWarning) return;
  _soundWarning->SetVolume(0.5f);
  _soundWarning->SetPaused(false);
}

void THumanPlayer::_endSound() { _soundWarning = nullptr; }

void THumanPlayer::_resetPlayer() {
  _refreshPlayer();
  _lives = 3;
  // The keyboard until the title learns which device starts the game: a pad that played the
  // last game and is gone now must not pause the next one.
  _keyboard = true;
}

void THumanPlayer::_refreshPlayer() {
  _x = _y = 0.0f;
  Shield.percentage = 100;
  _kills = 0;
}
