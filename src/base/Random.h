// The game's random numbers: one generator, seeded once, drawn in a fixed order so that the
// same seed and the same inputs give the same game.
#pragma once

void SeedRnd(int seed);
int RndSeed();
/// A seed that differs from run to run: the system's entropy mixed with the wall clock's
/// nanoseconds, either of which alone would do.
int FreshSeed();
/// Uniform in [0, 1).
double RndFloat();
/// Real in [low, high); the bounds may come in either order.
double Rnd(double a, double b);
/// Whole number in [low, high], both included; the bounds may come in either order.
int Rand(int a, int b);
