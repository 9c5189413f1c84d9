// Rock: the seven textures that the game multiplies into the comet outlines, and the comet and
// splinter of the title legend, cut from the same rock.
#include <cmath>

#include "Art.h"
#include "Noise.h"
#include "Rng.h"

namespace {

struct Crater {
  Vec2 centre;
  float radius;
};

struct RockStyle {
  std::uint32_t seed;
  Rgba light, dark;     // albedo of the rock, blended by large-scale noise
  int craters;
  float craterSize;     // typical radius of the larger craters, in texture pixels
  float roughness;      // strength of the fine relief
  float grain;          // per-pixel speckle
  float veins;          // bright mineral veins, 0 for none
  float icePatches;     // share of bright ice, 0 for none
};

const RockStyle kStyles[7] = {
    {11, Rgb255(200, 200, 206), Rgb255(150, 150, 158), 30, 11, 1.0f, 0.10f, 0.0f, 0.0f},  // basalt
    {23, Rgb255(222, 206, 182), Rgb255(170, 152, 128), 18, 15, 0.9f, 0.08f, 0.0f, 0.0f},  // sandstone
    {37, Rgb255(214, 228, 246), Rgb255(160, 180, 208), 8, 20, 0.5f, 0.05f, 0.0f, 0.0f},   // ice
    {41, Rgb255(218, 170, 150), Rgb255(160, 118, 108), 16, 12, 1.1f, 0.12f, 0.0f, 0.0f},  // iron
    {53, Rgb255(232, 232, 226), Rgb255(182, 182, 176), 42, 9, 0.8f, 0.08f, 0.0f, 0.0f},   // pumice
    {67, Rgb255(196, 210, 182), Rgb255(144, 162, 138), 14, 13, 1.0f, 0.09f, 0.8f, 0.0f},  // olivine
    {79, Rgb255(196, 170, 144), Rgb255(146, 124, 104), 20, 12, 0.9f, 0.09f, 0.0f, 0.35f}, // dirty ice
};

std::vector<Crater> MakeCraters(const RockStyle& style) {
  Rng rng(style.seed * 7919u + 1);
  std::vector<Crater> craters;
  for (int i = 0; i < style.craters; ++i) {
    // Many small craters, few large ones.
    float size = static_cast<float>(std::pow(rng.Uniform(), 2.2) * style.craterSize * 1.6 + 2.0);
    Vec2 c{static_cast<float>(rng.Range(4, 124)), static_cast<float>(rng.Range(4, 124))};
    craters.push_back({c, size});
  }
  return craters;
}

// Height of the surface in texture pixels at point p (texture coordinates, 0..128).
float Height(const RockStyle& style, const std::vector<Crater>& craters, Vec2 p) {
  float h = style.roughness * (6.0f * Fbm(p.x / 22.0f, p.y / 22.0f, 5, style.seed) +
                               1.2f * Fbm(p.x / 4.0f, p.y / 4.0f, 2, style.seed + 5));
  for (const Crater& c : craters) {
    float q = Length(p - c.centre) / c.radius;
    if (q > 2.2f) continue;
    float bowl = q < 1 ? std::max(q * q - 1.0f, -0.75f) : 0.0f;
    float rim = 0.35f * std::exp(-((q - 1) / 0.28f) * ((q - 1) / 0.28f));
    h += c.radius * 0.45f * (bowl + rim);
  }
  return h;
}

// The lit colour of the rock at texture point p. The rock is shaded as a ball of the given
// radius about centre, lit from the top left, with the relief on top.
Rgba RockColour(const RockStyle& style, const std::vector<Crater>& craters, Vec2 p, Vec2 centre,
                float ballRadius) {
  const float e = 0.6f;
  float hx = (Height(style, craters, {p.x + e, p.y}) - Height(style, craters, {p.x - e, p.y})) / (2 * e);
  float hy = (Height(style, craters, {p.x, p.y + e}) - Height(style, craters, {p.x, p.y - e})) / (2 * e);
  Vec2 d = (p - centre) * (1.0f / ballRadius);
  float s = std::min(Length(d), 0.93f);
  Vec2 dn = Length(d) > 1e-6f ? d * (s / Length(d)) : d;
  float nx = 0.75f * dn.x - 0.55f * hx, ny = 0.75f * dn.y - 0.55f * hy, nz = std::sqrt(1 - s * s);
  float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= len; ny /= len; nz /= len;
  const float lx = -0.58f, ly = -0.55f, lz = 0.60f;
  float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  float light = 0.46f + 0.68f * diffuse;

  float patches = Fbm(p.x / 30.0f, p.y / 30.0f, 4, style.seed + 11);
  Rgba albedo = Lerp(style.dark, style.light, Smoothstep(0.3f, 0.7f, patches));
  float speck = Hash01(static_cast<int>(std::floor(p.x * 2)), static_cast<int>(std::floor(p.y * 2)),
                       style.seed);
  albedo = Scale(albedo, 1.0f + style.grain * (speck - 0.5f) * 2.0f);
  if (style.veins > 0) {
    float v = Fbm(p.x / 18.0f, p.y / 18.0f, 4, style.seed + 29);
    float vein = Smoothstep(0.025f, 0.0f, std::fabs(v - 0.5f));
    albedo = Lerp(albedo, Rgb255(236, 240, 220), vein * style.veins);
  }
  if (style.icePatches > 0) {
    float ice = Smoothstep(0.56f, 0.72f, Fbm(p.x / 14.0f, p.y / 14.0f, 4, style.seed + 41));
    albedo = Lerp(albedo, Rgb255(236, 242, 250), ice * style.icePatches * 2.0f);
  }
  // Dust gathers in the crater floors.
  for (const Crater& c : craters) {
    float q = Length(p - c.centre) / c.radius;
    if (q < 0.8f) albedo = Scale(albedo, 0.93f + 0.07f * q / 0.8f);
  }
  // Never black: the game turns black pixels of the cut-out transparent.
  auto channel = [light](float v) { return std::clamp(v * light, 0.22f, 1.0f); };
  return {channel(albedo.r), channel(albedo.g), channel(albedo.b), 1};
}

Polygon RockOutline(Vec2 centre, float a, float b, int points, std::uint64_t seed, float jitter) {
  Rng rng(seed);
  Polygon outline;
  for (int i = 0; i < points; ++i) {
    float ang = 6.2831853f * i / points;
    float r = static_cast<float>(1.0 - jitter + jitter * rng.Uniform());
    outline.push_back({centre.x + a * std::cos(ang) * r, centre.y + b * std::sin(ang) * r});
  }
  return outline;
}

// A rock of the given outline, textured with a style scaled so that the ball fits the outline.
Raster PaintRock(int w, int h, const Polygon& outline, const RockStyle& style, float ballRadius,
                 float textureScale) {
  std::vector<Crater> craters = MakeCraters(style);
  const Vec2 centre{w / 2.0f, h / 2.0f};
  Raster picture(w, h);
  picture.Paint([&](Vec2 p) {
    float d = SdPolygon(p, outline);
    if (d > 0) return Transparent();
    Vec2 t = Vec2{64, 64} + (p - centre) * textureScale;
    Rgba c = RockColour(style, craters, t, {64, 64}, ballRadius * textureScale);
    // A darker rim keeps the small icon readable against the stars.
    if (d > -1.0f) c = Scale(c, 0.8f);
    return c;
  });
  return picture;
}

}  // namespace

Raster PaintRockTextures() {
  Raster strip(128 * 7, 128);
  for (int f = 0; f < 7; ++f) {
    const RockStyle& style = kStyles[f];
    std::vector<Crater> craters = MakeCraters(style);
    Raster frame(128, 128);
    frame.Paint([&](Vec2 p) { return RockColour(style, craters, p, {64, 64}, 52.0f); }, 2);
    strip.Place(frame, f * 128, 0);
  }
  return strip;
}

Raster PaintComet() {
  Polygon outline = RockOutline({32.5f, 29}, 30.5f, 27.0f, 12, 501, 0.16f);
  return PaintRock(65, 58, outline, kStyles[1], 30.0f, 1.35f);
}

Raster PaintSplinter() {
  Polygon outline = RockOutline({9, 8.5f}, 8.6f, 8.0f, 6, 907, 0.2f);
  return PaintRock(18, 17, outline, kStyles[4], 9.0f, 2.6f);
}
