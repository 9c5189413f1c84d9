// A point of an outline in body coordinates (physics units).
#pragma once

struct triPoint {
  float X = 0.0f;
  float Y = 0.0f;
  static triPoint Create(float x, float y) { return triPoint{x, y}; }
};
