// The ship the player flies: reads the keyboard or a joystick every frame, steers, fires shots
// into the physics world, dies when the shield is gone, and after a respawn stays invulnerable
// for five seconds. It also sounds the low-shield warning.
#pragma once

#include "objects/Player.h"
#include "objects/Shield.h"
#include "platform/graphics/Image.h"
#include "platform/sound/Sound.h"

class THumanPlayer : public TPlayer {
 public:
  static constexpr int TIME_RESPAWN = 2000;  ///< milliseconds from death to respawn

  /// The frame update, between _unlock and _Update while the ship is alive.
  void Update() override;
  /// Fires one shot (single) or a volley of three (triple) when the rate limit allows: one per
  /// 250 ms, or one volley per 500 ms. Shots do not inherit the ship's velocity.
  void shoot() override;
  /// Places the body at the spot _respawn chose, fills the shield and starts five seconds of
  /// invulnerability.
  void respawn() override;

  /// Called right after _die: the explosion shows and the triple shot is lost.
  virtual void die();
  /// Starts the low-shield warning.
  virtual void _startSound();
  /// Lets go of the warning; a play in progress runs to its end.
  virtual void _endSound();
  /// A new game: back to the centre with a full shield, three lives and no kills, on the
  /// keyboard until a pad starts it.
  virtual void _resetPlayer();
  /// The next wave: as _resetPlayer, keeping the lives.
  virtual void _refreshPlayer();

  TImagePtr _image;          ///< loaded, not drawn
  TImagePtr _anim;           ///< four frames: thrust off/on, single/triple shot
  TImagePtr _animExplosion;  ///< loaded, not drawn
  TShield Shield;
  TISoundPtr _soundWarning;  ///< the warning while it plays
  int FWDaction = 0;         ///< 1 in a frame with thrust or reverse thrust commanded
  bool _invulnerable = false;
  int _invulnerableTimer = 0;       ///< time the invulnerability began
  int _invulnerableBlinkTime = 0;   ///< time of the last blink toggle (the renderer's)
  int _invulnerableBlinkIndex = 0;  ///< blink phase 0 or 1 (the renderer's)
  bool _keyboard = true;  ///< keyboard control; joystick control when clear
  /// The joystick that started the game (or went on with it after a pause); it steers the ship.
  int _joyPort = 0;
  int _FXlastTime = 0;    ///< time of the last engine-trail particles (the renderer's)

 private:
  void _keyboardControl();
  void _joystickControl();
  /// Thrust or reverse, and fire, from the keyboard or a joystick's port.
  void _engineAndGun(int device);
};
