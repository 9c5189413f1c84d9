// The player ship's hit points and the shield bar of the head-up display.
#pragma once

#include "platform/sound/Sound.h"

class TShield {
 public:
  virtual ~TShield() = default;
  /// The bar with its top-left corner at screen point (x, y): a blue border, the first 20 points
  /// red, the rest green, the empty part black. A negative strength is drawn, then set to 0.
  virtual void DrawShieldStrength(float x, float y);
  /// The shield-up sound, replacing the last one.
  virtual void _startSound();
  virtual void _endSound();

  int percentage = 0;  ///< 100 is full; 0 or less destroys the ship
  TISoundPtr _sound;   ///< the last shield-up sound started
};
