// Smooth value noise and its fractal sums, seeded, for rock grain, crater fields and fire.
#pragma once

#include <cstdint>

/// Value noise in [0, 1] on a unit lattice, smooth between lattice points.
float ValueNoise(float x, float y, std::uint32_t seed);
float ValueNoise3(float x, float y, float z, std::uint32_t seed);
/// Sum of octaves of value noise, each twice the frequency and half the weight; in [0, 1].
float Fbm(float x, float y, int octaves, std::uint32_t seed);
float Fbm3(float x, float y, float z, int octaves, std::uint32_t seed);
/// A hash of a lattice point in [0, 1): per-pixel grain.
float Hash01(int x, int y, std::uint32_t seed);
