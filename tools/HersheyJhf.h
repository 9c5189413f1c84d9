// Reads a Hershey font in the .jhf text form into the stroke table that the game's vector text
// draws from. Shared by the table generator and by the test that checks the committed table.
//
// A .jhf glyph is: a 5-column glyph number, a 3-column count of coordinate pairs (the first pair
// being the glyph's left and right bounds), then the pairs as two characters each, every
// coordinate stored as its offset from the letter 'R'. " R" lifts the pen. Long glyphs may be
// continued on following lines. The .jhf y axis points down, the table's up.
//
// A table glyph is 112 ints: the pair count n, the advance width, n pairs (x, y) with x measured
// from the left bound, y from the baseline (9 below the .jhf origin) upward and (-1, -1) for a
// pen-up, then -1 up to the end.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace hershey {

constexpr int GLYPH_INTS = 112;
constexpr int MAX_PAIRS = (GLYPH_INTS - 2) / 2;
constexpr int BASELINE = 9;

using Glyph = std::array<int, GLYPH_INTS>;

/// Converts every glyph of a .jhf stream, in file order. Empty when the stream is not a
/// well-formed .jhf file or a glyph does not fit the table.
inline std::optional<std::vector<Glyph>> ReadJhf(std::istream& in) {
  // Line breaks carry no meaning inside a glyph, so the glyphs are read from the text with them
  // removed; each glyph's header says how many characters belong to it.
  std::string text;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();

  std::vector<Glyph> glyphs;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text.size() - pos < 8) return std::nullopt;
    int pairCount = 0;
    try {
      std::stoi(text.substr(pos, 5));
      pairCount = std::stoi(text.substr(pos + 5, 3));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    pos += 8;
    if (pairCount < 1 || pairCount - 1 > MAX_PAIRS) return std::nullopt;
    if (text.size() - pos < static_cast<std::size_t>(2 * pairCount)) return std::nullopt;

    const int left = text[pos] - 'R';
    const int right = text[pos + 1] - 'R';
    Glyph glyph;
    glyph.fill(-1);
    glyph[0] = pairCount - 1;
    glyph[1] = right - left;
    for (int k = 1; k < pairCount; ++k) {
      const char cx = text[pos + 2 * k];
      const char cy = text[pos + 2 * k + 1];
      int* pair = &glyph[2 + 2 * (k - 1)];
      if (cx == ' ' && cy == 'R') {
        pair[0] = -1;
        pair[1] = -1;
      } else {
        pair[0] = (cx - 'R') - left;
        pair[1] = BASELINE - (cy - 'R');
      }
    }
    glyphs.push_back(glyph);
    pos += 2 * pairCount;
  }
  return glyphs;
}

}  // namespace hershey
