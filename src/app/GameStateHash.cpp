/*
 * Computes 64-bit FNV-1a hashes of the running game from the globals. MixHash folds bytes into a
 * running hash one at a time. HashBodies walks the physics world's body list and HashGameState
 * chains that result with the score, the ship's lives and the ten high-score entries, so any
 * difference in one of these, or in their order, changes the final value.
 */
#include "app/GameStateHash.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"

namespace {

// FNV-1a's 64-bit prime; the multiplications wrap modulo 2^64, as unsigned arithmetic does.
constexpr std::uint64_t FNV_PRIME = 0x100000001b3ull;

// Hashes the float's bytes, not its value, so 0.0f and -0.0f give different hashes.
std::uint64_t Mix(std::uint64_t hash, float value) { return MixHash(hash, &value, sizeof value); }

}  // namespace

std::uint64_t MixHash(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // FNV-1a order: xor the byte in first, then multiply.
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * FNV_PRIME;
  return hash;
}

std::uint64_t HashBodies() {
  if (!physicsWorld) return 0;
  std::uint64_t hash = HASH_START;
  // The world's list order counts: the same bodies listed in another order hash differently.
  for (const b2Body* body = physicsWorld->GetBodyList(); body; body = body->GetNext()) {
    const b2Vec2 p = body->GetPosition();
    const b2Vec2 v = body->GetLinearVelocity();
    for (float value : {p.x, p.y, body->GetAngle(), v.x, v.y, body->GetAngularVelocity()}) {
      hash = Mix(hash, value);
    }
  }
  return hash;
}

std::uint64_t HashGameState() {
  const std::uint64_t bodies = HashBodies();
  std::uint64_t hash = MixHash(HASH_START, &bodies, sizeof bodies);
  hash = MixHash(hash, &score, sizeof score);
  const THumanPlayer* ship = gameField ? gameField->human() : nullptr;
  // No playfield or no ship hashes the same as a ship with 0 lives.
  const int lives = ship ? ship->_lives : 0;
  hash = MixHash(hash, &lives, sizeof lives);
  for (std::size_t i = 0; i < scoreNames.size(); ++i) {
    // The name's length goes in too, so that names running into each other cannot collide.
    const std::size_t length = scoreNames[i].size();
    hash = MixHash(hash, &length, sizeof length);
    hash = MixHash(hash, scoreNames[i].data(), length);
    hash = MixHash(hash, &scoreValues[i], sizeof scoreValues[i]);
  }
  return hash;
}
