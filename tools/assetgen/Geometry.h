// 2D vectors and signed distances (negative inside) of the shapes the artwork is built from.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
inline Vec2 Rotate(Vec2 a, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline float Smoothstep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

using Polygon = std::vector<Vec2>;

float SdCircle(Vec2 p, Vec2 centre, float radius);
float SdSegment(Vec2 p, Vec2 a, Vec2 b, float radius);  ///< a capsule
float SdBox(Vec2 p, Vec2 centre, Vec2 halfSize, float cornerRadius);
float SdEllipse(Vec2 p, Vec2 centre, Vec2 radii);      ///< close to exact near the outline
float SdPolygon(Vec2 p, const Polygon& poly);
/// A polygon mirrored about the horizontal line y = axis (for symmetric ship parts).
Polygon MirrorY(const Polygon& poly, float axis);
/// The outward gradient of a distance function at p, by central differences.
template <typename F>
Vec2 Gradient(const F& sd, Vec2 p, float eps = 0.25f) {
  float gx = sd(Vec2{p.x + eps, p.y}) - sd(Vec2{p.x - eps, p.y});
  float gy = sd(Vec2{p.x, p.y + eps}) - sd(Vec2{p.x, p.y - eps});
  float len = std::sqrt(gx * gx + gy * gy);
  return len > 1e-6f ? Vec2{gx / len, gy / len} : Vec2{0, 0};
}
