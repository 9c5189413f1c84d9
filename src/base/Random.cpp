// The generator is splitmix64: tiny, fast, and the same sequence on every machine and build,
// which a recorded game needs; the game never needs more statistical quality than it has.
#include "base/Random.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <random>
#include <utility>

namespace {

int seed = 0x1234;
std::uint64_t state = static_cast<std::uint64_t>(seed);

std::uint64_t Next() {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void SeedRnd(int newSeed) {
  seed = newSeed;
  state = static_cast<std::uint64_t>(static_cast<std::uint32_t>(newSeed));
}

int RndSeed() { return seed; }

int FreshSeed() {
  auto bits = static_cast<std::uint64_t>(
      std::chrono::system_clock::now().time_since_epoch() / std::chrono::nanoseconds(1));
  try {
    std::random_device entropy;
    bits ^= static_cast<std::uint64_t>(entropy()) << 16;
  } catch (const std::exception&) {
    // A system without an entropy source still has the clock.
  }
  return static_cast<int>(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}

double RndFloat() {
  // The top 53 bits fill a double's mantissa exactly: 0 <= value < 1.
  return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rnd(double a, double b) {
  if (a > b) std::swap(a, b);
  double value = a + (b - a) * RndFloat();
  // Rounding can carry a value just below the top onto it; the range stays half-open.
  return value < b ? value : a;
}

int Rand(int a, int b) {
  if (a > b) std::swap(a, b);
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(Next() % span));
}
