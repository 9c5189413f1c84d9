#include "screens/IntroScreen.h"

#include <cmath>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/Clock.h"
#include "base/DegreeMath.h"
#include "platform/input/Input.h"
#include "render/Particle.h"
#include "render/StarField.h"
#include "render/VectorText.h"

namespace {

/// Dust is added around the icons at most this often, in milliseconds.
constexpr int DUST_INTERVAL_MS = 50;
constexpr int DUST_LIFE = 30;

// Where the legend's icons stand, left of their texts.
constexpr float ICON_X = -100;
constexpr float SHIP_Y = -100;
constexpr float POWERUP_Y = -50;
constexpr float WEAPONUP_Y = 0;
constexpr float COMET_Y = 70;
constexpr float SPLINTER_Y = 130;

void Dust(float x, float y, int angle, float speed, int r, int g, int b) {
  AddParticle(x, y, imgParticleDust, DUST_LIFE, true, angle, speed, false, 0, r, g, b, 10, 10,
              10, 0);
}

// Sparkles scattered over a pickup icon; they stay where they appear and fade.
void DustOver(float y) {
  const int count = Rand(1, 10) + 1;
  for (int i = 0; i < count; ++i) {
    const float px = ICON_X + static_cast<float>(Rand(-20, 20));
    const float py = y + static_cast<float>(Rand(-20, 20));
    Dust(px, py, 0, 0, 255, 200, 200);
  }
}

// A tail streaming off to the right from the right half of a circle about a rock's icon.
void TrailBehind(float y, float radius, int count) {
  for (int i = 0; i < count; ++i) {
    const int a = Rand(-90, 90);
    Dust(ICON_X + radius * static_cast<float>(Cos(a)), y - radius * static_cast<float>(Sin(a)),
         90, 1.5f, 255, 255, 255);
  }
}

}  // namespace

void TIntroScreen::updateStarfield() {
  starField->_setDir(0, 0, -0.01f, 1);
  starField->_rotate();
  starField->draw();
}

void TIntroScreen::renderStuff() {
  _scaleX = std::fmod(_scaleX + 0.9f, 360.0f);
  _scaleY = std::fmod(_scaleY + 0.8f, 360.0f);
  const float tx = static_cast<float>(-170 + 175 * (1 - Cos(_scaleX)));
  const float ty = static_cast<float>(-200 - 17.5 * (1 - Cos(_scaleY)));
  drawTitle(tx, ty);

  SetLineWidth(1);
  SetBlend(MASKBLEND);
  SetAlpha(1);
  SetColor(255, 255, 255);
  const Starter shown = starter();
  _legend.show(static_cast<int>(shown), [this, shown] {
    drawLegend();
    drawControls(shown);
  });

  SetColor(255, 255, 255);
  const int now = MilliSecs();
  if (now - _FXlastTime > DUST_INTERVAL_MS) {
    addDust();
    _FXlastTime = now;
  }
  drawIcons();

  UpdateParticles(0, 0, 0, 0, 0);
  RenderParticles(0);
}

void TIntroScreen::drawTitle(float tx, float ty) {
  // Scales swing between -1 and 3 (blue) and -3 and 1 (magenta); a negative scale mirrors the
  // lettering, so the two copies flip through each other.
  const float sx = static_cast<float>(2 * Cos(_scaleX));
  const float sy = static_cast<float>(2 * Cos(_scaleY));
  drawGlowing([&] {
    SetColor(0, 0, 255);
    DrawVectorText("STARWRACK", tx, ty, 1 + sx, 1 + sy);
    SetColor(220, 0, 220);
    DrawVectorText("STARWRACK", tx, ty, -1 + sx, -1 + sy);
  });
}

void TIntroScreen::drawLegend() {
  constexpr float x = -60;
  constexpr float scale = 0.5f;
  DrawVectorText(".. Boost shields +500", x, -40, scale, scale);
  DrawVectorText(".. TSPL (Tripple Super Power Laser) +500", x, 10, scale, scale);
  DrawVectorText(".. U.S.S. Redemption", x, -90, scale, scale);
  DrawVectorText(".. Comet +10", x, 70, scale, scale);
  DrawVectorText(".. Splinter +50", x, 130, scale, scale);
}

TIntroScreen::Starter TIntroScreen::starter() {
  if (joystickPorts.empty()) return Starter::Keyboard;
  for (std::size_t i = 1; i < joystickPorts.size(); i += 2) {
    if (Input().joyIsController(joystickPorts[i])) return Starter::Pad;
  }
  return Starter::Joystick;
}

void TIntroScreen::drawControls(Starter starter) {
  SetColor(0, 0, 255);
  DrawVectorText("Press SPACE for ", -130, 200, 0.5f, 0.5f);
  SetColor(255, 255, 255);
  SetScale(0.3f, 0.3f);
  DrawImage(imgKeys, 40, 190, 0);
  SetScale(1, 1);
  if (starter != Starter::Keyboard) {
    // A pad with a known layout starts with its Start button; a raw one with its first button.
    SetColor(0, 0, 255);
    DrawVectorText(starter == Starter::Pad ? "Press START for " : "Press FIRE for ", -100, 230,
                   0.5f, 0.5f);
    SetColor(255, 255, 255);
    SetScale(0.15f, 0.15f);
    DrawImage(imgJoystick, 50, 230, 0);
    SetScale(1, 1);
  } else {
    SetColor(0, 0, 255);
    DrawVectorText("No Joystick ", -100, 230, 0.5f, 0.5f);
  }
  SetColor(0, 0, 255);
  DrawVectorText(starter == Starter::Pad ? "O or Y for options" : "O for options", -100, 265,
                 0.4f, 0.4f);
}

void TIntroScreen::addDust() {
  DustOver(POWERUP_Y);
  DustOver(WEAPONUP_Y);
  TrailBehind(COMET_Y, 20, Rand(1, 10) + 1);
  TrailBehind(SPLINTER_Y, 10, Rand(1, 5) + 1);
}

void TIntroScreen::drawIcons() {
  DrawImage(imgPowerUp, ICON_X, POWERUP_Y, 0);
  DrawImage(imgWeaponUp, ICON_X, WEAPONUP_Y, 0);
  SetRotation(_scaleX);
  if (const THumanPlayer* ship = gameField ? gameField->human() : nullptr) {
    DrawImage(ship->_anim, ICON_X, SHIP_Y, 1);  // frame 1: thrust on
  }
  DrawImage(imgComet, ICON_X, COMET_Y, 0);
  DrawImage(imgSplinter, ICON_X, SPLINTER_Y, 0);
  SetRotation(0);
}
