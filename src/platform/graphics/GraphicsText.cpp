// Lettering: the bitmap font as one array texture, a glyph a layer, and text drawn through the
// draw queue.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/BitmapFont.h"
#include "platform/graphics/GLFunctions.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsState.h"

using namespace gl;
using namespace gfx;

namespace {

// ---- text ----------------------------------------------------------------------------------

// The next character of text from position i, which it moves on: UTF-8 where the bytes form
// it, otherwise a Latin-1 byte.
unsigned NextCodePoint(const std::string& text, std::size_t& i) {
  // The lead byte picks how many continuation bytes follow. Its payload mask is 0x3F >> extra,
  // which gives 0x1F, 0x0F or 0x07. For example C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned c = byte(i++);
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
  // A stray lead byte, or a sequence cut off by the end of the text, is taken as one Latin-1 byte,
  // and i has moved past that byte only.
  if (extra == 0 || i + extra > text.size()) return c;
  unsigned cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A non-continuation byte ends the attempt with the lead byte alone, so the next call starts
    // again at that byte.
    if ((byte(i + k) & 0xC0) != 0x80) return c;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  i += extra;
  return cp;
}

int CodePointCount(const std::string& text) {
  int count = 0;
  // Each call counts as one character, exactly as DrawText moves one cell per call, so the width
  // agrees with what is drawn.
  for (std::size_t i = 0; i < text.size(); ++count) NextCodePoint(text, i);
  return count;
}

}  // namespace

namespace gfx {

GLuint MakeFontTexture() {
  constexpr int glyphs = BITMAP_FONT_LAST - BITMAP_FONT_FIRST + 1;
  // The pixels are RGBA, 4 bytes each, glyph after glyph, so glyph n fills layer n of the array
  // texture.
  std::vector<std::uint8_t> pixels(glyphs * BITMAP_FONT_WIDTH * BITMAP_FONT_HEIGHT * 4, 0);
  std::uint8_t* p = pixels.data();
  for (int glyph = 0; glyph < glyphs; ++glyph) {
    for (int row = 0; row < BITMAP_FONT_HEIGHT; ++row) {
      for (int col = 0; col < BITMAP_FONT_WIDTH; ++col, p += 4) {
        // Column 0 is the row byte's high bit (0x80), and each column to the right is the next
        // lower bit.
        bool lit = kBitmapFont[glyph][row] & (0x80 >> col);
        // Every texel is white; only the alpha carries the glyph's shape.
        p[0] = p[1] = p[2] = 255;
        p[3] = lit ? 255 : 0;
      }
    }
  }
  return MakeArrayTexture(BITMAP_FONT_WIDTH, BITMAP_FONT_HEIGHT, glyphs, 0, pixels.data());
}

}  // namespace gfx

void DrawText(const std::string& text, float x, float y) {
  if (!Drawing()) return;
  // Positions are offset by the current drawing origin before Transform.
  float ax = x + g.originX, ay = y + g.originY;
  float left = 0;
  constexpr float w = BITMAP_FONT_WIDTH, h = BITMAP_FONT_HEIGHT;
  // left moves on one glyph width for every character, including skipped ones, so a space still
  // takes a cell.
  for (std::size_t i = 0; i < text.size(); left += w) {
    unsigned cp = NextCodePoint(text, i);
    // The font's first glyph and everything below it are never drawn, but their cell is kept.
    if (cp <= static_cast<unsigned>(BITMAP_FONT_FIRST)) continue;  // controls and space
    if (cp > static_cast<unsigned>(BITMAP_FONT_LAST)) cp = '?';
    const Point c[4] = {Transform(ax, ay, left, 0), Transform(ax, ay, left + w, 0),
                        Transform(ax, ay, left + w, h), Transform(ax, ay, left, h)};
    // The layer is cp - BITMAP_FONT_FIRST. The texture coordinates 0..1 take the whole layer.
    QueueQuad(g.fontTexture, c, 0, 0, 1, 1, static_cast<float>(cp - BITMAP_FONT_FIRST));
  }
}

// Every character counts one full width, spaces and controls included, which matches DrawText's
// advance.
int TextWidth(const std::string& text) { return CodePointCount(text) * BITMAP_FONT_WIDTH; }
int TextHeight(const std::string& /*text*/) { return BITMAP_FONT_HEIGHT; }
