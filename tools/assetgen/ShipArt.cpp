// The player's ship (U.S.S. Redemption), the enemy ship and the ship's explosion.
#include <cmath>
#include <functional>

#include "Art.h"
#include "Noise.h"

namespace {

using Sdf = std::function<float(Vec2)>;

struct Part {
  Sdf sd;
  std::function<Rgba(Vec2)> colour;
  float bevel;
  float gloss;
};

// Paints hull parts (listed top first) with a dark outline around their union.
Rgba HullShade(const std::vector<Part>& parts, Vec2 p, Rgba outline, float outlineWidth) {
  float unionSd = 1e9f;
  for (const Part& part : parts) unionSd = std::min(unionSd, part.sd(p));
  if (unionSd > 0) return Transparent();
  for (const Part& part : parts) {
    if (part.sd(p) <= 0) {
      Rgba c = Bevelled(part.colour(p), part.sd, p, part.bevel, part.gloss);
      if (unionSd > -outlineWidth) c = Lerp(c, outline, 0.75f);
      return WithAlpha(c, 1);
    }
  }
  return Transparent();
}

// Exhaust: a tapering flame from root along +x, white at the root, red at the tip.
Rgba Flame(Vec2 p, Vec2 root, float length, float radius) {
  float u = (p.x - root.x) / length;
  if (u < -0.15f || u > 1) return Transparent();
  float width = radius * (u < 0 ? 1.0f : std::pow(1 - u, 0.8f));
  float v = std::fabs(p.y - root.y) / std::max(width, 0.01f);
  if (v > 1) return Transparent();
  float heat = (1 - std::max(u, 0.0f)) * (1 - v * v);
  Rgba c = heat > 0.6f   ? Lerp(Rgb255(255, 230, 120), Rgb255(255, 255, 240), (heat - 0.6f) / 0.4f)
           : heat > 0.3f ? Lerp(Rgb255(255, 120, 20), Rgb255(255, 230, 120), (heat - 0.3f) / 0.3f)
                         : Lerp(Rgb255(200, 30, 10), Rgb255(255, 120, 20), heat / 0.3f);
  return WithAlpha(c, 1);
}

// The ship, drawn in the pixel units of its 35-pixel pictures with its centre at (17.5, cy):
// the hull parts (top first) and the shader of its exhaust.
struct ShipLayers {
  std::vector<Part> parts;
  std::function<Rgba(Vec2)> exhaust;
};

ShipLayers BuildShip(float cy, bool thrust, bool triple) {
  const float dy = cy - 17.0f;
  auto at = [dy](float x, float y) { return Vec2{x, y + dy}; };
  Polygon fuselage = {at(0.8f, 17),   at(4.5f, 15.0f), at(9, 13.6f),    at(15, 12.8f),
                      at(23, 12.6f),  at(27.6f, 13.4f), at(29.4f, 15.2f), at(29.4f, 18.8f),
                      at(27.6f, 20.6f), at(23, 21.4f), at(15, 21.2f),  at(9, 20.4f), at(4.5f, 19.0f)};
  Polygon wing = {at(8.5f, 14.2f), at(16, 9.2f), at(20.5f, 6.4f), at(27, 5.8f), at(28.5f, 9.5f),
                  at(26, 13.2f)};
  Polygon wingLow = MirrorY(wing, cy);
  const Vec2 podTop0 = at(15, 7), podTop1 = at(28, 7);
  const Vec2 podLow0 = at(15, 27), podLow1 = at(28, 27);
  const float podR = 2.45f;

  const Rgba hull = Rgb255(214, 220, 232), wingGrey = Rgb255(160, 170, 190),
             podGrey = Rgb255(118, 126, 146), red = Rgb255(220, 36, 40),
             glass = Rgb255(60, 150, 230), gun = Rgb255(190, 196, 212);

  std::vector<Part> parts;
  // Canopy: glass with a bright streak where the light falls.
  parts.push_back({[=](Vec2 p) { return SdEllipse(p, at(11.2f, 17), {4.0f, 2.0f}); },
                   [=](Vec2 p) {
                     float streak = Smoothstep(1.2f, 0.0f, std::fabs((p.y - at(0, 16.2f).y) * 1.6f));
                     return Lerp(glass, Rgb255(210, 240, 255), 0.55f * streak);
                   },
                   1.6f, 0.9f});
  // The dorsal stripe and the nose emitter of the single laser.
  parts.push_back({[=](Vec2 p) { return SdBox(p, at(22.5f, 17), {5.0f, 0.75f}, 0.4f); },
                   [=](Vec2) { return red; }, 0.6f, 0.4f});
  parts.push_back({[=](Vec2 p) { return SdCircle(p, at(2.6f, 17), 0.85f); },
                   [=](Vec2) { return Rgb255(255, 90, 60); }, 0.5f, 0.8f});
  if (triple) {
    // Two laser cannons slung in front of the engine pods.
    for (Vec2 c : {at(0, 7), at(0, 27)}) {
      parts.push_back({[=](Vec2 p) { return SdCircle(p, {2.2f, c.y}, 1.25f); },
                       [=](Vec2) { return Rgb255(255, 120, 60); }, 0.6f, 0.9f});
      parts.push_back({[=](Vec2 p) { return SdSegment(p, {2.2f, c.y}, {14, c.y}, 1.2f); },
                       [=](Vec2) { return gun; }, 1.0f, 0.7f});
      parts.push_back({[=](Vec2 p) { return SdBox(p, {12.0f, c.y}, {1.6f, 1.7f}, 0.5f); },
                       [=](Vec2) { return Rgb255(140, 146, 164); }, 0.8f, 0.4f});
    }
  }
  // Engine nozzles at the back of the pods, glowing while the engines burn.
  for (Vec2 c : {podTop1, podLow1}) {
    parts.push_back({[=](Vec2 p) { return SdEllipse(p, {c.x + 1.6f, c.y}, {1.0f, 1.6f}); },
                     [=](Vec2) { return thrust ? Rgb255(255, 200, 90) : Rgb255(70, 60, 60); },
                     0.5f, 0.3f});
  }
  // Red air intakes at the front of the pods.
  for (Vec2 c : {podTop0, podLow0}) {
    parts.push_back({[=](Vec2 p) { return SdSegment(p, c, {c.x + 1.2f, c.y}, podR + 0.05f); },
                     [=](Vec2) { return red; }, 1.0f, 0.5f});
  }
  parts.push_back({[=](Vec2 p) { return SdSegment(p, podTop0, podTop1, podR); },
                   [=](Vec2) { return podGrey; }, 1.6f, 0.5f});
  parts.push_back({[=](Vec2 p) { return SdSegment(p, podLow0, podLow1, podR); },
                   [=](Vec2) { return podGrey; }, 1.6f, 0.5f});
  parts.push_back({[=](Vec2 p) { return SdPolygon(p, fuselage); }, [=](Vec2) { return hull; },
                   2.2f, 0.45f});
  parts.push_back({[=](Vec2 p) { return std::min(SdPolygon(p, wing), SdPolygon(p, wingLow)); },
                   [=](Vec2 p) {
                     // Red wing tips next to the pods.
                     float tip = std::min(std::fabs(p.y - podTop0.y), std::fabs(p.y - podLow0.y));
                     return tip < 4.4f && p.x > 19 ? red : wingGrey;
                   },
                   1.5f, 0.35f});

  auto exhaust = [=](Vec2 p) {
    Rgba c = Flame(p, {podTop1.x + 2.2f, podTop1.y}, 35.0f - (podTop1.x + 2.2f), 1.7f);
    if (c.a == 0) c = Flame(p, {podLow1.x + 2.2f, podLow1.y}, 35.0f - (podLow1.x + 2.2f), 1.7f);
    if (c.a == 0) c = Flame(p, at(29.0f, 17), 5.2f, 1.3f);
    return c;
  };
  return {std::move(parts), exhaust};
}

const Rgba kShipOutline = Rgb255(38, 40, 52);

// One ship picture, w x h, with the ship's centre at (17.5, cy).
Raster PaintShipFrame(int w, int h, float cy, bool thrust, bool triple) {
  ShipLayers ship = BuildShip(cy, thrust, triple);
  Raster frame(w, h);
  if (thrust) frame.Paint(ship.exhaust);
  frame.Paint([&](Vec2 p) { return HullShade(ship.parts, p, kShipOutline, 0.7f); });
  return frame;
}

}  // namespace

Raster PaintShipStrip() {
  Raster strip(140, 34);
  for (int f = 0; f < 4; ++f) {
    strip.Place(PaintShipFrame(35, 34, 17.0f, f % 2 == 1, f >= 2), f * 35, 0);
  }
  return strip;
}

Raster PaintShip() { return PaintShipFrame(35, 35, 17.5f, false, false); }

Raster PaintIcon(int size) {
  // The ship climbing to the upper right under full thrust, on a rounded tile of deep space.
  ShipLayers ship = BuildShip(17.0f, true, false);
  const float half = size / 2.0f;
  const float shipPerPixel = 47.0f / size;
  const float kTurn = -2.3561945f;  // the nose (-x in the ship's pictures) to the upper right
  auto toShip = [=](Vec2 p) { return Rotate(p - Vec2{half, half}, kTurn) * shipPerPixel + Vec2{18.5f, 17}; };
  const float corner = 0.2f * size;
  auto tile = [=](Vec2 p) { return SdBox(p, {half, half}, {half - 0.5f, half - 0.5f}, corner); };

  Raster icon(size, size);
  icon.Paint([=](Vec2 p) {
    if (tile(p) > 0) return Transparent();
    float r = Length(p - Vec2{half * 0.8f, half * 1.1f}) / size;
    Rgba space = Lerp(Rgb255(30, 44, 92), Rgb255(6, 8, 22), Clamp01(r * 1.6f));
    // A thin lit rim keeps the tile's edge visible on dark panels.
    if (tile(p) > -std::max(1.0f, size / 64.0f)) space = Lerp(space, Rgb255(90, 110, 170), 0.6f);
    return space;
  });
  // A few stars, placed by hand so that the ship never covers them.
  const Vec2 stars[] = {{0.18f, 0.22f}, {0.34f, 0.12f}, {0.80f, 0.70f}, {0.66f, 0.86f},
                        {0.12f, 0.55f}, {0.88f, 0.40f}};
  icon.Paint([=](Vec2 p) {
    for (Vec2 s : stars) {
      float d = Length(p - s * float(size)) / std::max(0.9f, size / 90.0f);
      if (d < 1.6f) return Rgba{1, 1, 0.9f, Clamp01(1.6f - d)};
    }
    return Transparent();
  });
  icon.Paint([=](Vec2 p) { return tile(p) > 0 ? Transparent() : ship.exhaust(toShip(p)); });
  icon.Paint([&](Vec2 p) { return HullShade(ship.parts, toShip(p), kShipOutline, 0.7f); });
  return icon;
}

Raster PaintShipEnemy() {
  const float cy = 17.5f;
  Polygon body = {{2, cy},      {12, 12},     {26, 9.5f},   {40, 6},      {55, 2},
                  {63.5f, 1.5f}, {58, 9},     {49, 13.5f},  {49, 21.5f},  {58, 26},
                  {63.5f, 33.5f}, {55, 33},   {40, 29},     {26, 25.5f},  {12, 23}};
  Polygon fin = {{30, 12}, {44, 9}, {52, 11}, {50, 14}, {36, 15}};
  Polygon finLow = MirrorY(fin, cy);
  std::vector<Part> parts;
  parts.push_back({[=](Vec2 p) { return SdEllipse(p, {22, cy}, {5.5f, 3.0f}); },
                   [=](Vec2 p) {
                     float r = Length(Vec2{(p.x - 22) / 5.5f, (p.y - cy) / 3.0f});
                     return Lerp(Rgb255(230, 255, 200), Rgb255(40, 200, 90), Clamp01(r));
                   },
                   1.2f, 0.9f});
  for (float y : {13.2f, 21.8f}) {
    parts.push_back({[=](Vec2 p) { return SdBox(p, {53, y}, {4.0f, 2.0f}, 1.0f); },
                     [=](Vec2) { return Rgb255(70, 220, 120); }, 0.8f, 0.5f});
  }
  parts.push_back({[=](Vec2 p) { return std::min(SdPolygon(p, fin), SdPolygon(p, finLow)); },
                   [=](Vec2) { return Rgb255(110, 60, 140); }, 1.5f, 0.4f});
  parts.push_back({[=](Vec2 p) { return SdPolygon(p, body); },
                   [=](Vec2 p) {
                     // Hull plates: a faint darker seam every few pixels.
                     float seam = std::fabs(std::fmod(p.x + 0.5f * std::fabs(p.y - cy), 7.0f) - 3.5f);
                     Rgba base = Rgb255(150, 34, 48);
                     return seam < 0.5f ? Scale(base, 0.75f) : base;
                   },
                   2.6f, 0.45f});
  Raster picture(67, 35);
  picture.Paint([&](Vec2 p) { return HullShade(parts, p, Rgb255(30, 10, 20), 0.7f); });
  return picture;
}

Raster PaintShipExplosion() {
  const int frames = 19;
  Raster strip(32 * frames, 32);
  for (int f = 0; f < frames; ++f) {
    const float t = f / float(frames - 1);
    const float radius = 2.5f + 12.5f * (1 - (1 - t) * (1 - t));
    const float heat = std::pow(1 - t, 1.3f);
    const float fade = t < 0.45f ? 1.0f : 1.0f - (t - 0.45f) / 0.55f;
    Raster frame(32, 32);
    frame.Paint([=](Vec2 p) {
      Vec2 d = p - Vec2{16, 16};
      float r = Length(d) / radius;
      float n = Fbm3(p.x * 0.22f, p.y * 0.22f, t * 2.5f, 3, 77);
      float edge = r + 0.45f * (n - 0.5f);
      if (edge > 1) return Transparent();
      // Hotter at the core and early on; the cloud turns to smoke as it cools.
      float temp = Clamp01(heat * (1.25f - 0.8f * edge) + 0.35f * (n - 0.5f));
      Rgba fire = temp > 0.75f  ? Lerp(Rgb255(255, 220, 110), Rgb255(255, 255, 235), (temp - 0.75f) / 0.25f)
                  : temp > 0.45f ? Lerp(Rgb255(250, 120, 20), Rgb255(255, 220, 110), (temp - 0.45f) / 0.3f)
                  : temp > 0.2f  ? Lerp(Rgb255(150, 30, 10), Rgb255(250, 120, 20), (temp - 0.2f) / 0.25f)
                                 : Lerp(Rgb255(60, 55, 55), Rgb255(150, 30, 10), temp / 0.2f);
      float density = Smoothstep(1.0f, 0.55f, edge);
      return WithAlpha(fire, density * fade);
    });
    // Flying debris: bright specks thrown outward.
    frame.Paint([=](Vec2 p) {
      for (int k = 0; k < 9; ++k) {
        float ang = k * 2.399963f + 0.4f;
        float dist = 2 + std::min(radius, 13.0f) * (0.75f + 0.2f * std::sin(k * 5.1f));
        Vec2 c = Vec2{16, 16} + Vec2{std::cos(ang), std::sin(ang)} * dist;
        if (Length(p - c) < 0.8f) {
          // The specks outlast the cloud: the last frames keep a few dying embers.
          return WithAlpha(Lerp(Rgb255(255, 240, 180), Rgb255(170, 50, 20), t), std::max(fade, 0.7f));
        }
      }
      return Transparent();
    });
    strip.Place(frame, f * 32, 0);
  }
  return strip;
}
