// A hash of the game as it stands, to tell whether two runs played the same game: a recording
// and its replay print it at their end, and a driven run chains it over every frame.
#pragma once

#include <cstddef>
#include <cstdint>

/// Where every hash here starts (FNV-1a's offset basis).
constexpr std::uint64_t HASH_START = 0xcbf29ce484222325ull;

/// `hash` continued over `size` bytes at `data` (FNV-1a).
std::uint64_t MixHash(std::uint64_t hash, const void* data, std::size_t size);
/// A hash of the position, angle and velocities of every body of the current physics world,
/// in the world's order; 0 when there is no world.
std::uint64_t HashBodies();
/// A hash of the game as it stands: the bodies, the score, the ship's lives and the high-score
/// table. Two runs that played the same game end with the same value; a recording and its
/// replay print it.
std::uint64_t HashGameState();
