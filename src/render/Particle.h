// Short-lived glowing particles: the ship's engine trail, dust around pickups and behind comets,
// sparks and debris of explosions, the title screen's decoration. A particle flies in a straight
// line, steps its colour toward a target colour, may fade out, and is drawn additively with a
// larger faint copy of itself as a halo. Positions are screen pixels relative to the drawing
// origin (y down); one update is one frame.
//
// Every live particle sits in the global `particleList`, in creation order; a group number lets
// a caller update and draw one group at a time. The game uses group 0 only.
#pragma once

#include <cstdint>

#include "platform/graphics/Image.h"

class TParticleList;

class TParticle {
 public:
  TImagePtr _img;
  float _X = 0, _Y = 0;
  float _dx = 0, _dy = 0;   ///< movement per update
  int _angle = 0;           ///< direction of flight, degrees: 0 up, 90 right
  int _rot = 0;             ///< rotation of the image, degrees
  int _r = 0, _g = 0, _B = 0;
  int _dr = 0, _dg = 0, _db = 0;  ///< subtracted from the colour per update
  int _tr = 0, _tg = 0, _tb = 0;  ///< target colour: reaching the target red ends the particle
  float _alpha = 0;
  float _dAlpha = 0;        ///< subtracted from _alpha per update when fading
  bool _fade = false;
  int _z = 0;               ///< group number
  float _speed = 0;         ///< the speed given at creation; a negative one ends the particle
  float _dSpeed = 0;        ///< kept as given; the flight does not change speed
  int _maxDistance = 0;     ///< updates of life left
  /// Names the particle from one drawn picture to the next; no two particles of a run share it.
  std::uint64_t _serial = 0;

  /// Makes a particle, appends it to `particleList` and returns it. It flies from (x, y) at
  /// `speed` pixels per update in direction `angle`, lives `life` updates (a life below 1 is
  /// taken as 1) and steps its colour from (r, g, b) toward (tr, tg, tb) over that life. With
  /// `fade` its alpha falls from 1 to 0 over the life; with `rotate` (and a positive angle) the
  /// image is turned to the direction of flight. The reference stays valid until the particle
  /// is removed.
  static TParticle& Create(const TImagePtr& image, float x, float y, int angle, float speed,
                           int life, bool fade, bool rotate, int group, int r, int g, int b,
                           int tr, int tg, int tb, float speedChange);

  /// One step: velocity plus (ddx, ddy), position plus velocity plus (ox, oy), colour and alpha
  /// one step on, one update of life less.
  void UpdateParticle(float ox, float oy, float ddx, float ddy);
  /// Removes the particle if it is finished (life over, off screen, faded out, target red
  /// reached, negative speed); otherwise draws it and its halo, leaving the drawing state at
  /// its defaults.
  void RenderParticle();
  /// Removes the particle from `particleList`. The reference must not be used afterwards.
  void destroy();

 private:
  friend class TParticleList;
  TParticle* _prev = nullptr;  // neighbours in creation order, or in the list of free slots
  TParticle* _next = nullptr;
};

/// One particle: TParticle::Create with the arguments in this order.
void AddParticle(float x, float y, const TImagePtr& image, int life, bool fade, int angle,
                 float speed, bool rotate, int group, int r, int g, int b, int targetR,
                 int targetG, int targetB, float speedChange);
/// A burst of `count` particles flying out from (x, y) in random directions at random speeds
/// (0.08 to 1.5 times `speed`, or 0.08 to 1.5 pixels per update when speed is 0), with lives
/// spread around `life`. They never fade: they end by life, by leaving the screen, or when
/// their red reaches the target red.
void EmitParticles(float x, float y, const TImagePtr& image, int count, int life, float speed,
                   bool rotate, int group, int r, int g, int b, int targetR, int targetG,
                   int targetB);
/// UpdateParticle for every particle of the group, in creation order.
void UpdateParticles(int group, float ox, float oy, float ddx, float ddy);
/// RenderParticle for every particle of the group, in creation order.
void RenderParticles(int group);
/// Removes every particle of the group.
void DestroyParticles(int group);
/// The number of live particles of every group.
int ParticleCount();
