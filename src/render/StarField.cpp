#include "render/StarField.h"

#include <vector>

#include "app/Globals.h"
#include "platform/loop/Clock.h"
#include "base/DegreeMath.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "render/MotionKey.h"

namespace {

constexpr float NEAREST = 0.4f;
constexpr float FARTHEST = 1.0f;

// Near stars are bright, far ones dim. A depth that falls exactly on a band edge takes the
// farther band's grey.
int GreyOfDepth(float z) {
  if (z < 0.5f) return 255;
  if (z < 0.6f) return 240;
  if (z < 0.8f) return 200;
  if (z < 0.9f) return 160;
  return 140;
}

// Leaving one edge puts a value on the opposite one.
float Wrap(float v, float low, float high, float belowLow, float aboveHigh) {
  if (v < low) v = belowLow;
  if (v > high) v = aboveHigh;
  return v;
}

}  // namespace

void TStarField::fill(int n) {
  for (int i = 0; i < n; ++i) {
    TStar star;
    star.X = static_cast<float>(Rand(1, SCREEN_WIDTH) - HALF_W);
    star.Y = static_cast<float>(Rand(1, SCREEN_HEIGHT) - HALF_H);
    star.Z = static_cast<float>(Rnd(0.5, 1.0));
    starList.push_back(star);
  }
}

void TStarField::_setDir(float gx, float gy, float gz, float gscale) {
  this->gx = gx;
  this->gy = gy;
  this->gz = gz;
  this->gscale = gscale;
}

namespace {

// The star's place on screen: far stars crowd into the middle half of the screen, near ones
// spread out and may fall beyond its edges before their unprojected position wraps.
float ProjectedX(const TStar& star) { return 0.5f * star.X / star.Z; }
float ProjectedY(const TStar& star) { return 0.5f * star.Y / star.Z; }

// The core, drawn opaque in the grey of its depth; the drawing origin is the screen centre.
void DrawCore(const TStar& star) {
  const float z = star.Z;
  SetAlpha(1.5f - z);
  const int grey = GreyOfDepth(z);
  SetColor(grey, grey, grey);
  SetBlend(MASKBLEND);
  DrawOval(ProjectedX(star), ProjectedY(star), 2 / z, 2 / z);
}

// The glow is twice the core's size, centred on it, at a new random strength every frame: that
// is what makes the stars twinkle.
void DrawGlow(const TStar& star) {
  const float z = star.Z;
  const int grey = GreyOfDepth(z);
  SetColor(grey, grey, grey);
  SetBlend(LIGHTBLEND);
  SetAlpha(static_cast<float>(Rnd(0.1, 0.3)));
  DrawOval(ProjectedX(star) - 1 / z, ProjectedY(star) - 1 / z, 4 / z, 4 / z);
}

}  // namespace

void TStarField::draw() {
  float originX = 0, originY = 0;
  GetOrigin(originX, originY);
  SetOrigin(HALF_W, HALF_H);
  // Every core first, then every glow: two batches of drawing instead of two per star. The
  // glows add light, so the order shows only where a glow overlaps a later star's core.
  // Each star is one thing that moves, named by its place in the list; one that wrapped jumps.
  std::uint64_t number = 0;
  for (TStar& star : starList) {
    _move(star);
    BeginMotion(MotionKey(MotionKind::Star, number++), ProjectedX(star), ProjectedY(star));
    DrawCore(star);
  }
  number = 0;
  for (const TStar& star : starList) {
    BeginMotion(MotionKey(MotionKind::Star, number++), ProjectedX(star), ProjectedY(star));
    DrawGlow(star);
  }
  EndMotion();
  SetBlend(MASKBLEND);
  SetAlpha(1);
  SetOrigin(originX, originY);
}

void TStarField::_Draw(TStar& star) {
  float originX = 0, originY = 0;
  GetOrigin(originX, originY);
  SetOrigin(HALF_W, HALF_H);
  _move(star);
  DrawCore(star);
  DrawGlow(star);
  SetBlend(MASKBLEND);
  SetAlpha(1);
  SetOrigin(originX, originY);
}

void TStarField::_move(TStar& star) {
  // A star that comes too near goes back to the far end, and one that recedes too far comes
  // back near, so a field flying toward or away from the viewer never runs empty.
  star.Z = Wrap(star.Z + gz, NEAREST, FARTHEST, FARTHEST, NEAREST);
  star.X = Wrap(star.X + gx, -HALF_W, HALF_W, HALF_W, -HALF_W);
  star.Y = Wrap(star.Y + gy, -HALF_H, HALF_H, HALF_H, -HALF_H);
}

void TStarField::_rotate() {
  const int now = MilliSecs();
  if (_rotLocked) {
    if ((now - _lockStartTime) / 1000 > _lockTime) {
      _rotLocked = false;
      _angle = -_angle;
    }
    return;
  }
  if (!_rotStarted) {
    _time = now;
    _rotStarted = true;
  }

  const double c = Cos(_angle);
  const double s = Sin(_angle);
  for (TStar& star : starList) {
    const double x = star.X;
    const double y = star.Y;
    star.X = static_cast<float>(x * c - y * s);
    star.Y = static_cast<float>(x * s + y * c);
  }

  if ((now - _time) / 1000 > _timeRot) {
    _rotStarted = false;
    _rotLocked = true;
    _lockStartTime = now;
  }
}
