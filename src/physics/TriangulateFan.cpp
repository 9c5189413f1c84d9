/*
 * Builds the fan of triangles meeting at the origin; the returning form wraps the one that fills a
 * caller's vector.
 */
#include "physics/TriangulateFan.h"

std::vector<tri> TriangulateFan(const std::vector<triPoint>& outline) {
  std::vector<tri> fan;
  TriangulateFan(outline, fan);
  return fan;
}

void TriangulateFan(const std::vector<triPoint>& outline, std::vector<tri>& fan) {
  fan.clear();
  const std::size_t n = outline.size();
  if (n < 3) return;
  // Exactly n triangles: n - 1 from the loop plus the closing one.
  fan.reserve(n);
  const triPoint origin = triPoint::Create(0.0f, 0.0f);
  for (std::size_t i = 0; i + 1 < n; ++i) fan.push_back(tri::Create(outline[i], outline[i + 1], origin));
  fan.push_back(tri::Create(outline[n - 1], outline[0], origin));
}
