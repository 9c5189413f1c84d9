// The start values of a new comet: where on the border of the playfield it appears and how fast
// it moves. Each wave owns one randomizer and asks it once for every comet it adds; the kind of
// randomizer gives the wave its character (comets from the right, or from every edge).
#pragma once

#include <array>

class TRandomizer {
 public:
  /// Start x, start y (units; the playfield spans -40..40 by -30..30, y up), velocity x and
  /// velocity y (units per second).
  using Values = std::array<float, 4>;

  enum Edge { RIGHT = 1, TOP = 2, LEFT = 3, BOTTOM = 4 };

  virtual ~TRandomizer() = default;

  /// Draws fresh values into _vec and returns _vec itself: the next call overwrites them, so
  /// the caller uses them first.
  virtual const Values& Randomize() = 0;

  /// A comet entering across `edge`, from three uniform values in [0, 1): r1 places it along
  /// the edge, the other two give its speed inward (at most the settings' cometXSpeed, never 0)
  /// and its sideways drift (within +-1.5 times cometYSpeed). The speeds are read from the
  /// global settings at every call, the defaults without them.
  static Values EdgeEntry(int edge, double r1, double r2, double r3);

  Values _vec{};

 protected:
  /// Draws r1, r2, r3 in that order and stores the entry across `edge` in _vec.
  const Values& enterAt(int edge);
};
