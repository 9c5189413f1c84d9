/*
 * Draws a triangle as a three-point polygon through DrawPoly.
 */
#include "physics/Tri.h"

#include "platform/graphics/Graphics.h"

void tri::draw() const {
  const float xy[6] = {p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y};
  DrawPoly(xy, 3);
}
