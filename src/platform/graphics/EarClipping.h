// Ear clipping: cuts a simple polygon, convex or concave, in either winding, into triangles.
// DrawPoly fills through it. Private to src/platform/graphics.
#pragma once

#include <vector>

/// Appends the triangles of the polygon of pointCount x, y pairs to triangles, three point
/// indices each: pointCount - 2 triangles, fewer when points lie on a straight run, none for
/// fewer than three points. work is scratch space; passing the same vectors every time keeps
/// the caller free of allocations.
void EarClip(const float* xy, int pointCount, std::vector<int>& triangles, std::vector<int>& work);
