// The gravity compass of the head-up display: a yellow ring whose centre shows a neutral symbol
// while the world has no gravity, or an arrow turned the way gravity pulls on screen. Gravity is
// read from what the world recorded when it was last set.
#pragma once

class TCompass {
 public:
  virtual ~TCompass() = default;

  /// The ring with its bounding box's top-left corner at (x, y), border/2 pixels wide, then the
  /// indicator inside it.
  virtual void DrawCompass(float x, float y, float border);
  /// The neutral symbol or the arrow, centred in the ring whose corner is at (x, y); border is
  /// not used.
  virtual void DrawIndicator(float x, float y, float border);

  /// The on-screen direction of gravity (gx, gy), in degrees clockwise from +x with screen y
  /// down: -90 up, 0 right, 90 down, 180 left. 0 for no gravity.
  static float IndicatorAngle(float gx, float gy);

  float w = 50;  ///< width of the disc in pixels
  float h = w;   ///< height of the disc in pixels
};
