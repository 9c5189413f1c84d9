/*
 * Seeded noise built from an integer hash of lattice coordinates. Lattice scales the hash into [0,
 * 1), ValueNoise3 blends the eight corner values of the surrounding cube with smoothed weights,
 * and Fbm3 sums octaves of it. The 2D forms are the 3D ones at z = 0, and Hash01 uses Lattice with
 * an altered seed, so grain differs from noise with the same seed.
 */
#include "Noise.h"

#include <cmath>

namespace {

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u;
  h ^= x * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= y * 0xC2B2AE3Du;
  h = (h << 11) | (h >> 21);
  h ^= z * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// The top 24 bits times 2^-24 are exact in a float and stay below 1.
float Lattice(int x, int y, int z, std::uint32_t seed) {
  return static_cast<float>(Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                 static_cast<std::uint32_t>(z), seed) >> 8) *
         (1.0f / 16777216.0f);
}

// 6t^5 - 15t^4 + 10t^3 goes from 0 to 1 with flat first and second derivatives at both ends, so
// there are no creases at lattice lines.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

float Hash01(int x, int y, std::uint32_t seed) { return Lattice(x, y, 0, seed ^ 0xA511E9B3u); }

float ValueNoise3(float x, float y, float z, std::uint32_t seed) {
  // floor, not truncation, so -0.3 lies in cell -1 at fraction 0.7.
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y)),
      z0 = static_cast<int>(std::floor(z));
  float fx = Fade(x - x0), fy = Fade(y - y0), fz = Fade(z - z0);
  float v[2];
  for (int k = 0; k < 2; ++k) {
    float a = Lattice(x0, y0, z0 + k, seed), b = Lattice(x0 + 1, y0, z0 + k, seed);
    float c = Lattice(x0, y0 + 1, z0 + k, seed), d = Lattice(x0 + 1, y0 + 1, z0 + k, seed);
    float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    v[k] = top + (bottom - top) * fy;
  }
  return v[0] + (v[1] - v[0]) * fz;
}

float ValueNoise(float x, float y, std::uint32_t seed) { return ValueNoise3(x, y, 0.0f, seed); }

float Fbm3(float x, float y, float z, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * ValueNoise3(x, y, z, seed + static_cast<std::uint32_t>(i) * 1013u);
    total += weight;
    x = x * 2.03f + 17.1f;
    y = y * 2.03f - 9.3f;
    z = z * 2.03f + 3.7f;
    weight *= 0.5f;
  }
  // Dividing by the summed weights keeps the result in [0, 1]; octaves must be at least 1.
  return sum / total;
}

float Fbm(float x, float y, int octaves, std::uint32_t seed) { return Fbm3(x, y, 0.0f, octaves, seed); }
