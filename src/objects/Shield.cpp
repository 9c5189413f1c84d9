/*
 * Draws the shield bar from the current percentage and starts or pauses the shield-up sound.
 */
#include "objects/Shield.h"

#include "app/Globals.h"
#include "objects/SoundEffect.h"
#include "platform/graphics/Graphics.h"

void TShield::DrawShieldStrength(float x, float y) {
  int p = percentage;
  SetColor(0, 0, 220);
  DrawRect(x - 2, y - 2, 104, 14);
  // At x 0, a percentage of 60 draws red from 0 to 20, green from 20 to 60 and black from 60 to
  // 100.
  if (p > 20) {
    SetColor(220, 0, 0);
    DrawRect(x, y, 20, 10);
    SetColor(0, 220, 0);
    DrawRect(x + 20, y, static_cast<float>(p - 20), 10);
  } else {
    SetColor(220, 0, 0);
    DrawRect(x, y, static_cast<float>(p), 10);
  }
  SetColor(0, 0, 0);
  if (p < 0) percentage = p = 0;
  DrawRect(x + static_cast<float>(p), y, static_cast<float>(100 - p), 10);
  SetColor(255, 255, 255);
}

void TShield::_startSound() {
  _sound = PlayEffect(sndShieldsUp1, true);
  if (!_sound) return;
  _sound->SetVolume(0.75f);
  _sound->SetPaused(false);
}

void TShield::_endSound() {
  if (_sound) _sound->SetPaused(true);
}
