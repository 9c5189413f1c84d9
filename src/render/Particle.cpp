/*
 * Creates particles in particleList slots, then steps and draws them one group at a time. Create
 * fills a fresh slot with its position, a velocity from the angle, and per-update decrements for
 * alpha and colour. UpdateParticle applies those each frame. RenderParticle either destroys a
 * finished particle or draws it and its halo under one motion key, made from a serial that a
 * static counter raises for every particle created. The free functions apply these to each
 * particle of a group through forEach.
 */
#include "render/Particle.h"

#include <algorithm>

#include "app/Globals.h"
#include "base/DegreeMath.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "render/MotionKey.h"
#include "render/ParticleList.h"

TParticle& TParticle::Create(const TImagePtr& image, float x, float y, int angle, float speed,
                             int life, bool fade, bool rotate, int group, int r, int g, int b,
                             int tr, int tg, int tb, float speedChange) {
  // The life divides the colour and alpha steps; the game never asks for less than 21.
  life = std::max(life, 1);

  // Shared by every particle, so serials start at 1 and only rise.
  static std::uint64_t made = 0;
  // add resets the slot to defaults, so every field not set below starts at zero.
  TParticle& p = particleList.add();
  p._serial = ++made;
  p._img = image;
  p._X = x;
  p._Y = y;
  p._angle = angle;
  p._maxDistance = life;
  p._z = group;
  p._speed = speed;
  p._dSpeed = speedChange;

  // Angle 0 gives dx 0 and dy −speed, so the particle moves up with screen y down; angle 90 gives
  // dx speed and dy 0, so it moves right.
  p._dx = static_cast<float>(Sin(angle) * speed);
  p._dy = static_cast<float>(-Cos(angle) * speed);

  // Example: life 25 gives a step of 0.04, so a fading particle's alpha reaches 0 after 25
  // updates, the same update its life runs out.
  p._dAlpha = 1.0f / static_cast<float>(life);
  p._alpha = 1;
  // An angle of 0 leaves _rot at 0 whether or not rotate is set.
  if (angle > 0 && rotate) p._rot = angle;

  p._fade = fade;
  p._r = r;
  p._g = g;
  p._B = b;
  p._tr = tr;
  p._tg = tg;
  p._tb = tb;
  // Whole steps, truncated toward zero: a colour steps toward its target but need not hit it.
  p._dr = (r - tr) / life;
  p._dg = (g - tg) / life;
  p._db = (b - tb) / life;
  return p;
}

void TParticle::UpdateParticle(float ox, float oy, float ddx, float ddy) {
  _dx += ddx;
  _dy += ddy;
  // (ox, oy) shifts only the position, not the velocity, so the offset does not carry into later
  // updates.
  _X += _dx + ox;
  _Y += _dy + oy;
  _r -= _dr;
  _g -= _dg;
  _B -= _db;
  // Without fade, alpha stays at 1 for the whole life.
  if (_fade) _alpha -= _dAlpha;
  --_maxDistance;
}

void TParticle::RenderParticle() {
  // When red starts at the target red, its step is 0 and the particle ends on its first render.
  const bool finished = _maxDistance <= 0 || _X > HALF_W || _X < -HALF_W || _Y > HALF_H ||
                        _Y < -HALF_H || _alpha < 0 || _r == _tr || _speed < 0;
  if (finished) {
    destroy();
    return;
  }

  SetBlend(LIGHTBLEND);
  SetAlpha(_alpha);
  SetRotation(static_cast<float>(_rot));
  SetColor(_r, _g, _B);
  // One key covers both images, so the particle and its halo move as one from picture to picture.
  BeginMotion(MotionKey(MotionKind::Particle, _serial), _X, _Y);
  DrawImage(_img, _X, _Y, 0);
  // The halo: four times the size, faint, and it does not fade with the particle.
  SetAlpha(0.3f);
  SetScale(4, 4);
  DrawImage(_img, _X, _Y, 0);
  EndMotion();

  // The drawing state returns to its defaults for whatever is drawn next.
  SetScale(1, 1);
  SetAlpha(1);
  SetRotation(0);
  SetColor(255, 255, 255);
  SetBlend(MASKBLEND);
}

void TParticle::destroy() { particleList.remove(*this); }

void AddParticle(float x, float y, const TImagePtr& image, int life, bool fade, int angle,
                 float speed, bool rotate, int group, int r, int g, int b, int targetR,
                 int targetG, int targetB, float speedChange) {
  TParticle::Create(image, x, y, angle, speed, life, fade, rotate, group, r, g, b, targetR,
                    targetG, targetB, speedChange);
}

void EmitParticles(float x, float y, const TImagePtr& image, int count, int life, float speed,
                   bool rotate, int group, int r, int g, int b, int targetR, int targetG,
                   int targetB) {
  for (int i = 1; i <= count; ++i) {
    const int angle = Rand(0, 359);
    // A speed of 0 is treated as a speed of 1.
    const double s = speed == 0 ? Rnd(0.08, 1.5) : Rnd(0.08 * speed, 1.5 * speed);
    // Example: life 50 gives 40 plus Rand(1, 70). A small life can fall below 1, and Create raises
    // it to 1.
    const int l = life - 10 + Rand(1, static_cast<int>(static_cast<float>(life) * 1.4f));
    TParticle::Create(image, x, y, angle, static_cast<float>(s), l, false, rotate, group, r, g,
                      b, targetR, targetG, targetB, 0);
  }
}

void UpdateParticles(int group, float ox, float oy, float ddx, float ddy) {
  particleList.forEach([&](TParticle& p) {
    if (p._z == group) p.UpdateParticle(ox, oy, ddx, ddy);
  });
}

void RenderParticles(int group) {
  particleList.forEach([&](TParticle& p) {
    if (p._z == group) p.RenderParticle();
  });
}

void DestroyParticles(int group) {
  particleList.forEach([&](TParticle& p) {
    if (p._z == group) p.destroy();
  });
}

// Counts the live particles of every group, not of one.
int ParticleCount() { return particleList.count(); }
