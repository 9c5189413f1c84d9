#include "render/StarField.h"

#include <vector>

#include "app/Globals.h"
#include "platform/Clock.h"
#include "platform/DegreeMath.h"
#include "platform/Graphics.h"
#include "platform/Random.h"

namespace {

constexpr int HALF_W = SCREEN_WIDTH / 2;
constexpr int HALF_H = SCREEN_HEIGHT / 2;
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

void TStarField::draw() {
  for (TStar& star : starList) _Draw(star);
}

void TStarField::_Draw(TStar& star) {
  float originX = 0, originY = 0;
  GetOrigin(originX, originY);

  float x = star.X + gx;
  float y = star.Y + gy;
  // A star that comes too near goes back to the far end, and one that recedes too far comes
  // back near, so a field flying toward or away from the viewer never runs empty.
  const float z = Wrap(star.Z + gz, NEAREST, FARTHEST, FARTHEST, NEAREST);
  x = Wrap(x, -HALF_W, HALF_W, HALF_W, -HALF_W);
  y = Wrap(y, -HALF_H, HALF_H, HALF_H, -HALF_H);

  // Simple perspective: far stars crowd into the middle half of the screen, near ones spread
  // out and may fall beyond its edges before their unprojected position wraps.
  const float px = 0.5f * x / z;
  const float py = 0.5f * y / z;

  SetAlpha(1.5f - z);
  SetOrigin(HALF_W, HALF_H);
  const int grey = GreyOfDepth(z);
  SetColor(grey, grey, grey);

  SetBlend(MASKBLEND);
  DrawOval(px, py, 2 / z, 2 / z);
  // The glow is twice the core's size, centred on it, at a new random strength every frame:
  // that is what makes the stars twinkle.
  SetBlend(LIGHTBLEND);
  SetAlpha(static_cast<float>(Rnd(0.1, 0.3)));
  DrawOval(px - 1 / z, py - 1 / z, 4 / z, 4 / z);

  star.X = x;
  star.Y = y;
  star.Z = z;

  SetBlend(MASKBLEND);
  SetAlpha(1);
  SetOrigin(originX, originY);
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
