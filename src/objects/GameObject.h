// The base of every game object that owns a physics body: the player's ship and the pickups.
// Ships are not pushed by forces: turning sets the body's angular velocity and thrust recomputes
// its linear velocity from a scalar speed and the facing.
#pragma once

#include "physics/Settings.h"

class b2Body;

class TGameObject {
 public:
  virtual ~TGameObject() = default;
  virtual void Update() = 0;

  /// Blocks Turn, SpeedUp, SpeedDown and shooting until the next frame.
  void _lock() { _locked = true; }
  void _unlock() { _locked = _turnLock = _speedLock = false; }
  float GetX() const { return _x; }
  float getY() const { return _y; }
  float GetAngle() const { return _angle; }
  float getSpeed() const { return _speed; }
  /// Copies position and angle (degrees, not reduced) from the body, when there is one.
  void _Update();

  b2Body* _body = nullptr;
  float _x = 0.0f;
  float _y = 0.0f;
  float _angle = 0.0f;  ///< heading in degrees
  float _speed = 0.0f;  ///< signed speed in units per second; negative moves backwards
  float _acceleration = 1.0f;
  float _maxSpeed = 20.0f;
  bool _locked = false;
  bool _speedLock = false;
  bool _turnLock = false;
  /// The object's own settings: playfield size, shot and pickup speeds.
  TSettings settings;

 protected:
  /// Copies position and angle from body.
  void _copyFrom(const b2Body* body);
  /// Brings a body that left the playfield back at the opposite edge, keeping its angle and
  /// velocity. The test and the targets use the last copied _x, _y and _angle; a body that
  /// leaves past a corner is placed twice here and wraps its other axis in the next frame.
  void _wrap(b2Body* body);
};
