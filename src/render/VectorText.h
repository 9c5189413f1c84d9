// Lettering drawn as line strokes with the built-in stroke font `vectorFont`. Being lines, the
// letters scale freely and independently along x and y (a negative scale mirrors them), and the
// strokes take whatever colour, alpha, blend and line width the caller has set.
#pragma once

#include <string_view>

#include "render/VectorFont.h"

/// Draws the text with its first glyph's pen position at (x, y), relative to the drawing origin,
/// y down. The pen advances by each glyph's width times scaleX; it never moves in y.
void DrawVectorText(std::string_view text, float x, float y, float scaleX, float scaleY);

/// Draws glyph `index` (character code - 32) with its pen position at (x, y). An index outside
/// the font draws nothing.
void DrawVectorGlyph(int index, float x, float y, float scaleX, float scaleY);

/// The glyph of character code c, or null for a code the font does not have.
inline const TVectorGlyph* VectorGlyphOf(unsigned char c) {
  const int index = c - VECTOR_FONT_FIRST_CODE;
  return index >= 0 && index < VECTOR_FONT_GLYPHS ? &vectorFont[index] : nullptr;
}

/// The pen advance of character code c in font units; a code without a glyph advances like a
/// space, so that a typed name keeps its length.
inline int VectorGlyphWidth(unsigned char c) {
  const TVectorGlyph* glyph = VectorGlyphOf(c);
  return glyph ? (*glyph)[1] : vectorFont[0][1];
}

/// How far DrawVectorText's pen moves over the whole text at scaleX: its width in pixels.
inline float VectorTextWidth(std::string_view text, float scaleX) {
  int width = 0;
  for (const char c : text) width += VectorGlyphWidth(static_cast<unsigned char>(c));
  return static_cast<float>(width) * scaleX;
}

/// Calls line(x1, y1, x2, y2) for every stroke of glyph `index` as DrawVectorGlyph places it.
/// DrawVectorGlyph hands the strokes to DrawLine; tests hand them to a recorder.
template <class LineSink>
void ForEachGlyphStroke(int index, float x, float y, float scaleX, float scaleY,
                        LineSink&& line) {
  if (index < 0 || index >= VECTOR_FONT_GLYPHS) return;
  const TVectorGlyph& glyph = vectorFont[index];
  const int n = glyph[0];
  if (n <= 0) return;
  // A font point (gx, gy) lands at (x + (gx - 2) * scaleX, y - (gy - 2) * scaleY): the glyph's
  // baseline sits 2 units below the pen and its y axis points up.
  auto px = [&](int k) { return x + static_cast<float>(glyph[2 + 2 * k] - 2) * scaleX; };
  auto py = [&](int k) { return y - static_cast<float>(glyph[3 + 2 * k] - 2) * scaleY; };
  // Only the pair (-1, -1) lifts the pen: points with one coordinate at -1 are real (the tails
  // of ',' and ';' reach below the baseline).
  auto penUp = [&](int k) { return glyph[2 + 2 * k] == -1 && glyph[3 + 2 * k] == -1; };

  int pen = 0;
  for (int k = 1; k <= n - 2; ++k) {
    if (penUp(k)) {
      pen = k + 1;  // the pen lands on the next point; the stroke starts from there
      ++k;
    } else {
      line(px(pen), py(pen), px(k), py(k));
      pen = k;
    }
  }
  line(px(pen), py(pen), px(n - 1), py(n - 1));
}

/// Calls line(x1, y1, x2, y2) for every stroke of the text as DrawVectorText places it.
template <class LineSink>
void ForEachTextStroke(std::string_view text, float x, float y, float scaleX, float scaleY,
                       LineSink&& line) {
  float penX = x;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    ForEachGlyphStroke(c - VECTOR_FONT_FIRST_CODE, penX, y, scaleX, scaleY, line);
    penX += static_cast<float>(VectorGlyphWidth(c)) * scaleX;
  }
}
