/*
 * Signed distances from a point to circles, capsules, rounded boxes, ellipses and polygons, each
 * negative inside and zero on the outline, plus a reflection of polygons about a horizontal line.
 * Every function is a pure function of the point and the shape's parameters, and the callers
 * combine shapes by taking minima.
 */
#include "Geometry.h"

float SdCircle(Vec2 p, Vec2 centre, float radius) { return Length(p - centre) - radius; }

float SdSegment(Vec2 p, Vec2 a, Vec2 b, float radius) {
  Vec2 pa = p - a, ba = b - a;
  // The point is projected onto the line through a and b, and the projection is clamped to the
  // segment's ends.
  float h = Clamp01(Dot(pa, ba) / Dot(ba, ba));
  return Length(pa - ba * h) - radius;
}

float SdBox(Vec2 p, Vec2 centre, Vec2 halfSize, float cornerRadius) {
  // The box is shrunk by the corner radius, the distance to it is measured, and the radius is
  // subtracted again, which rounds the corners.
  Vec2 d{std::fabs(p.x - centre.x) - halfSize.x + cornerRadius,
         std::fabs(p.y - centre.y) - halfSize.y + cornerRadius};
  Vec2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return Length(outside) + std::min(std::max(d.x, d.y), 0.0f) - cornerRadius;
}

float SdEllipse(Vec2 p, Vec2 centre, Vec2 radii) {
  Vec2 q{(p.x - centre.x) / radii.x, (p.y - centre.y) / radii.y};
  float k = Length(q);
  // At the centre the gradient below has zero length, so a fixed depth is returned instead of
  // dividing by it.
  if (k < 1e-6f) return -std::min(radii.x, radii.y);
  // Scale the normalised distance by the local radius: good enough for shading and coverage.
  Vec2 grad{q.x / radii.x, q.y / radii.y};
  return (k - 1.0f) * k / Length(grad);
}

float SdPolygon(Vec2 p, const Polygon& poly) {
  float d = Dot(p - poly[0], p - poly[0]);
  bool inside = false;
  // Over every edge, the nearest squared distance is kept. A crossing test flips inside each time
  // a horizontal ray from p crosses an edge, so the sign does not depend on the winding.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    Vec2 e = poly[j] - poly[i], w = p - poly[i];
    Vec2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= poly[i].y, c2 = p.y < poly[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

Polygon MirrorY(const Polygon& poly, float axis) {
  Polygon out;
  // Walking backwards restores the vertex order that the reflection reverses.
  for (auto it = poly.rbegin(); it != poly.rend(); ++it) out.push_back({it->x, 2 * axis - it->y});
  return out;
}
