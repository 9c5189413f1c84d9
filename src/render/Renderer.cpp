#include "render/Renderer.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/Angles.h"
#include "physics/UserData.h"
#include "platform/loop/Clock.h"
#include "base/DegreeMath.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "render/MotionKey.h"
#include "render/Particle.h"
#include "render/StarField.h"
#include "render/VectorText.h"

namespace {

// A label followed by a whole number in plain decimal, written into buffer without touching the
// heap (drawField runs every frame).
std::string_view Labelled(char (&buffer)[32], std::string_view label, int value) {
  std::memcpy(buffer, label.data(), label.size());
  char* end = std::to_chars(buffer + label.size(), buffer + sizeof buffer, value).ptr;
  return {buffer, static_cast<std::size_t>(end - buffer)};
}

// Dust around a pickup: 2 to 11 pinkish puffs scattered within 40 pixels, every 50 ms or so.
void PickupDust(TUserData& tag, float sx, float sy, int now) {
  if (now - tag._FXlastTimer <= TRenderer::DUST_INTERVAL) return;
  const int n = Rand(1, 10);
  for (int i = 0; i <= n; ++i) {
    const int dx = Rand(-40, 40);
    const int dy = Rand(-40, 40);
    AddParticle(sx + static_cast<float>(dx), sy + static_cast<float>(dy), imgParticleDust, 30,
                true, 0, 0, false, 0, 255, 200, 200, 10, 10, 10, 0);
  }
  tag._FXlastTimer = now;
}

// Dust shed by a rock from the outline points on its trailing side (those pointing against its
// motion), each with even chance; a rock at rest has no trailing side.
void CometDust(TUserData& tag, b2Vec2 position, b2Vec2 velocity, int now) {
  if (now - tag._FXlastTimer <= TRenderer::DUST_INTERVAL) return;
  for (const TVertObj& vertex : tag.redVertsList) {
    const b2Vec2 o = vertex.vertice;
    if (velocity.x * o.x + velocity.y * o.y < 0 && Rand(0, 1) == 1) {
      AddParticle((o.x + position.x) * PIXELS_PER_UNIT_X, -(o.y + position.y) * PIXELS_PER_UNIT_Y,
                  imgParticleDust, 30, true, 0, 0, false, 0, 255, 255, 255, 10, 10, 10, 0);
    }
    tag._FXlastTimer = now;
  }
}

void DrawRock(TUserData& tag, b2Vec2 position, b2Vec2 velocity, float sx, float sy, float angle,
              int grey, int now) {
  SetColor(grey, grey, grey);
  CometDust(tag, position, velocity, now);
  SetRotation(-angle);
  DrawImage(tag._image, sx, sy, tag._frame);
  SetRotation(0);
}

// A shot: a small yellow dot under a red glow that flickers from frame to frame.
void DrawBullet(float sx, float sy) {
  SetColor(255, 255, 0);
  SetBlend(MASKBLEND);
  SetAlpha(0.8f);
  DrawOval(sx, sy, 3, 3);
  SetBlend(LIGHTBLEND);
  SetAlpha(static_cast<float>(Rnd(0.1, 0.5)));
  SetColor(255, 0, 0);
  DrawOval(sx - 2, sy - 2, 7, 7);
  SetBlend(MASKBLEND);
  SetAlpha(1);
}

}  // namespace

void TRenderer::drawField(int countDown, int displayTime, int hits) {
  if (starField) starField->draw();

  THumanPlayer* human = _gameField ? _gameField->human() : nullptr;
  const int now = MilliSecs();

  if (physicsWorld) {
    // Older bodies come later in the engine's list and are drawn over newer ones.
    for (b2Body* body = physicsWorld->GetBodyList(); body; body = body->GetNext()) {
      TUserData* tag = UserDataOf(body);
      if (!tag) continue;
      const b2Vec2 position = body->GetWorldCenter();
      const b2Vec2 velocity = body->GetLinearVelocity();
      const float angle = body->GetAngle() * RAD_TO_DEG;
      const float sx = position.x * PIXELS_PER_UNIT_X;
      const float sy = -position.y * PIXELS_PER_UNIT_Y;
      const std::string& kind = tag->Name;

      // The body is one thing that moves, turned as it is drawn turned.
      const bool rock = kind == "comet" || kind == "splinter";
      BeginMotion(MotionKey(MotionKind::Body, tag->_serial), sx, sy,
                  kind == "ship" ? 180 - angle : rock ? -angle : 0);
      if (kind == "ship" && human) drawShip(*human, sx, sy, angle, now);
      if (kind == "powerUp") {
        SetColor(255, 255, 255);
        DrawImage(imgPowerUp, sx, sy, 0);
        PickupDust(*tag, sx, sy, now);
      }
      if (kind == "weaponUp") {
        SetColor(255, 255, 255);
        DrawImage(imgWeaponUp, sx, sy, 0);
        PickupDust(*tag, sx, sy, now);
      }
      if (kind == "bullet") DrawBullet(sx, sy);
      if (kind == "comet") DrawRock(*tag, position, velocity, sx, sy, angle, 255, now);
      if (kind == "splinter") DrawRock(*tag, position, velocity, sx, sy, angle, 200, now);
      EndMotion();
    }
  }

  UpdateParticles(0, 0, 0, 0, 0);
  RenderParticles(0);

  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, ParticleCount()).ptr;
  _countText.assign(digits, end);
  DrawText(_countText, 0, 0);

  drawHud(human, countDown, displayTime, hits);
}

void TRenderer::drawShip(THumanPlayer& human, float sx, float sy, float angle, int now) {
  const int frame = human.FWDaction + 2 * human._weapon;
  if (!human.isDead() && !human._invulnerable) {
    SetColor(255, 255, 255);
    SetRotation(180 - angle);
    DrawImage(human._anim, sx, sy, frame);
    SetRotation(0);
    _FXexplosion = false;

    // The engine trail: two red puffs behind the ship while it thrusts, turned with the ship.
    const bool thrusting = frame == 1 || frame == 3;
    if (thrusting && now - human._FXlastTime > TRAIL_INTERVAL) {
      const double c = Cos(angle);
      const double s = Sin(angle);
      for (const float oy : {-10.0f, 10.0f}) {
        const float ox = -14.0f;
        const float px = sx + static_cast<float>(ox * c + oy * s);
        const float py = sy + static_cast<float>(-ox * s + oy * c);
        AddParticle(px, py, imgParticleShipEngine, 50, true, 0, 0, false, 0, 255, 0, 0, 0, 0, 0,
                    0);
      }
      human._FXlastTime = now;
    }
  } else if (human._explode) {
    if (!_FXexplosion) {
      EmitParticles(sx, sy, imgSpark, EXPLOSION_SPARKS, 200, 0, false, 0, 255, 200, 0, 10, 10,
                    10);
      _FXexplosion = true;
    }
  } else if (human._invulnerable) {
    // Just respawned: red and white by turns, each for a little over half a second.
    if (now - human._invulnerableBlinkTime > BLINK_INTERVAL) {
      human._invulnerableBlinkIndex = 1 - human._invulnerableBlinkIndex;
      human._invulnerableBlinkTime = now;
    }
    const int k = human._invulnerableBlinkIndex * 255;
    SetColor(255, k, k);
    SetRotation(180 - angle);
    DrawImage(human._anim, sx, sy, frame);
    SetRotation(0);
    _FXexplosion = false;
  }
}

void TRenderer::drawHud(THumanPlayer* human, int countDown, int displayTime, int hits) {
  if (human) human->Shield.DrawShieldStrength(-177, -240);
  Compass.DrawCompass(-50, -HALF_H + 30, 10);

  const float y = -HALF_H + 50;
  char buffer[32];
  SetColor(255, 0, 0);
  DrawVectorText("Shields", -180, y, 1, 1);
  DrawVectorText(countDown ? Labelled(buffer, "Time: ", displayTime)
                           : Labelled(buffer, "Hits: ", hits),
                 30, y, 1, 1);
  DrawVectorText(Labelled(buffer, "Score: ", score), 180, y, 1, 1);
  DrawVectorText("ONE UP", -380, y, 1, 1);

  if (!human) return;
  for (int i = 1; i <= human->_lives; ++i) {
    SetColor(255, 255, 255);
    SetScale(0.5f, 0.5f);
    DrawImage(human->_anim, static_cast<float>(i * 20 - 360), -HALF_H + 70, 0);
  }
  SetScale(1, 1);
}
