#include "physics/MyContactListener.h"

#include <string>

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "objects/SoundEffect.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "render/Particle.h"

namespace {

constexpr int SHOT_SCORE_COMET = 10;
constexpr int SHOT_SCORE_SPLINTER = 50;
constexpr int SHOT_SCORE_PICKUP = 500;
constexpr int SHOT_DAMAGE = 5;
constexpr int COMET_DAMAGE = 5;
constexpr int SPLINTER_DAMAGE = 2;

// One contact point seen as a pair of kinds in either order.
class Pair {
 public:
  Pair(b2Body* body1, b2Body* body2) : _body{body1, body2}, _kind{&KindOf(body1), &KindOf(body2)} {}

  /// True when the two bodies are of kinds a and b in either order; then first() is the body of
  /// kind a and second() the body of kind b.
  bool is(const char* a, const char* b) {
    for (int i = 0; i < 2; ++i) {
      if (*_kind[i] == a && *_kind[1 - i] == b) {
        _first = _body[i];
        _second = _body[1 - i];
        return true;
      }
    }
    return false;
  }
  b2Body* first() const { return _first; }
  b2Body* second() const { return _second; }

 private:
  b2Body* _body[2];
  const std::string* _kind[2];
  b2Body* _first = nullptr;
  b2Body* _second = nullptr;
};

// Onto the kill list of the wave's world: destroyed right after the step.
void Mark(b2Body* body) {
  if (world) world->bodyList.push_back(body);
}

bool FiredByPlayer(const b2Body* shot) {
  const TUserData* tag = UserDataOf(shot);
  return tag && tag->Source == "human";
}

// The explosion started paused so that it is panned before the first sample is heard.
void ExplosionPaused(float pan) {
  TISoundPtr sound = PlayEffect(sndExplo1, true);
  if (!sound) return;
  sound->SetPan(pan);
  sound->SetPaused(false);
}

void ExplosionDirect(float pan) {
  TISoundPtr sound = PlayEffect(sndExplo1, false);
  if (sound) sound->SetPan(pan);
}

struct Burst {
  const TImagePtr& image;
  int count;
  int life;
  int r, g, b;
};

// Particles flying out from the body's position on screen, fading from the start colour to dark.
void Emit(const b2Body* at, const Burst& burst) {
  const b2Vec2 p = at->GetPosition();
  EmitParticles(p.x * PIXELS_PER_UNIT_X, -p.y * PIXELS_PER_UNIT_Y, burst.image, burst.count,
                burst.life, 0, false, 0, burst.r, burst.g, burst.b, 10, 10, 10);
}

void CometBurst(const b2Body* at) { Emit(at, {imgParticleCometExplosion, 50, 50, 255, 255, 255}); }
void DustBurst(const b2Body* at) { Emit(at, {imgParticleDust, 20, 30, 255, 255, 255}); }
void PickupBurst(const b2Body* at) { Emit(at, {imgParticleDust, 40, 50, 255, 200, 200}); }

}  // namespace

void TMyContactListener::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
  const b2Manifold* manifold = contact->GetManifold();
  b2PointState before[b2_maxManifoldPoints];
  b2PointState now[b2_maxManifoldPoints];
  b2GetPointStates(before, now, oldManifold, manifold);
  b2Body* body1 = contact->GetFixtureA()->GetBody();
  b2Body* body2 = contact->GetFixtureB()->GetBody();
  for (int i = 0; i < manifold->pointCount; ++i) {
    if (now[i] == b2_addState) Add(body1, body2);
  }
}

void TMyContactListener::Add(b2Body* body1, b2Body* body2) {
  // -1 at the left screen edge, 1 at the right, a little beyond at the walls.
  const float pan = body1->GetPosition().x * PIXELS_PER_UNIT_X / SCREEN_WIDTH * 2.0f;
  THumanPlayer* player = gameField ? gameField->human() : nullptr;
  Pair pair(body1, body2);

  if (pair.is("bullet", "barrier")) {
    Mark(pair.first());
  } else if (pair.is("bullet", "comet")) {
    b2Body* comet = pair.second();
    Mark(pair.first());
    Mark(comet);
    if (TUserData* tag = UserDataOf(comet)) tag->HitBy = "bullet";
    ExplosionPaused(pan);
    if (FiredByPlayer(pair.first())) {
      score += SHOT_SCORE_COMET;
      if (player) player->_kills += 1;
    }
    CometBurst(comet);
  } else if (pair.is("ship", "bullet")) {
    // Any shot, also one of the player's own.
    Mark(pair.second());
    if (player) player->Shield.percentage -= SHOT_DAMAGE;
    ExplosionDirect(pan);
  } else if (pair.is("bullet", "splinter")) {
    Mark(pair.first());
    Mark(pair.second());
    ExplosionPaused(pan);
    if (FiredByPlayer(pair.first())) {
      score += SHOT_SCORE_SPLINTER;
      if (player) player->_kills += 1;
    }
    DustBurst(pair.second());
  } else if (pair.is("bullet", "powerUp")) {
    if (!FiredByPlayer(pair.first())) return;
    Mark(pair.first());
    Mark(pair.second());
    if (player) {
      player->Shield.percentage = 100;
      player->Shield._startSound();
    }
    ExplosionPaused(pan);
    score += SHOT_SCORE_PICKUP;
    PickupBurst(pair.second());
  } else if (pair.is("bullet", "weaponUp")) {
    if (!FiredByPlayer(pair.first())) return;
    Mark(pair.first());
    Mark(pair.second());
    if (player) player->_weapon = 1;
    ExplosionPaused(pan);
    score += SHOT_SCORE_PICKUP;
    PickupBurst(pair.second());
  } else if (pair.is("barrier", "comet")) {
    Mark(pair.second());
    if (TUserData* tag = UserDataOf(pair.second())) tag->HitBy = "barrier";
  } else if (pair.is("barrier", "splinter")) {
    Mark(pair.second());
  } else if (pair.is("ship", "comet")) {
    // While the ship is invulnerable after a respawn, rocks bounce off it without harm.
    if (!player || player->_invulnerable) return;
    player->Shield.percentage -= COMET_DAMAGE;
    ExplosionPaused(pan);
  } else if (pair.is("ship", "splinter")) {
    if (!player || player->_invulnerable) return;
    player->Shield.percentage -= SPLINTER_DAMAGE;
    ExplosionPaused(pan);
  }
}
