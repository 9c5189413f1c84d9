// A floating-point RGBA picture that the artwork is painted into. Shapes are painted by shaders:
// a function from a point to a colour, sampled several times inside every pixel so that edges are
// smooth, then laid over what is there.
#pragma once

#include <vector>

#include "Geometry.h"
#include "Png.h"

/// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
inline Rgba Rgb255(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
inline Rgba Scale(Rgba c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
inline Rgba Lerp(Rgba a, Rgba b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
inline Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
inline Rgba Transparent() { return {0, 0, 0, 0}; }

class Raster {
 public:
  Raster(int width, int height) : width_(width), height_(height), px_(width * height) {}

  int width() const { return width_; }
  int height() const { return height_; }

  /// Lays shader(point) over the picture; the shader sees pixel coordinates (the top-left
  /// corner of the picture is (0, 0), pixel centres at +0.5) and returns straight alpha.
  template <typename Shader>
  void Paint(const Shader& shader, int samples = 4) {
    const float step = 1.0f / samples;
    const float weight = 1.0f / (samples * samples);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        float r = 0, g = 0, b = 0, a = 0;
        for (int sy = 0; sy < samples; ++sy) {
          for (int sx = 0; sx < samples; ++sx) {
            Rgba c = shader(Vec2{x + (sx + 0.5f) * step, y + (sy + 0.5f) * step});
            float ca = Clamp01(c.a);
            r += c.r * ca;
            g += c.g * ca;
            b += c.b * ca;
            a += ca;
          }
        }
        Over(x, y, {r * weight, g * weight, b * weight, a * weight});
      }
    }
  }

  /// Copies a whole picture into this one with its top-left corner at (x, y).
  void Place(const Raster& picture, int x, int y);
  /// Stored colour of a pixel, premultiplied.
  const Rgba& At(int x, int y) const { return px_[y * width_ + x]; }

  /// The 8-bit RGBA pixels. Fully transparent pixels take the colour of their nearest drawn
  /// neighbours, so that filtered drawing shows no dark fringe at the edges.
  PngImage ToPng() const;

 private:
  void Over(int x, int y, Rgba premultiplied);

  int width_, height_;
  std::vector<Rgba> px_;  // premultiplied
};

/// A base colour lit from the top left: the edge of a shape within bevel pixels of its outline
/// leans outward, so the shape reads as raised metal or plastic; gloss adds a highlight.
template <typename F>
Rgba Bevelled(Rgba base, const F& sd, Vec2 p, float bevel, float gloss = 0.35f) {
  float d = sd(p);
  Vec2 g = Gradient(sd, p);
  float lean = 1.0f - Clamp01(-d / bevel);
  float nx = g.x * lean * 1.4f, ny = g.y * lean * 1.4f, nz = 1.0f;
  float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= len; ny /= len; nz /= len;
  const float lx = -0.48f, ly = -0.62f, lz = 0.62f;
  float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  // Reflection of the light about the normal, seen from straight above.
  float rz = 2 * diffuse * nz - lz;
  float specular = gloss * std::pow(std::max(0.0f, rz), 12.0f);
  float light = 0.35f + 0.85f * diffuse;
  return {Clamp01(base.r * light + specular), Clamp01(base.g * light + specular),
          Clamp01(base.b * light + specular), base.a};
}

/// Coverage of a distance function at a sample point: 1 inside, 0 outside (the painter's
/// supersampling smooths the edge).
inline float Inside(float sd) { return sd <= 0 ? 1.0f : 0.0f; }
