// A triangle of three outline points, corners in the order given.
#pragma once

#include "physics/TriPoint.h"

struct tri {
  triPoint p1, p2, p3;
  static tri Create(triPoint a, triPoint b, triPoint c) { return tri{a, b, c}; }
  /// Fills the triangle on screen, taking the coordinates as they are (no scaling).
  void draw() const;
};
