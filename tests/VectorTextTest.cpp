// The stroke font and the placing of its strokes: the table against its source font and known
// glyphs, and where the strokes of a text land for various scales.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../tools/HersheyJhf.h"
#include "render/VectorFont.h"
#include "platform/graphics/Graphics.h"
#include "render/VectorText.h"
#include "support/RenderFixture.h"

namespace {

struct Stroke {
  float x1, y1, x2, y2;
  bool operator==(const Stroke& o) const {
    return std::tie(x1, y1, x2, y2) == std::tie(o.x1, o.y1, o.x2, o.y2);
  }
};

void PrintTo(const Stroke& s, std::ostream* os) {
  *os << "(" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")";
}

std::vector<Stroke> StrokesOf(std::string_view text, float x, float y, float sx, float sy) {
  std::vector<Stroke> strokes;
  ForEachTextStroke(text, x, y, sx, sy, [&](float x1, float y1, float x2, float y2) {
    strokes.push_back({x1, y1, x2, y2});
  });
  return strokes;
}

std::vector<Stroke> Shifted(std::vector<Stroke> strokes, float dx) {
  for (Stroke& s : strokes) {
    s.x1 += dx;
    s.x2 += dx;
  }
  return strokes;
}

std::vector<Stroke> Concat(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const TVectorGlyph& GlyphOf(char c) { return vectorFont[c - VECTOR_FONT_FIRST_CODE]; }

}  // namespace

TEST(VectorFont, TableIsTheConversionOfTheDebianFont) {
  std::ifstream in("/usr/share/hershey-fonts/rowmans.jhf");
  ASSERT_TRUE(in) << "hershey-fonts-data is not installed (scripts/install-deps.sh)";
  const auto glyphs = hershey::ReadJhf(in);
  ASSERT_TRUE(glyphs.has_value());
  ASSERT_GE(glyphs->size(), static_cast<std::size_t>(VECTOR_FONT_GLYPHS));
  for (int i = 0; i < VECTOR_FONT_GLYPHS; ++i) {
    EXPECT_EQ(vectorFont[i], (*glyphs)[i]) << "glyph of character " << 32 + i;
  }
}

TEST(VectorFont, KnownGlyphs) {
  using Pairs = std::vector<std::pair<int, int>>;
  struct Case {
    char c;
    int pairs;
    int width;
    Pairs points;
  };
  const Case cases[] = {
      {' ', 0, 16, {}},
      {'!', 8, 10, {{5, 21}, {5, 7}, {-1, -1}, {5, 2}, {4, 1}, {5, 0}, {6, 1}, {5, 2}}},
      {'A', 8, 18, {{9, 21}, {1, 0}, {-1, -1}, {9, 21}, {17, 0}, {-1, -1}, {4, 7}, {14, 7}}},
      {'@', 55, 27, {}},
      {'m', 18, 30, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("glyph '") + c.c + "'");
    const TVectorGlyph& glyph = GlyphOf(c.c);
    EXPECT_EQ(glyph[0], c.pairs);
    EXPECT_EQ(glyph[1], c.width);
    for (std::size_t k = 0; k < c.points.size(); ++k) {
      EXPECT_EQ(glyph[2 + 2 * k], c.points[k].first) << "x of pair " << k;
      EXPECT_EQ(glyph[3 + 2 * k], c.points[k].second) << "y of pair " << k;
    }
    for (std::size_t i = 2 + 2 * glyph[0]; i < glyph.size(); ++i) {
      EXPECT_EQ(glyph[i], -1) << "filler at " << i;
    }
  }

  // "@" has the most points and "m" is the widest glyph.
  for (const TVectorGlyph& glyph : vectorFont) {
    EXPECT_LE(glyph[0], GlyphOf('@')[0]);
    EXPECT_LE(glyph[1], GlyphOf('m')[1]);
  }
}

TEST(VectorText, LetterAAtUnitScale) {
  const std::vector<Stroke> a = {{7, -19, -1, 2}, {7, -19, 15, 2}, {2, -5, 12, -5}};
  EXPECT_EQ(StrokesOf("A", 0, 0, 1, 1), a);
  // The pen advances by the glyph's width, 18.
  EXPECT_EQ(StrokesOf("AA", 0, 0, 1, 1), Concat(a, Shifted(a, 18)));
  // The position is where the pen starts.
  const std::vector<Stroke> moved = {
      {107, 31, 99, 52}, {107, 31, 115, 52}, {102, 45, 112, 45}};
  EXPECT_EQ(StrokesOf("A", 100, 50, 1, 1), moved);
}

// Only the pair (-1, -1) lifts the pen. The comma's tail runs below the baseline through the
// real point (6, -1); ';', '{' and '}' have such points too, and a typed name can hold them.
TEST(VectorText, APointWithOneCoordinateAtMinusOneIsDrawnLikeAnyOther) {
  const std::vector<Stroke> comma = {{4, 1, 3, 2}, {3, 2, 2, 1}, {2, 1, 3, 0}, {3, 0, 4, 1},
                                     {4, 1, 4, 3}, {4, 3, 3, 5}, {3, 5, 2, 6}};
  EXPECT_EQ(StrokesOf(",", 0, 0, 1, 1), comma);

  // Every glyph: a stroke joins each two points that follow each other in its record, unless
  // one of them is the pen-up mark.
  for (int i = 0; i < VECTOR_FONT_GLYPHS; ++i) {
    const TVectorGlyph& glyph = vectorFont[i];
    const auto mark = [&](int k) { return glyph[2 + 2 * k] == -1 && glyph[3 + 2 * k] == -1; };
    const auto at = [&](int k) {
      return std::pair<float, float>(static_cast<float>(glyph[2 + 2 * k] - 2),
                                     static_cast<float>(2 - glyph[3 + 2 * k]));
    };
    std::vector<Stroke> expected;
    for (int k = 1; k < glyph[0]; ++k) {
      if (mark(k - 1) || mark(k)) continue;
      expected.push_back({at(k - 1).first, at(k - 1).second, at(k).first, at(k).second});
    }
    std::vector<Stroke> drawn;
    ForEachGlyphStroke(i, 0, 0, 1, 1, [&](float x1, float y1, float x2, float y2) {
      drawn.push_back({x1, y1, x2, y2});
    });
    EXPECT_EQ(drawn, expected) << "glyph of character " << 32 + i;
  }
}

TEST(VectorText, ScalesEachAxisOnItsOwn) {
  // Twice as wide, equally tall, and the advance doubles to 36.
  const std::vector<Stroke> wideA = {{14, -19, -2, 2}, {14, -19, 30, 2}, {4, -5, 24, -5}};
  EXPECT_EQ(StrokesOf("A", 0, 0, 2, 1), wideA);
  EXPECT_EQ(StrokesOf("AA", 0, 0, 2, 1), Concat(wideA, Shifted(wideA, 36)));

  const std::vector<Stroke> tallA = {{7, -38, -1, 4}, {7, -38, 15, 4}, {2, -10, 12, -10}};
  EXPECT_EQ(StrokesOf("A", 0, 0, 1, 2), tallA);
}

TEST(VectorText, NegativeScaleXRunsLeftwardsMirrored) {
  const auto mirroredA = [] {
    std::vector<Stroke> s = StrokesOf("A", 0, 0, 1, 1);
    for (Stroke& k : s) {
      k.x1 = -k.x1;
      k.x2 = -k.x2;
    }
    return s;
  }();
  const std::vector<Stroke> ab = StrokesOf("AB", 0, 0, -1, 1);
  ASSERT_GT(ab.size(), mirroredA.size());
  const std::vector<Stroke> aPart(ab.begin(), ab.begin() + mirroredA.size());
  const std::vector<Stroke> bPart(ab.begin() + mirroredA.size(), ab.end());
  EXPECT_EQ(aPart, mirroredA);
  EXPECT_EQ(bPart, StrokesOf("B", -18, 0, -1, 1));

  // "B" lies wholly to the left of "A".
  float aLeft = 1e9f, bRight = -1e9f;
  for (const Stroke& s : aPart) aLeft = std::min({aLeft, s.x1, s.x2});
  for (const Stroke& s : bPart) bRight = std::max({bRight, s.x1, s.x2});
  EXPECT_LT(bRight, aLeft);
}

TEST(VectorText, BlankAndUnknownCharactersDrawNothingButAdvanceLikeASpace) {
  EXPECT_TRUE(StrokesOf("", 0, 0, 1, 1).empty());
  EXPECT_TRUE(StrokesOf("   ", 0, 0, 1, 1).empty());

  const std::vector<Stroke> a = StrokesOf("A", 0, 0, 1, 1);
  // Codes below 32 and above 126 (a name typed into the high-score table may hold them).
  for (const std::string prefix : {" ", "\t", "\x7f", "\x80", "\xff", "\xc3\xa9"}) {
    const float advance = 16.0f * static_cast<float>(prefix.size());
    EXPECT_EQ(StrokesOf(prefix + "A", 0, 0, 1, 1), Shifted(a, advance))
        << "prefix of " << prefix.size() << " byte(s), first " << int(prefix[0]);
  }
  EXPECT_EQ(StrokesOf(" A", 0, 0, 3, 1), Shifted(StrokesOf("A", 0, 0, 3, 1), 48));
}

TEST(VectorText, GlyphIndexOutsideTheFontDrawsNothing) {
  for (const int index : {-33, -1, VECTOR_FONT_GLYPHS, 1000}) {
    int lines = 0;
    ForEachGlyphStroke(index, 0, 0, 1, 1, [&](float, float, float, float) { ++lines; });
    EXPECT_EQ(lines, 0) << "index " << index;
  }
}

// The strokes reach the frame through the drawing layer, in the caller's colour.
TEST_F(RenderTest, VectorTextDrawsItsStrokesAsLinesInTheCurrentColour) {
  SetColor(255, 0, 0);
  DrawVectorText("A", 100, 100, 1, 1);
  const Rgb red{255, 0, 0}, black{0, 0, 0};
  // The ends of the three strokes, and the middle of the bar.
  for (const auto& [x, y] : {std::pair{107, 81}, {99, 102}, {115, 102}, {102, 95}, {112, 95},
                             {107, 95}}) {
    EXPECT_EQ(PixelAt(x, y), red) << x << ", " << y;
  }
  // Inside the letter, between the strokes, and where the next letter would start.
  EXPECT_EQ(PixelAt(107, 90), black);
  EXPECT_EQ(PixelAt(107, 100), black);
  EXPECT_EQ(PixelAt(120, 95), black);
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
}
