// The particles: soft white dots that the game tints and adds to the screen, so their colour is
// white and their alpha carries the shape; the border pixels fade out so that a dot scaled up
// for its halo shows no square edge.
#include <cmath>

#include "Art.h"

namespace {

Raster GlowDot(int size, float sigma, float coreWhite) {
  Raster picture(size, size);
  const float c = size / 2.0f;
  picture.Paint([=](Vec2 p) {
    float r = Length(p - Vec2{c, c});
    float a = std::exp(-(r * r) / (2 * sigma * sigma));
    // Fade to nothing at the picture's edge.
    a *= Smoothstep(c, c - 0.9f, r);
    float warm = coreWhite + (1 - coreWhite) * a;
    return Rgba{1.0f, warm, warm, a};
  });
  return picture;
}

}  // namespace

Raster PaintSpark() {
  // A hot point with a faint glint. The explosion throws a hundred of these at once and draws
  // each again four times larger, so almost all of the light sits in the small core; a wide
  // glow would add up to one flat disc.
  Raster picture(16, 16);
  const Vec2 c{8, 8};
  picture.Paint([=](Vec2 p) {
    Vec2 d = p - c;
    float r = Length(d);
    float core = std::exp(-r * r / 2.0f);
    float glow = std::exp(-r * r / 9.0f) * 0.12f;
    float rays = (std::exp(-std::fabs(d.x) * 2.2f) + std::exp(-std::fabs(d.y) * 2.2f)) * 0.18f *
                 std::exp(-r / 2.5f);
    float a = std::min(1.0f, core + glow + rays) * Smoothstep(8.0f, 6.0f, r);
    return Rgba{1, 1, 1, a};
  });
  return picture;
}

Raster PaintDust() { return GlowDot(3, 0.75f, 0.95f); }
Raster PaintCometDebris() { return GlowDot(5, 1.1f, 0.9f); }
Raster PaintEngineGlow() { return GlowDot(4, 1.2f, 0.9f); }
