// The ship base: its state, the per-frame locks that let a ship take one turn command and one
// speed command per frame, the movement model, and death and respawn bookkeeping.
#pragma once

#include <cstdint>
#include <string>

#include "objects/GameObject.h"

class TGameField;

class TPlayer : public TGameObject {
 public:
  /// A death: one more death, dead since now, one life less.
  virtual void _die();
  /// Sets the angular velocity to rate degrees per second (positive turns counter-clockwise on
  /// screen); the first turn of a frame only.
  virtual void Turn(int rate);
  /// Thrust: speed up by the acceleration, or back to the limit once beyond it, so that held
  /// thrust alternates between limit + acceleration and the limit. First speed command only.
  virtual void SpeedUp();
  /// Reverse thrust, the mirror of SpeedUp. First speed command only.
  virtual void SpeedDown();
  /// Swings the body's velocity toward the facing (away from it when the speed is negative) and
  /// gives it the magnitude |speed|.
  virtual void SetPlayerSpeed();
  /// Slows by one acceleration step toward 0; used in every frame without a speed command.
  virtual void Break();
  /// Called by SpeedUp before the velocity is set; no ship kind pulls itself.
  virtual void AddGravity() {}
  /// A released turn dies out by 10 degrees per second per frame.
  virtual void stopRotate();
  virtual void shoot() {}
  /// Places the body after _respawn chose the spot; the player's ship does this.
  virtual void respawn() {}

  /// Alive again at a random whole-number spot inside the screen, random heading, at rest.
  void _respawn();

  int getKills() const { return _kills; }
  int getDeaths() const { return _deaths; }
  int getHealth() const { return _health; }
  bool isDead() const { return _dead; }
  int getScore() const { return getKills() - getDeaths(); }

  int _playerNo = 0;
  std::string _type;  ///< "human" for the player's ship
  int _health = 100;
  TGameField* _field = nullptr;
  std::int64_t _lastshoot = 0;  ///< time of the last shot
  int _kills = 0;     ///< comets and splinters hit by the player's shots in this wave
  bool _dead = false;
  int _deadtime = 0;
  int _deaths = 0;
  int _weapon = 0;    ///< 0 single shot, 1 triple shot
  bool _explode = false;
  int _lives = 3;
};
