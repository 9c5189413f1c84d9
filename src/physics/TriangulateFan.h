// Splits a closed outline around the origin into a fan of triangles that meet at the origin.
#pragma once

#include <vector>

#include "physics/Tri.h"
#include "physics/TriPoint.h"

/// One triangle per outline point: (p[i], p[i+1], origin) in outline order, closed by
/// (p[n-1], p[0], origin). Fewer than three points give no triangles. With the points in
/// increasing angle around the origin every triangle is wound counter-clockwise and convex,
/// even where the outline is not.
std::vector<tri> TriangulateFan(const std::vector<triPoint>& outline);
/// The same into `fan`, which is emptied first and keeps its storage.
void TriangulateFan(const std::vector<triPoint>& outline, std::vector<tri>& fan);
