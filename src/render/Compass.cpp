#include "render/Compass.h"

#include "app/Globals.h"
#include "physics/World.h"
#include "base/DegreeMath.h"
#include "platform/graphics/Graphics.h"
#include "render/MotionKey.h"

void TCompass::DrawCompass(float x, float y, float border) {
  SetColor(255, 255, 0);
  DrawOval(x, y, w, h);
  SetColor(0, 0, 0);
  DrawOval(x + border / 2, y + border / 2, w - border, h - border);
  DrawIndicator(x, y, border);
}

void TCompass::DrawIndicator(float x, float y, float /*border*/) {
  const float gx = world ? world->_gravX : 0.0f;
  const float gy = world ? world->_gravY : 0.0f;
  const float cx = x + w / 2;
  const float cy = y + h / 2;
  SetColor(255, 255, 255);
  if (gx == 0 && gy == 0) {
    DrawImage(imgCompassG, cx, cy, 0);
    return;
  }
  // The needle turns smoothly from one step's gravity to the next.
  const float angle = IndicatorAngle(gx, gy);
  SetRotation(angle);
  BeginMotion(MotionKey(MotionKind::Compass, 0), cx, cy, angle);
  DrawImage(imgCompass, cx, cy, 0);
  EndMotion();
  SetRotation(0);
}

float TCompass::IndicatorAngle(float gx, float gy) {
  // Case by case rather than one atan2: straight left must read 180, where atan2 of a -0 y
  // would give -180.
  if (gx == 0 && gy == 0) return 0;
  if (gx == 0) return gy > 0 ? -90.0f : 90.0f;
  if (gy == 0) return gx > 0 ? 0.0f : 180.0f;
  double c = ATan(static_cast<double>(gx) / gy) - 90;
  if (gy < 0) c += 180;
  return static_cast<float>(c);
}
