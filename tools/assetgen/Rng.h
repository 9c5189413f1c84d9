// A small deterministic random generator (SplitMix64): the same seed gives the same sequence on
// every machine, unlike the standard library's distributions.
#pragma once

#include <cstdint>

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  /// Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  /// Uniform in [-1, 1): white noise for the synthesiser.
  double Bipolar() { return Uniform() * 2.0 - 1.0; }

 private:
  std::uint64_t state_;
};
