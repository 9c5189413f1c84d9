// The pickups, the compass symbols, the control pictures of the title screen and the line test.
#include <cmath>

#include "Art.h"

namespace {

const float kPi = 3.14159265f;

// Corners are spaced evenly from startAngle. With y growing downward, -π/2 puts the first corner
// straight above the centre.
Polygon RegularPolygon(Vec2 centre, float radius, int corners, float startAngle) {
  Polygon poly;
  for (int i = 0; i < corners; ++i) {
    float a = startAngle + 2 * kPi * i / corners;
    poly.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return poly;
}

// An arrow shaft with a head, from tail to tip, as one polygon.
Polygon Arrow(Vec2 tail, Vec2 tip, float shaftHalf, float headHalf, float headLength) {
  Vec2 dir = tip - tail;
  dir = dir * (1.0f / Length(dir));
  // side is dir turned a quarter turn. The seven points run up one side of the shaft, out around
  // the head through the tip, and back down the other side.
  Vec2 side{-dir.y, dir.x};
  Vec2 neck = tip - dir * headLength;
  return {tail + side * shaftHalf, neck + side * shaftHalf, neck + side * headHalf, tip,
          neck - side * headHalf, neck - side * shaftHalf, tail - side * shaftHalf};
}

}  // namespace

// Layers are tested front to back, and the first shape that contains p sets the colour: the
// outside of the disc, the plus, the shield, the ring, then the disc's face.
Raster PaintPowerUp() {
  const Vec2 c{17.5f, 17.5f};
  // A heater shield: flat top, straight sides, curved to a point at the bottom.
  Polygon shield = {{9.5f, 8.5f}, {25.5f, 8.5f}, {25.5f, 16.5f}, {24.6f, 20.5f}, {22.4f, 24.0f},
                    {17.5f, 28.0f}, {12.6f, 24.0f}, {10.4f, 20.5f}, {9.5f, 16.5f}};
  auto shieldSd = [&](Vec2 p) { return SdPolygon(p, shield); };
  auto plusSd = [&](Vec2 p) {
    return std::min(SdBox(p, {17.5f, 16.8f}, {5.0f, 1.5f}, 0.4f),
                    SdBox(p, {17.5f, 16.8f}, {1.5f, 5.0f}, 0.4f));
  };
  auto discSd = [&](Vec2 p) { return SdCircle(p, c, 16.6f); };
  // The absolute distance to a circle, minus 1.6, gives an annulus from radius 13.4 to 16.6.
  auto ringSd = [&](Vec2 p) { return std::fabs(SdCircle(p, c, 15.0f)) - 1.6f; };
  Raster picture(35, 35);
  picture.Paint([&](Vec2 p) {
    if (discSd(p) > 0) return Transparent();
    if (plusSd(p) <= 0) return Bevelled(Rgb255(255, 255, 255), plusSd, p, 1.0f, 0.6f);
    if (shieldSd(p) <= 0) {
      // The shield's colour runs from top to bottom across its height, from y 8.5 to y 28.
      float t = Clamp01((p.y - 8.5f) / 19.5f);
      Rgba base = Lerp(Rgb255(150, 235, 255), Rgb255(30, 130, 235), t);
      Rgba lit = Bevelled(base, shieldSd, p, 2.0f, 0.5f);
      // Pixels less than 0.8 px inside the outline are lerped toward dark navy, which draws the
      // shield's rim.
      return shieldSd(p) > -0.8f ? Lerp(lit, Rgb255(10, 30, 90), 0.6f) : lit;
    }
    if (ringSd(p) <= 0) return Bevelled(Rgb255(120, 220, 255), ringSd, p, 1.2f, 0.7f);
    return Bevelled(Rgb255(18, 44, 120), discSd, p, 3.0f, 0.2f);
  });
  return picture;
}

Raster PaintWeaponUp() {
  const Vec2 c{17.5f, 17.5f};
  // Both hexagons have a corner at the top; the band between radius 14.2 and 17.2 forms the frame.
  Polygon hex = RegularPolygon(c, 17.2f, 6, -kPi / 2);
  Polygon inner = RegularPolygon(c, 14.2f, 6, -kPi / 2);
  // Three bolts fanning out, like the three shots of the laser.
  Polygon bolts[3] = {Arrow({17.5f, 28.0f}, {17.5f, 5.5f}, 1.9f, 4.4f, 6.5f),
                      Arrow({16.0f, 27.5f}, {7.6f, 10.0f}, 1.7f, 4.0f, 6.0f),
                      Arrow({19.0f, 27.5f}, {27.4f, 10.0f}, 1.7f, 4.0f, 6.0f)};
  auto hexSd = [&](Vec2 p) { return SdPolygon(p, hex); };
  auto innerSd = [&](Vec2 p) { return SdPolygon(p, inner); };
  auto boltSd = [&](Vec2 p) {
    return std::min({SdPolygon(p, bolts[0]), SdPolygon(p, bolts[1]), SdPolygon(p, bolts[2])});
  };
  Raster picture(35, 35);
  picture.Paint([&](Vec2 p) {
    if (hexSd(p) > 0) return Transparent();
    float b = boltSd(p);
    if (b <= 0) {
      Rgba lit = Bevelled(Rgb255(255, 236, 110), boltSd, p, 1.2f, 0.7f);
      return b > -0.5f ? Lerp(lit, Rgb255(120, 30, 0), 0.5f) : lit;
    }
    if (innerSd(p) <= 0) {
      // The glow is centred a little below the middle. It is full within 2 px of that point and
      // gone by 14 px.
      float glow = Smoothstep(14.0f, 2.0f, Length(p - Vec2{17.5f, 20}));
      return Bevelled(Lerp(Rgb255(120, 14, 8), Rgb255(230, 70, 20), glow), innerSd, p, 1.0f, 0.2f);
    }
    return Bevelled(Rgb255(255, 150, 40), hexSd, p, 2.0f, 0.6f);
  });
  return picture;
}

Raster PaintCompass() {
  // The arrow points along +x with its tip at (37, 20), and the tail is notched at (8, 20).
  Polygon arrow = {{37.0f, 20}, {22, 8.5f}, {22, 15.0f}, {4.0f, 15.0f}, {8.0f, 20},
                   {4.0f, 25.0f}, {22, 25.0f}, {22, 31.5f}};
  auto arrowSd = [&](Vec2 p) { return SdPolygon(p, arrow); };
  Raster picture(40, 40);
  picture.Paint([&](Vec2 p) {
    float d = arrowSd(p);
    if (d > 0) return Transparent();
    float t = Clamp01((p.x - 6) / 30.0f);
    // t maps x from 6 to 36, so the pale-to-orange change happens between x 19.5 and 24.6, near
    // the arrow's neck.
    Rgba base = Lerp(Rgb255(235, 240, 255), Rgb255(255, 110, 30), Smoothstep(0.45f, 0.62f, t));
    Rgba lit = Bevelled(base, arrowSd, p, 2.0f, 0.5f);
    return d > -0.8f ? Lerp(lit, Rgb255(40, 20, 10), 0.7f) : lit;
  });
  return picture;
}

Raster PaintCompassNeutral() {
  const Vec2 c{20, 20};
  // No pull in any direction: a ring with four equal ticks and a dot in the middle.
  auto shapeSd = [&](Vec2 p) {
    // The ring spans radius 7.1 to 9.9, and the ticks run from 12 to 16.5 px out at 0°, 90°, 180°
    // and 270°.
    float ring = std::fabs(SdCircle(p, c, 8.5f)) - 1.4f;
    float dot = SdCircle(p, c, 2.6f);
    // A huge start value lets the first tick's distance win the minimum.
    float ticks = 1e9f;
    for (int i = 0; i < 4; ++i) {
      Vec2 dir{std::cos(i * kPi / 2), std::sin(i * kPi / 2)};
      ticks = std::min(ticks, SdSegment(p, c + dir * 12.0f, c + dir * 16.5f, 1.3f));
    }
    return std::min({ring, dot, ticks});
  };
  Raster picture(40, 40);
  picture.Paint([&](Vec2 p) {
    float d = shapeSd(p);
    if (d > 0) return Transparent();
    Rgba lit = Bevelled(Rgb255(190, 225, 245), shapeSd, p, 1.2f, 0.6f);
    return d > -0.5f ? Lerp(lit, Rgb255(20, 40, 60), 0.5f) : lit;
  });
  return picture;
}

Raster PaintKeys() {
  struct Key {
    Vec2 centre, half;
    int arrow;  // 0 up, 1 left, 2 down, 3 right, -1 space
  };
  // The key rectangles do not overlap, so at most one key contains any pixel, and the loop returns
  // on the first one that does.
  const Key keys[5] = {{{55, 12.5f}, {17, 11.5f}, 0},
                       {{18.5f, 37.5f}, {17, 11.5f}, 1},
                       {{55, 37.5f}, {17, 11.5f}, 2},
                       {{91.5f, 37.5f}, {17, 11.5f}, 3},
                       {{55, 63}, {54, 11}, -1}};
  Raster picture(110, 75);
  picture.Paint([&](Vec2 p) {
    for (const Key& k : keys) {
      auto capSd = [&](Vec2 q) { return SdBox(q, k.centre, k.half, 3.5f); };
      float d = capSd(p);
      if (d > 0) continue;
      // The key's top face sits a little up and inward from its sides.
      auto faceSd = [&](Vec2 q) {
        // The face is raised 1.2 px and inset 3.2 px across and 3.4 px down from the cap.
        return SdBox(q, k.centre - Vec2{0, 1.2f}, k.half - Vec2{3.2f, 3.4f}, 2.5f);
      };
      Rgba colour;
      if (faceSd(p) <= 0) {
        colour = Bevelled(Rgb255(236, 238, 244), faceSd, p, 2.5f, 0.3f);
        float glyph;
        if (k.arrow >= 0) {
          // The angles are indexed by the arrow code; with y down, -π/2 points up.
          const float angles[4] = {-kPi / 2, kPi, kPi / 2, 0};
          Vec2 dir{std::cos(angles[k.arrow]), std::sin(angles[k.arrow])};
          Vec2 mid = k.centre - Vec2{0, 1.2f};
          Polygon arrow = Arrow(mid - dir * 7.5f, mid + dir * 8.0f, 2.6f, 6.8f, 7.5f);
          glyph = SdPolygon(p, arrow);
        } else {
          // The space symbol: a bar with raised ends.
          Vec2 m = k.centre - Vec2{0, 1.2f};
          // The space bar glyph is a bar 56 px wide with two uprights at ±25.6 px that reach above
          // it.
          glyph = std::min({SdBox(p, m + Vec2{0, 2.6f}, {28, 2.4f}, 0.6f),
                            SdBox(p, m + Vec2{-25.6f, -0.4f}, {2.4f, 5.4f}, 0.6f),
                            SdBox(p, m + Vec2{25.6f, -0.4f}, {2.4f, 5.4f}, 0.6f)});
        }
        if (glyph <= 0) colour = Rgb255(24, 34, 96);
      } else {
        colour = Bevelled(Rgb255(150, 156, 176), capSd, p, 2.0f, 0.2f);
      }
      // The outer 0.9 px of every cap is darkened into an outline, over both the face and the
      // sides.
      if (d > -0.9f) colour = Lerp(colour, Rgb255(30, 32, 44), 0.7f);
      return WithAlpha(colour, 1);
    }
    return Transparent();
  });
  return picture;
}

Raster PaintJoystick() {
  Polygon base = {{34, 196}, {266, 196}, {290, 268}, {282, 284}, {18, 284}, {10, 268}};
  // Subtracting 6 inflates the polygon by 6 px, which rounds its corners.
  auto baseSd = [&](Vec2 p) { return SdPolygon(p, base) - 6.0f; };
  auto plateSd = [&](Vec2 p) { return SdEllipse(p, {160, 212}, {112, 20}); };
  auto bootSd = [&](Vec2 p) { return SdEllipse(p, {160, 208}, {30, 12}); };
  auto shaftSd = [&](Vec2 p) { return SdSegment(p, {160, 206}, {146, 90}, 9.0f); };
  auto ballSd = [&](Vec2 p) { return SdCircle(p, {142, 68}, 52.0f); };
  auto buttonSd = [&](Vec2 p) { return SdEllipse(p, {58, 216}, {24, 11}); };
  auto buttonSideSd = [&](Vec2 p) { return SdBox(p, {58, 222}, {24, 6}, 0) ; };
  Raster picture(300, 292);
  // Parts are tested front to back: ball, shaft, boot, button top, button side, plate, then case.
  picture.Paint([&](Vec2 p) {
    auto edge = [&](Rgba c, float d, float w) { return d > -w ? Lerp(c, Rgb255(12, 12, 18), 0.8f) : c; };
    float ball = ballSd(p);
    if (ball <= 0) {
      // A lit sphere: diffuse from the top left and a sharp highlight.
      Vec2 d = (p - Vec2{142, 68}) * (1 / 52.0f);
      float z = std::sqrt(std::max(0.0f, 1 - Dot(d, d)));
      // The light comes from (-0.5, -0.6, 0.62), which is up and to the left because y grows
      // downward.
      float diffuse = std::max(0.0f, -0.5f * d.x - 0.6f * d.y + 0.62f * z);
      // Raising the value to the 30th power confines the highlight to a small spot.
      float specular = std::pow(std::max(0.0f, 2 * diffuse * z - 0.62f), 30.0f);
      Rgba c = Scale(Rgb255(220, 30, 36), 0.3f + 0.85f * diffuse);
      c = {Clamp01(c.r + specular), Clamp01(c.g + specular), Clamp01(c.b + specular), 1};
      return edge(c, ball, 2.5f);
    }
    float shaft = shaftSd(p);
    if (shaft <= 0) {
      Vec2 g = Gradient(shaftSd, p);
      float lit = 0.55f + 0.45f * (-g.x * 0.8f - g.y * 0.2f);
      // The shading mixes from the gradient-lit value at the outline to a flat 0.4 at the axis, 9
      // px deep.
      return edge(Scale(Rgb255(210, 214, 224), lit * (1.0f - Clamp01(-shaft / 9.0f)) + 0.4f * Clamp01(-shaft / 9.0f)), shaft, 2.0f);
    }
    float boot = bootSd(p);
    if (boot <= 0) return edge(Bevelled(Rgb255(40, 40, 48), bootSd, p, 8.0f, 0.3f), boot, 2.0f);
    float button = buttonSd(p);
    if (button <= 0) return edge(Bevelled(Rgb255(235, 40, 40), buttonSd, p, 6.0f, 0.6f), button, 2.0f);
    float side = std::min(buttonSideSd(p), SdEllipse(p, {58, 228}, {24, 11}));
    // The side shows only below y 216, the button top's centre line, so the button looks like a
    // short cylinder; the top was tested first and covers it.
    if (side <= 0 && p.y > 216) return edge(Rgb255(150, 20, 24), side, 2.0f);
    float plate = plateSd(p);
    if (plate <= 0) return edge(Bevelled(Rgb255(70, 76, 96), plateSd, p, 6.0f, 0.3f), plate, 1.5f);
    float b = baseSd(p);
    if (b <= 0) {
      // The top of the case is lighter than its front.
      Rgba c = p.y < 236 ? Rgb255(96, 104, 128) : Rgb255(62, 68, 88);
      Rgba lit = Bevelled(c, baseSd, p, 8.0f, 0.3f);
      // A 3 px band at y 236 marks the edge between the case's top and its front.
      if (std::fabs(p.y - 236) < 1.5f) lit = Rgb255(140, 150, 180);
      return edge(lit, b, 3.0f);
    }
    return Transparent();
  });
  return picture;
}

Raster PaintLineTest() {
  // A test card for line drawing: spokes of growing width around a ring, in the game's colours.
  Raster picture(128, 128);
  const Vec2 c{64, 64};
  picture.Paint([&](Vec2 p) {
    // The ring at radius 58 is 2 px wide and clears the spoke ends at 54.
    if (std::fabs(SdCircle(p, c, 58)) < 1.0f) return Rgb255(255, 255, 0);
    for (int i = 0; i < 16; ++i) {
      float a = i * kPi / 8;
      Vec2 dir{std::cos(a), std::sin(a)};
      // The capsule radius grows from 0.5 px to 4.25 px over the sixteen spokes, which sit 22.5°
      // apart.
      float width = 0.5f + 0.25f * i;
      if (SdSegment(p, c + dir * 10.0f, c + dir * 54.0f, width) <= 0) {
        return Lerp(Rgb255(80, 160, 255), Rgb255(255, 60, 200), i / 15.0f);
      }
    }
    // The centre dot of radius 4 sits inside the 10 px gap left before the spokes start.
    if (SdCircle(p, c, 4) <= 0) return Rgb255(255, 255, 255);
    return Transparent();
  });
  return picture;
}
