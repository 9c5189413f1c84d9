// The stroke font of all lettering but the bitmap particle count: glyph i is character 32 + i,
// each a pair count, an advance width and its stroke points. The table is generated
// (VectorFontTable.cpp, by tools/MakeVectorFont.cpp).
#pragma once

#include <array>

constexpr int VECTOR_FONT_FIRST_CODE = 32;
constexpr int VECTOR_FONT_GLYPHS = 95;
using TVectorGlyph = std::array<int, 112>;
using TVectorFont = std::array<TVectorGlyph, VECTOR_FONT_GLYPHS>;
extern const TVectorFont vectorFont;  ///< a constant table, defined in render/VectorFontTable.cpp
