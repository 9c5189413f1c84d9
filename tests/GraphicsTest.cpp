// The drawing layer, drawn for real with GL into the 800x600 frame and read back.
#include "platform/graphics/Graphics.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/BitmapFont.h"
#include "platform/loop/Clock.h"
#include "platform/files/EmbeddedFiles.h"
#include "platform/graphics/GLFunctions.h"
#include "platform/graphics/PngCodec.h"
#include "support/AllocationCount.h"
#include "support/RenderFixture.h"

namespace {

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

using PixelFn = std::function<std::array<std::uint8_t, 4>(int x, int y)>;

std::vector<std::uint8_t> Pixels(int w, int h, const PixelFn& at) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      auto p = at(x, y);
      rgba.insert(rgba.end(), p.begin(), p.end());
    }
  }
  return rgba;
}

// A 20x10 image: its left half red, its right half green.
std::string RedGreenPng() {
  return WriteTestPng("redgreen.png", Pixels(20, 10, [](int x, int) {
    return x < 10 ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                  : std::array<std::uint8_t, 4>{0, 255, 0, 255};
  }), 20, 10);
}

void FillFrame(int r, int g, int b) {
  int blend = GetBlend();
  SetBlend(MASKBLEND);
  SetColor(r, g, b);
  float ox, oy;
  GetOrigin(ox, oy);
  SetOrigin(0, 0);
  DrawRect(0, 0, 800, 600);
  SetOrigin(ox, oy);
  SetColor(255, 255, 255);
  SetBlend(blend);
}

// Blending rounds; one step either way is the same colour.
bool Near(const Rgb& a, const Rgb& b) {
  constexpr int tolerance = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

}  // namespace

TEST_F(RenderTest, APointAtZeroLandsOnTheOrigin) {
  const std::vector<std::pair<const char*, std::function<void()>>> points = {
      {"a 1x1 rectangle", [] { DrawRect(0, 0, 1, 1); }},
      {"a line of no length", [] { DrawLine(0, 0, 0, 0); }},
  };
  for (const auto& [name, draw] : points) {
    SCOPED_TRACE(name);
    ClearScreen();
    SetOrigin(400, 300);
    draw();
    EXPECT_EQ(PixelAt(400, 300), kWhite);
    EXPECT_EQ(PixelAt(399, 300), kBlack);
    EXPECT_EQ(PixelAt(401, 300), kBlack);
    EXPECT_EQ(PixelAt(400, 299), kBlack);
    EXPECT_EQ(PixelAt(400, 301), kBlack);
  }
  float x, y;
  GetOrigin(x, y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
}

TEST_F(RenderTest, ImagesAreCentredOnTheirPositionAfterAutoMidHandle) {
  std::string path = RedGreenPng();
  TImagePtr cornered = LoadImage(path, 0);
  AutoMidHandle(true);
  TImagePtr centred = LoadImage(path, 0);
  ASSERT_TRUE(cornered && centred);
  EXPECT_EQ(centred->handleX, 10);
  EXPECT_EQ(centred->handleY, 5);

  SetOrigin(400, 300);
  DrawImage(centred, 0, 0);
  EXPECT_EQ(PixelAt(390, 295), kRed);    // top-left pixel of the image
  EXPECT_EQ(PixelAt(409, 304), kGreen);  // bottom-right
  EXPECT_EQ(PixelAt(389, 300), kBlack);
  EXPECT_EQ(PixelAt(410, 300), kBlack);
  EXPECT_EQ(PixelAt(400, 294), kBlack);
  EXPECT_EQ(PixelAt(400, 305), kBlack);

  ClearScreen();
  DrawImage(cornered, 0, 0);
  EXPECT_EQ(PixelAt(400, 300), kRed);
  EXPECT_EQ(PixelAt(419, 309), kGreen);
  EXPECT_EQ(PixelAt(399, 300), kBlack);
}

TEST_F(RenderTest, AMipmappedImageDrawnSmallShowsTheMeanOfItsTexels) {
  // A checkerboard of red and green single texels: every smaller level is an even mix.
  AutoMidHandle(true);
  const std::string path = WriteTestPng("checker.png", Pixels(16, 16, [](int x, int y) {
    return (x + y) % 2 ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                       : std::array<std::uint8_t, 4>{0, 255, 0, 255};
  }), 16, 16);
  TImagePtr image = LoadImage(path, FILTEREDIMAGE | MIPMAPPEDIMAGE);
  ASSERT_TRUE(image);
  SetOrigin(400, 300);
  SetScale(0.25f, 0.25f);
  DrawImage(image, 0, 0);
  SetScale(1, 1);
  const Rgb mixed = PixelAt(400, 300);
  EXPECT_NEAR(mixed[0], 128, 3);
  EXPECT_NEAR(mixed[1], 128, 3);
  EXPECT_EQ(mixed[2], 0);
}

TEST_F(RenderTest, RotationAndScaleActAboutTheDrawnPoint) {
  AutoMidHandle(true);
  TImagePtr image = LoadImage(RedGreenPng(), 0);
  ASSERT_TRUE(image);
  SetOrigin(400, 300);

  // A quarter turn clockwise: the left (red) half goes up, the right (green) half down.
  SetRotation(90);
  DrawImage(image, 0, 0);
  EXPECT_EQ(PixelAt(400, 292), kRed);
  EXPECT_EQ(PixelAt(400, 307), kGreen);
  EXPECT_EQ(PixelAt(391, 300), kBlack);
  EXPECT_EQ(PixelAt(408, 300), kBlack);

  // A rectangle turns about its top-left corner: from going right it now goes down.
  ClearScreen();
  DrawRect(0, 0, 20, 10);
  EXPECT_EQ(PixelAt(395, 310), kWhite);
  EXPECT_EQ(PixelAt(405, 310), kBlack);

  ClearScreen();
  SetRotation(0);
  SetScale(2, 3);
  DrawRect(0, 0, 10, 10);
  EXPECT_EQ(PixelAt(419, 329), kWhite);
  EXPECT_EQ(PixelAt(420, 310), kBlack);
  EXPECT_EQ(PixelAt(410, 330), kBlack);

  ClearScreen();
  DrawImage(image, 0, 0);  // 40x30 about its centre
  EXPECT_EQ(PixelAt(380, 285), kRed);
  EXPECT_EQ(PixelAt(419, 314), kGreen);
  EXPECT_EQ(PixelAt(379, 300), kBlack);
  EXPECT_EQ(PixelAt(420, 300), kBlack);
}

TEST_F(RenderTest, MaskBlendDropsWhatIsLessThanHalfOpaque) {
  // One red pixel per alpha, in a row.
  const std::vector<int> alphas = {0, 100, 127, 128, 200, 255};
  TImagePtr image = LoadImage(
      WriteTestPng("alphas.png", Pixels(static_cast<int>(alphas.size()), 1, [&](int x, int) {
        return std::array<std::uint8_t, 4>{255, 0, 0, static_cast<std::uint8_t>(alphas[x])};
      }), static_cast<int>(alphas.size()), 1), 0);
  ASSERT_TRUE(image);
  FillFrame(0, 0, 255);
  DrawImage(image, 100, 100);
  for (std::size_t i = 0; i < alphas.size(); ++i) {
    SCOPED_TRACE(alphas[i]);
    EXPECT_EQ(PixelAt(100 + static_cast<int>(i), 100), alphas[i] < 128 ? kBlue : kRed);
  }

  // The drawing alpha counts too.
  SetColor(255, 0, 0);
  SetAlpha(0.4f);
  DrawRect(200, 100, 4, 4);
  SetAlpha(0.6f);
  DrawRect(300, 100, 4, 4);
  EXPECT_EQ(PixelAt(201, 101), kBlue);
  EXPECT_EQ(PixelAt(301, 101), kRed);
}

TEST_F(RenderTest, LightBlendAddsAndShadeBlendMultiplies) {
  struct Case {
    const char* name;
    int blend;
    Rgb target, source;
    float alpha;
    Rgb expected;
  };
  const Case cases[] = {
      {"light adds source times alpha", LIGHTBLEND, {100, 50, 0}, {100, 100, 100}, 0.5f, {150, 100, 50}},
      {"light saturates", LIGHTBLEND, {200, 50, 255}, {200, 250, 255}, 1.0f, {255, 255, 255}},
      {"light on black", LIGHTBLEND, {0, 0, 0}, {255, 128, 0}, 1.0f, {255, 128, 0}},
      {"shade multiplies", SHADEBLEND, {200, 100, 50}, {128, 255, 0}, 1.0f, {100, 100, 0}},
      {"shade by white keeps", SHADEBLEND, {200, 100, 50}, {255, 255, 255}, 1.0f, {200, 100, 50}},
      {"shade on black stays black", SHADEBLEND, {0, 0, 0}, {255, 255, 255}, 1.0f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScreen();
    SetBlend(MASKBLEND);
    SetAlpha(1);
    SetColor(c.target[0], c.target[1], c.target[2]);
    DrawRect(10, 10, 20, 20);
    SetBlend(c.blend);
    SetAlpha(c.alpha);
    SetColor(c.source[0], c.source[1], c.source[2]);
    DrawRect(20, 20, 20, 20);
    Rgb got = PixelAt(25, 25);
    EXPECT_TRUE(Near(got, c.expected)) << got[0] << ", " << got[1] << ", " << got[2];
    EXPECT_EQ(PixelAt(15, 15), c.target);  // outside the second rectangle
  }
}

TEST_F(RenderTest, LinesLightBothEndPointsAtAnyWidth) {
  struct Case {
    float x1, y1, x2, y2, width;
  };
  const Case cases[] = {
      {100, 100, 200, 100, 5},  // across
      {300, 50, 300, 150, 5},   // down
      {400, 400, 500, 480, 5},  // slanting
      {600, 500, 650, 520, 1},  // thin and slanting
      {520, 480, 450, 420, 3},  // right to left, upward
      {700, 100, 700, 100, 5},  // a point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2
                                    << " width " << c.width);
    ClearScreen();
    SetLineWidth(c.width);
    DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(PixelAt(static_cast<int>(c.x1), static_cast<int>(c.y1)), kWhite);
    EXPECT_EQ(PixelAt(static_cast<int>(c.x2), static_cast<int>(c.y2)), kWhite);
  }

  // Five pixels across: two on each side of the centre line, no more.
  ClearScreen();
  SetLineWidth(5);
  DrawLine(100, 100, 200, 100);
  EXPECT_EQ(PixelAt(150, 98), kWhite);
  EXPECT_EQ(PixelAt(150, 102), kWhite);
  EXPECT_EQ(PixelAt(150, 97), kBlack);
  EXPECT_EQ(PixelAt(150, 103), kBlack);
  EXPECT_FLOAT_EQ(GetLineWidth(), 5);
}

TEST_F(RenderTest, ConcavePolygonsFillOnlyInside) {
  // A U: two arms joined at the top, open at the bottom.
  std::vector<float> u = {0, 0, 90, 0, 90, 90, 60, 90, 60, 30, 30, 30, 30, 90, 0, 90};
  std::vector<float> reversed;
  for (std::size_t i = u.size(); i >= 2; i -= 2) {
    reversed.push_back(u[i - 2]);
    reversed.push_back(u[i - 1]);
  }
  for (const auto& outline : {u, reversed}) {
    ClearScreen();
    SetOrigin(100, 100);
    DrawPoly(outline);
    EXPECT_EQ(PixelAt(115, 160), kWhite);  // left arm
    EXPECT_EQ(PixelAt(175, 160), kWhite);  // right arm
    EXPECT_EQ(PixelAt(145, 115), kWhite);  // the bar across the top
    EXPECT_EQ(PixelAt(145, 160), kBlack);  // the gap between the arms
    EXPECT_EQ(PixelAt(145, 135), kBlack);
    EXPECT_EQ(PixelAt(195, 160), kBlack);  // outside
  }
}

TEST_F(RenderTest, OvalsFillTheirRectangle) {
  DrawOval(100, 100, 60, 40);
  EXPECT_EQ(PixelAt(130, 120), kWhite);  // centre
  EXPECT_EQ(PixelAt(101, 120), kWhite);  // left and right ends
  EXPECT_EQ(PixelAt(158, 120), kWhite);
  EXPECT_EQ(PixelAt(130, 101), kWhite);  // top and bottom
  EXPECT_EQ(PixelAt(130, 138), kWhite);
  EXPECT_EQ(PixelAt(102, 102), kBlack);  // corners of the rectangle
  EXPECT_EQ(PixelAt(157, 137), kBlack);
  EXPECT_EQ(PixelAt(99, 120), kBlack);
  EXPECT_EQ(PixelAt(161, 120), kBlack);
}

TEST_F(RenderTest, GrabImageTakesTheRectangleWithBlackTransparent) {
  TImagePtr image = CreateImage(64, 64, 1, 9);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->frames, 1);
  // Left half white, one red pixel at the bottom-right corner, the rest black.
  DrawRect(0, 0, 32, 64);
  SetColor(255, 0, 0);
  DrawRect(63, 63, 1, 1);
  DrawRect(64, 64, 10, 10);  // outside the grab
  GrabImage(image.get(), 0, 0);

  ClearScreen();
  FillFrame(0, 0, 255);
  DrawImage(image, 200, 200);
  EXPECT_EQ(PixelAt(200, 200), kWhite);
  EXPECT_EQ(PixelAt(231, 263), kWhite);
  EXPECT_EQ(PixelAt(232, 200), kBlue);  // black came back transparent
  EXPECT_EQ(PixelAt(262, 263), kBlue);
  EXPECT_EQ(PixelAt(263, 263), kRed);
  EXPECT_EQ(PixelAt(264, 264), kBlue);

  // The rectangle's top-left is the given frame pixel; beyond the frame it is transparent.
  ClearScreen();
  SetColor(0, 255, 0);
  DrawRect(100, 50, 1, 1);
  DrawRect(790, 590, 10, 10);
  TImagePtr marker = CreateImage(4, 4, 2);
  GrabImage(marker.get(), 100, 50, 1);
  GrabImage(marker.get(), 796, 596, 0);
  ClearScreen();
  FillFrame(0, 0, 255);
  DrawImage(marker, 300, 300, 1);
  DrawImage(marker, 400, 300, 0);
  EXPECT_EQ(PixelAt(300, 300), kGreen);
  EXPECT_EQ(PixelAt(301, 300), kBlue);
  EXPECT_EQ(PixelAt(300, 301), kBlue);
  EXPECT_EQ(PixelAt(403, 303), kGreen);
  EXPECT_EQ(PixelAt(404, 304), kBlue);
}

// A frame painted by a cut-out is drawn only where the cut-out reaches; what is painted into it
// afterwards, a larger cut-out or a grab, shows whole.
TEST_F(RenderTest, AFramePaintedAgainShowsAllOfItsNewPicture) {
  AutoMidHandle(true);
  TImagePtr fill = LoadImage(WriteTestPng("white.png", Pixels(8, 8, [](int, int) {
    return std::array<std::uint8_t, 4>{255, 255, 255, 255};
  }), 8, 8), 0);
  TImagePtr image = CreateImage(64, 64, 2, 9);
  ASSERT_TRUE(fill && image);
  const float small[] = {-4, -4, 4, -4, 0, 4};
  const float large[] = {-30, -30, 30, -30, 30, 30, -30, 30};
  auto shown = [&](int frame) {
    ClearScreen();
    FillFrame(0, 0, 255);
    DrawImage(image, 400, 300, frame);
    return std::array<Rgb, 3>{PixelAt(400, 300), PixelAt(372, 272), PixelAt(427, 327)};
  };
  FillPolyIntoImage(image.get(), 0, small, 3, fill.get(), 0, 1);
  EXPECT_EQ(shown(0), (std::array<Rgb, 3>{kWhite, kBlue, kBlue}));
  FillPolyIntoImage(image.get(), 0, large, 4, fill.get(), 0, 1);
  EXPECT_EQ(shown(0), (std::array<Rgb, 3>{kWhite, kWhite, kWhite}));

  FillPolyIntoImage(image.get(), 1, small, 3, fill.get(), 0, 1);
  ClearScreen();
  DrawRect(0, 0, 64, 64);
  GrabImage(image.get(), 0, 0, 1);
  EXPECT_EQ(shown(1), (std::array<Rgb, 3>{kWhite, kWhite, kWhite}));
}

TEST_F(RenderTest, TheCometCutOutKeepsTheTextureInsideTheOutline) {
  // What a comet does: a white outline, the texture multiplied in, grabbed, the frame cleared.
  AutoMidHandle(true);
  TImagePtr texture = LoadImage(WriteTestPng("rock.png", Pixels(128, 128, [](int x, int y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 2), 90,
                                       static_cast<std::uint8_t>(y * 2), 255};
  }), 128, 128), 0);
  TImagePtr image = CreateImage(128, 128, 1, 9);
  ASSERT_TRUE(texture && image);
  SetOrigin(64, 64);
  DrawPoly({-40, -40, 40, -40, 0, 40});
  SetBlend(SHADEBLEND);
  DrawImage(texture, 0, 0);
  GrabImage(image.get(), 0, 0);
  ClearScreen();

  SetBlend(MASKBLEND);
  SetOrigin(0, 0);
  FillFrame(0, 0, 255);
  DrawImage(image, 400, 300);
  EXPECT_EQ(PixelAt(400, 290), (Rgb{128, 90, 108}));  // image pixel (64, 54)
  EXPECT_EQ(PixelAt(340, 240), kBlue);                // outside the outline
  EXPECT_EQ(PixelAt(440, 320), kBlue);
}

TEST_F(RenderTest, LoadAnimImageCutsTheEmbeddedStripsLeftToRight) {
  RegisterEmbeddedAssets();
  struct Strip {
    const char* name;
    int cellW, cellH, frames;
  };
  for (const Strip& s : {Strip{"Graphics\\TexAster.png", 128, 128, 7},
                         Strip{"Graphics\\ShipAnim.png", 35, 34, 4}}) {
    SCOPED_TRACE(s.name);
    TImagePtr image =
        LoadAnimImage(std::string(INCBIN_PREFIX) + s.name, s.cellW, s.cellH, 0, s.frames, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, s.cellW);
    EXPECT_EQ(image->height, s.cellH);
    EXPECT_EQ(image->frames, s.frames);

    const EmbeddedFile* file = FindEmbeddedFile(s.name);
    ASSERT_TRUE(file);
    std::vector<std::uint8_t> strip;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(DecodePng(file->data, file->size, strip, w, h, error));
    ASSERT_EQ(w, s.cellW * s.frames);
    for (int f = 0; f < s.frames; ++f) {
      ClearScreen();
      DrawImage(image, 10, 10, f);
      std::vector<std::uint8_t> drawn = ReadPixels(10, 10, s.cellW, s.cellH);
      int wrong = 0;
      for (int y = 0; y < s.cellH; ++y) {
        for (int x = 0; x < s.cellW; ++x) {
          const std::uint8_t* src = &strip[(y * w + f * s.cellW + x) * 4];
          const std::uint8_t* out = &drawn[(y * s.cellW + x) * 4];
          bool shown = src[3] >= 128;
          for (int c = 0; c < 3; ++c) wrong += out[c] != (shown ? src[c] : 0);
        }
      }
      EXPECT_EQ(wrong, 0) << "frame " << f;
    }
  }
  // Frames may also start further along the strip.
  TImagePtr tail = LoadAnimImage("incbin::Graphics\\TexAster.png", 128, 128, 5, 2, 6);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->frames, 2);
}

TEST_F(RenderTest, FramesAreCutLeftToRightThenDownFromTheFirstAsked) {
  // Two rows of four 3x2 cells; each cell's pixels say which cell and which pixel they are.
  auto cellPixel = [](int cell, int x, int y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(cell * 30),
                                       static_cast<std::uint8_t>(x * 100),
                                       static_cast<std::uint8_t>(y * 200), 255};
  };
  std::string path = WriteTestPng("cells.png", Pixels(12, 4, [&](int x, int y) {
    return cellPixel(y / 2 * 4 + x / 3, x % 3, y % 2);
  }), 12, 4);
  TImagePtr image = LoadAnimImage(path, 3, 2, 2, 5, 0);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frames, 5);
  for (int f = 0; f < 5; ++f) {
    DrawImage(image, static_cast<float>(10 + f * 10), 10, f);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        auto want = cellPixel(2 + f, x, y);
        EXPECT_EQ(PixelAt(10 + f * 10 + x, 10 + y), (Rgb{want[0], want[1], want[2]}))
            << "frame " << f << " pixel " << x << "," << y;
      }
    }
  }
  DrawImage(image, 100, 100, 5);  // no such frame: nothing drawn
  DrawImage(image, 100, 100, -1);
  EXPECT_EQ(PixelAt(100, 100), kBlack);
}

TEST_F(RenderTest, BadImagesGiveNullAndOneLineOnStderr) {
  RegisterEmbeddedAssets();
  const EmbeddedFile* png = FindEmbeddedFile("Graphics\\Spark.png");
  ASSERT_TRUE(png);
  std::string truncated = ::testing::TempDir() + "truncated.png";
  {
    std::ofstream out(truncated, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data), static_cast<std::streamsize>(png->size / 2));
  }
  const std::vector<std::pair<const char*, std::function<TImagePtr()>>> cases = {
      {"a name that is not embedded", [] { return LoadImage("incbin::Graphics\\Nope.png", 6); }},
      {"a file that is missing", [] { return LoadImage("/nonexistent/Nope.png", 6); }},
      {"a sound is no image", [] { return LoadImage("incbin::Sounds\\Boo1.mp3", 6); }},
      {"a cut-off PNG", [&] { return LoadImage(truncated, 6); }},
      {"frames past the strip",
       [] { return LoadAnimImage("incbin::Graphics\\TexAster.png", 128, 128, 5, 3, 6); }},
      {"cells wider than the image",
       [] { return LoadAnimImage("incbin::Graphics\\Spark.png", 4096, 8, 0, 1, 6); }},
      {"an empty image", [] { return CreateImage(0, 10, 1, 9); }},
  };
  for (const auto& [name, load] : cases) {
    SCOPED_TRACE(name);
    testing::internal::CaptureStderr();
    TImagePtr image = load();
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.back(), '\n');
  }
  std::remove(truncated.c_str());
  // Null images are skipped where they are used.
  DrawImage(nullptr, 0, 0);
  GrabImage(nullptr, 0, 0);
  EXPECT_EQ(ImageWidth(nullptr), 0);
}

TEST_F(RenderTest, TextIsDrawnFromItsTopLeftInTheBitmapFont) {
  SetColor(0, 255, 0);
  DrawText("H", 100, 200);
  const unsigned char* glyph = kBitmapFont['H' - BITMAP_FONT_FIRST];
  std::vector<std::uint8_t> drawn = ReadPixels(98, 198, 12, 20);
  int lit = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 12; ++x) {
      int gx = x - 2, gy = y - 2;
      bool inGlyph = gx >= 0 && gx < 8 && gy >= 0 && gy < 16 && (glyph[gy] & (0x80 >> gx));
      Rgb p{drawn[(y * 12 + x) * 4], drawn[(y * 12 + x) * 4 + 1], drawn[(y * 12 + x) * 4 + 2]};
      EXPECT_EQ(p, inGlyph ? kGreen : kBlack) << "at " << x - 2 << "," << y - 2;
      lit += inGlyph;
    }
  }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(TextWidth("Score 12"), 64);
  EXPECT_EQ(TextWidth("\xc3\xa4" "a"), 16);  // UTF-8 counts as one character
  EXPECT_EQ(TextHeight("x"), 16);
}

TEST_F(RenderTest, DrawsKeepTheirOrderAndBatchByTextureAndBlend) {
  TImagePtr image = LoadImage(RedGreenPng(), 0);
  ASSERT_TRUE(image);
  SetColor(0, 0, 255);
  DrawRect(10, 10, 30, 30);
  SetColor(255, 255, 255);
  DrawImage(image, 20, 20);  // red over the blue
  DrawRect(25, 25, 2, 2);    // white over the red
  EXPECT_EQ(PixelAt(12, 12), kBlue);
  EXPECT_EQ(PixelAt(21, 21), kRed);
  EXPECT_EQ(PixelAt(25, 25), kWhite);
  FlipScreen();

  // Sprites of one image and one blend mode go to GL together.
  ClearScreen();
  SetBlend(LIGHTBLEND);
  for (int i = 0; i < 100; ++i) DrawImage(image, static_cast<float>(i * 7), 300);
  SetBlend(MASKBLEND);
  for (int i = 0; i < 50; ++i) DrawRect(static_cast<float>(i * 9), 400, 4, 4);
  FlipScreen();
  GraphicsStats stats = LastFrameStats();
  EXPECT_EQ(stats.drawCalls, 2);
  EXPECT_EQ(stats.vertices, 150 * 4);  // a quad is four vertices, its triangles share two
}

TEST_F(RenderTest, DrawsAreGroupedIntoFewCallsWhereThePictureStaysTheSame) {
  TImagePtr image = LoadImage(RedGreenPng(), 0);
  ASSERT_TRUE(image);
  // Additive draws of two textures in turn, overlapping: light adds up in any order.
  SetBlend(LIGHTBLEND);
  for (int i = 0; i < 20; ++i) {
    DrawImage(image, static_cast<float>(i * 15), 300);
    DrawRect(static_cast<float>(i * 15), 302, 5, 5);
  }
  // Opaque cores and additive glows in turn, as the stars are drawn: apart from each other.
  for (int i = 0; i < 20; ++i) {
    SetBlend(MASKBLEND);
    SetColor(0, 0, 128);
    DrawRect(static_cast<float>(i * 30 + 2), 100, 2, 2);
    SetBlend(LIGHTBLEND);
    SetColor(0, 100, 0);
    DrawRect(static_cast<float>(i * 30), 98, 6, 6);
  }
  SetColor(255, 255, 255);
  SetBlend(MASKBLEND);
  FlipScreen();
  // One call per texture for the additive pairs; the cores, then the glows, which may not go
  // before the cores they cover.
  EXPECT_EQ(LastFrameStats().drawCalls, 4);
  EXPECT_EQ(PixelAt(301, 305), kGreen);                // the last image's green half
  EXPECT_EQ(PixelAt(285, 303), (Rgb{255, 255, 255}));  // red + white rectangle, saturated
  EXPECT_EQ(PixelAt(62, 100), (Rgb{0, 100, 128}));    // core and glow
  EXPECT_EQ(PixelAt(60, 98), (Rgb{0, 100, 0}));       // glow alone
}

TEST_F(RenderTest, DrawsThatCoverEachOtherKeepTheirOrder) {
  TImagePtr image = LoadImage(RedGreenPng(), 0);
  ASSERT_TRUE(image);
  // Opaque: image, a rectangle over it, the image again over both.
  DrawImage(image, 100, 100);
  DrawRect(100, 100, 20, 10);
  DrawImage(image, 100, 100);
  // An opaque draw between additive ones: red, then green over it, then blue added.
  SetBlend(LIGHTBLEND);
  SetColor(255, 0, 0);
  DrawRect(700, 100, 10, 10);
  SetBlend(MASKBLEND);
  SetColor(0, 255, 0);
  DrawRect(700, 100, 10, 10);
  SetBlend(LIGHTBLEND);
  SetColor(0, 0, 255);
  DrawRect(700, 100, 10, 10);
  SetColor(255, 255, 255);
  SetBlend(MASKBLEND);
  FlipScreen();
  EXPECT_EQ(LastFrameStats().drawCalls, 6);
  EXPECT_EQ(PixelAt(101, 101), kRed);
  EXPECT_EQ(PixelAt(118, 101), kGreen);
  EXPECT_EQ(PixelAt(705, 105), (Rgb{0, 255, 255}));
}

// Opaque drawing of every kind, some of it over the frame's edge: thin and wide lines, a
// turned and stretched filtered image, bitmap text, an oval and a concave polygon, each in a
// colour of its own. It leaves colour, width, rotation and scale other than it found them.
void Lettering(const TImagePtr& image, int version) {
  SetLineWidth(1);
  SetColor(255, 200, 0);
  for (int i = 0; i < 40; ++i) {
    DrawLine(100.3f + i * 7, 100, 103 + i * 7.4f, 130.6f + (i % 5));
  }
  SetLineWidth(3);
  SetColor(0, 128, 255);
  DrawLine(100, 150, 500, 163.5f);
  DrawLine(790, 10, 830, 30);
  SetRotation(30);
  SetScale(2.5f, 1.5f);
  DrawImage(image, 300, 300);
  SetRotation(0);
  SetScale(1, 1);
  SetColor(0, 255, 0);
  DrawText(version == 0 ? "Press SPACE" : "Press START", 420, 290);
  SetColor(200, 0, 200);
  DrawOval(500, 400, 37, 23);
  DrawPoly({600, 400, 700, 400, 650, 430, 700, 470, 600, 470});
}

// Under and over the drawing: stripes that change frame by frame, and light added across it.
void Surroundings(int frame, const std::function<void()>& between) {
  ClearScreen();
  DefaultDrawingState();
  for (int x = 0; x < 800; x += 40) {
    SetColor((x * 3 + frame * 70) % 256, 40, frame * 60);
    DrawRect(static_cast<float>(x), 0, 20, 600);
  }
  SetColor(255, 255, 255);
  between();
  DefaultDrawingState();
  SetBlend(LIGHTBLEND);
  SetColor(0, 60, 0);
  DrawRect(250, 120, 300, 250);
  DefaultDrawingState();
}

// The pixels of two frames that differ, as a count: zero when the pictures are the same.
int DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
    differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  }
  return differing;
}

TEST_F(RenderTest, AKeptDrawingShowsAsDrawnEveryFrameAndIsDrawnOnlyWhenItChanges) {
  TImagePtr image = LoadImage(RedGreenPng(), FILTEREDIMAGE | MIPMAPPEDIMAGE);
  ASSERT_TRUE(image);
  KeptDrawing kept;
  int runs = 0;
  struct Step {
    const char* what;
    int version;
    float originX, originY;
    bool drawn;  // draw() runs in this frame
  };
  const Step steps[] = {
      {"the first frame draws it", 0, 0, 0, true},
      {"the second draws and keeps it", 0, 0, 0, true},
      {"the next frames copy it", 0, 0, 0, false},
      {"over other surroundings", 0, 0, 0, false},
      {"a new version is drawn anew", 1, 0, 0, true},
      {"and kept", 1, 0, 0, true},
      {"and copied", 1, 0, 0, false},
      {"a moved origin moves it", 1, 30.5f, -12, true},
      {"and keeps it there", 1, 30.5f, -12, true},
      {"and copies it there", 1, 30.5f, -12, false},
  };
  // Once a frame has been shown, the frame is drawn where it stays for the test: straight into
  // the window (a change of the way the frame is drawn draws a kept drawing anew).
  FlipScreen();
  int frame = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Surroundings(frame, [&] {
      SetOrigin(step.originX, step.originY);
      Lettering(image, step.version);
    });
    const std::vector<std::uint8_t> drawn = ReadPixels(0, 0, 800, 600);
    Surroundings(frame, [&] {
      SetOrigin(step.originX, step.originY);
      SetColor(10, 20, 30);
      SetLineWidth(2);
      kept.show(step.version, [&] {
        ++runs;
        Lettering(image, step.version);
      });
      // The state is as the caller left it.
      int r, g, b;
      GetColor(r, g, b);
      EXPECT_EQ((Rgb{r, g, b}), (Rgb{10, 20, 30}));
      EXPECT_EQ(GetLineWidth(), 2);
      EXPECT_EQ(GetRotation(), 0);
    });
    EXPECT_EQ(DifferingPixels(drawn, ReadPixels(0, 0, 800, 600)), 0);
    EXPECT_EQ(runs > 0, step.drawn);
    runs = 0;
    FlipScreen();
    ++frame;
  }
}

TEST_F(RenderTest, AKeptDrawingThatBlendsIsDrawnOverWhatLiesUnderItEveryFrame) {
  KeptDrawing kept;
  int runs = 0;
  for (int frame = 0; frame < 3; ++frame) {
    ClearScreen();
    SetColor(frame * 100, 0, 0);
    DrawRect(0, 0, 50, 50);
    kept.show(0, [&] {
      ++runs;
      SetBlend(LIGHTBLEND);
      SetColor(0, 0, 200);
      DrawRect(10, 10, 20, 20);
      SetBlend(MASKBLEND);
      DrawRect(35, 10, 5, 5);
    });
    EXPECT_EQ(PixelAt(15, 15), (Rgb{frame * 100, 0, 200})) << "frame " << frame;
    EXPECT_EQ(PixelAt(36, 11), (Rgb{0, 0, 200}));
    EXPECT_EQ(PixelAt(45, 45), (Rgb{frame * 100, 0, 0}));
    EXPECT_EQ(GetBlend(), MASKBLEND);
    FlipScreen();
  }
  EXPECT_GE(runs, 3);
}

TEST_F(RenderTest, TheNullBackendDropsDrawing) {
  TImagePtr image = LoadImage(RedGreenPng(), 0);
  SetGraphicsBackend(GraphicsBackend::Null);
  DrawRect(0, 0, 100, 100);
  DrawImage(image, 10, 10);
  DrawText("dropped", 10, 10);
  DrawPoly({0, 0, 50, 0, 0, 50});
  FlipScreen();
  EXPECT_EQ(LastFrameStats().drawCalls, 0);
  EXPECT_EQ(LastFrameStats().vertices, 0);
  SetGraphicsBackend(GraphicsBackend::GL);
  EXPECT_EQ(PixelAt(5, 5), kBlack);
  DrawRect(0, 0, 10, 10);
  FlipScreen();
  EXPECT_EQ(LastFrameStats().drawCalls, 1);
}

TEST_F(RenderTest, SaveScreenshotWritesTheFrameAsPng) {
  SetColor(255, 0, 0);
  DrawRect(10, 20, 5, 5);
  std::string path = ::testing::TempDir() + "shot.png";
  ASSERT_TRUE(SaveScreenshot(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), rgba, w, h, error)) << error;
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  const std::uint8_t* p = &rgba[(20 * 800 + 10) * 4];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(rgba[(19 * 800 + 10) * 4], 0);
  std::remove(path.c_str());
  EXPECT_FALSE(SaveScreenshot("/nonexistent/folder/shot.png"));
}

// What FlipScreen put on the window, (0, 0) at its top-left. The offscreen driver's window is a
// single buffer, which keeps what was presented; it keeps the size it opened with, and a window
// made smaller draws into its bottom-left corner.
Rgb WindowPixelAt(int x, int y) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
  std::uint8_t p[4] = {};
  gl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

// Gives the shared window its first size back, whatever a test left it at.
struct WindowSizeRestored {
  ~WindowSizeRestored() {
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_SetWindowSize(window, 800, 600);
    FlipScreen();
  }
};

TEST_F(RenderTest, FlipScreenShowsTheFrameUprightOnTheWindow) {
  SetOrigin(0, 0);
  SetColor(255, 0, 0);
  DrawRect(0, 0, 400, 300);
  SetColor(0, 0, 255);
  DrawRect(400, 300, 400, 300);
  FlipScreen();
  EXPECT_EQ(WindowPixelAt(0, 0), kRed);
  EXPECT_EQ(WindowPixelAt(399, 299), kRed);
  EXPECT_EQ(WindowPixelAt(400, 299), kBlack);
  EXPECT_EQ(WindowPixelAt(399, 300), kBlack);
  EXPECT_EQ(WindowPixelAt(400, 300), kBlue);
  EXPECT_EQ(WindowPixelAt(799, 599), kBlue);
  // The frame itself is untouched by presenting it, and drawing goes on into it.
  EXPECT_EQ(PixelAt(0, 0), kRed);
  SetColor(0, 255, 0);
  DrawRect(0, 0, 1, 1);
  EXPECT_EQ(PixelAt(0, 0), kGreen);
}

// Once the present has seen a window of the frame's size, the frame is drawn straight into the
// window; it reads, grabs and shows as a frame drawn off screen does, and a window resized to
// another size gets its frames scaled again.
TEST_F(RenderTest, AWindowOfTheFramesSizeIsDrawnIntoStraightAndShowsTheSame) {
  WindowSizeRestored restored;
  // A display just opened, whatever the tests before this one left drawn straight.
  CloseGraphics();
  ASSERT_TRUE(OpenGraphics(800, 600, 0, 85, 0));
  DefaultDrawingState();
  FlipScreen();
  EXPECT_EQ(LastFrameStats().presentPasses, 1) << "the first frame is drawn off screen";

  ClearScreen();
  SetColor(255, 0, 0);
  DrawRect(0, 0, 400, 300);
  SetColor(0, 255, 0);
  DrawRect(402, 302, 1, 1);
  EXPECT_EQ(PixelAt(399, 299), kRed);
  EXPECT_EQ(PixelAt(400, 299), kBlack);
  EXPECT_EQ(PixelAt(402, 302), kGreen);
  TImagePtr grabbed = CreateImage(4, 4, 1);
  GrabImage(grabbed.get(), 400, 300);
  SetColor(255, 255, 255);
  DrawImage(grabbed, 600, 500);
  EXPECT_EQ(PixelAt(602, 502), kGreen);
  EXPECT_EQ(PixelAt(600, 500), kBlack) << "black grabbed is transparent";
  FlipScreen();
  EXPECT_EQ(LastFrameStats().presentPasses, 0);
  EXPECT_EQ(WindowPixelAt(0, 0), kRed);
  EXPECT_EQ(WindowPixelAt(399, 299), kRed);
  EXPECT_EQ(WindowPixelAt(400, 300), kBlack);
  EXPECT_EQ(WindowPixelAt(602, 502), kGreen);

  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 300);
  FlipScreen();  // drawn for the old size; the next frame is drawn off screen
  ClearScreen();
  SetColor(255, 0, 0);
  DrawRect(0, 0, 400, 300);
  FlipScreen();
  EXPECT_EQ(LastFrameStats().presentPasses, 1);
  EXPECT_EQ(WindowPixelAt(10, 10), kRed);
  EXPECT_EQ(WindowPixelAt(199, 149), kRed);
  EXPECT_EQ(WindowPixelAt(210, 160), kBlack);
}

TEST_F(RenderTest, AResizedWindowShowsTheWholeFrameScaledBetweenBlackBars) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  WindowSizeRestored restored;
  // Corners red and blue, the middle white, the rest green.
  auto draw = [] {
    SetColor(0, 255, 0);
    DrawRect(0, 0, 800, 600);
    SetColor(255, 0, 0);
    DrawRect(0, 0, 40, 40);
    SetColor(0, 0, 255);
    DrawRect(760, 560, 40, 40);
    SetColor(255, 255, 255);
    DrawRect(380, 280, 40, 40);
  };
  struct Case {
    int askedW, askedH;  // as a window manager resizes it
    int w, h;            // what the window becomes
    int frameX, frameY, frameW, frameH;  // where the frame shows in it
  };
  const Case cases[] = {
      {600, 300, 600, 300, 100, 0, 400, 300},  // wider: bars left and right
      {400, 500, 400, 500, 0, 100, 400, 300},  // taller: bars above and below
      {200, 100, 400, 300, 0, 0, 400, 300},    // held at the smallest window
      {700, 525, 700, 525, 0, 0, 700, 525},    // the frame's shape: no bars
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.askedW) + "x" + std::to_string(c.askedH));
    SDL_SetWindowSize(window, c.askedW, c.askedH);
    // A frame drawn straight into the window of the old size shows black; the next one is
    // drawn off screen and scaled.
    FlipScreen();
    draw();
    FlipScreen();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    // The frame's corners and middle, a few pixels inside each patch.
    const int inset = 5;
    EXPECT_EQ(WindowPixelAt(c.frameX + inset, c.frameY + inset), kRed);
    EXPECT_EQ(WindowPixelAt(c.frameX + c.frameW - 1 - inset, c.frameY + c.frameH - 1 - inset),
              kBlue);
    EXPECT_EQ(WindowPixelAt(c.w / 2, c.h / 2), kWhite);
    // The window's own corners: bars where the frame does not reach.
    const bool bars = c.frameX > 0 || c.frameY > 0;
    EXPECT_EQ(WindowPixelAt(0, 0), bars ? kBlack : kRed);
    EXPECT_EQ(WindowPixelAt(c.w - 1, c.h - 1), bars ? kBlack : kBlue);
    // The size is noted, to be remembered.
    GetWindowedSize(w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST_F(RenderTest, LeavingFullScreenGivesTheWindowItsLastSizeBack) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  WindowSizeRestored restored;
  SDL_SetWindowSize(window, 640, 400);
  FlipScreen();
  ToggleFullScreen();
  ASSERT_TRUE(GraphicsFullScreen());
  FlipScreen();
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_NE(w, 640) << "full screen has the desktop's size";
  // Full screen's size is the desktop's, not the player's choice of a window.
  GetWindowedSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  ToggleFullScreen();
  ASSERT_FALSE(GraphicsFullScreen());
  FlipScreen();
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
}

TEST_F(RenderTest, FlipScreenPacesARealClockToTheRate) {
  SetClock(nullptr);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) FlipScreen();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
  SetClock(&clock);
  // 85 frames a second: at least 19 periods of 11.76 ms between the first and the last.
  EXPECT_GE(ms, 19 * 1000.0 / 85 - 1);
}

TEST_F(RenderTest, AFrameAllocatesNothingOnceItsBuffersHaveGrown) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocations are counted in the plain build";
#else
  AutoMidHandle(true);
  TImagePtr image = LoadImage(RedGreenPng(), 6);
  ASSERT_TRUE(image);
  const std::string text = "Particles 1234";
  const float outline[] = {0, 0, 90, 0, 90, 90, 60, 90, 60, 30, 30, 30, 30, 90, 0, 90};
  auto frame = [&] {
    ClearScreen();
    SetBlend(LIGHTBLEND);
    for (int i = 0; i < 500; ++i) {
      SetRotation(static_cast<float>(i));
      DrawImage(image, static_cast<float>(i % 700), static_cast<float>(i % 500));
    }
    SetRotation(0);
    SetBlend(SHADEBLEND);
    DrawOval(10, 10, 100, 50);
    SetBlend(MASKBLEND);
    for (int i = 0; i < 50; ++i) DrawPoly(outline, 8);
    SetLineWidth(3);
    DrawLine(0, 0, 700, 500);
    SetLineWidth(1);
    DrawRect(5, 5, 10, 10);
    DrawText(text, 10, 580);
    FlipScreen();
  };
  frame();
  frame();
  StartCountingAllocations();
  frame();
  EXPECT_EQ(StopCountingAllocations(), 0);
#endif
}

// Opening and closing the display around images, apart from the shared display above.
TEST(GraphicsDisplayTest, ImagesOutliveAndPrecedeTheDisplay) {
  VirtualClock clock;
  SetClock(&clock);
  CloseGraphics();
  ASSERT_FALSE(GraphicsOpen());
  AutoMidHandle(false);
  // Loaded before any display: uploaded when first drawn.
  TImagePtr early = LoadImage(RedGreenPng(), 0);
  ASSERT_TRUE(early);
  DrawImage(early, 0, 0);  // nothing to draw on; no crash

  ASSERT_TRUE(OpenGraphics(800, 600, 32, 85, 0));  // full screen where there is one
  EXPECT_EQ(GraphicsWidth(), 800);
  EXPECT_EQ(GraphicsHeight(), 600);
  DrawImage(early, 50, 50);
  std::vector<std::uint8_t> p = ReadPixels(50, 50, 1, 1);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], 255);
  FlipScreen();
  // Each switch is carried out: the state, the window's flags and its size follow it.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &desktop), 0);
  const auto expectShown = [window, &desktop](bool fullScreen) {
    EXPECT_EQ(GraphicsFullScreen(), fullScreen);
    EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0, fullScreen);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, fullScreen ? desktop.w : 800);
    EXPECT_EQ(h, fullScreen ? desktop.h : 600);
  };
  expectShown(true);
  ToggleFullScreen();
  expectShown(false);
  ToggleFullScreen();
  expectShown(true);
  DrawImage(early, 60, 60);
  FlipScreen();
  EXPECT_EQ(LastFrameStats().drawCalls, 1);

  // A display closed and opened again: the images of the old one are empty, not broken; a
  // kept drawing is drawn anew on it.
  KeptDrawing kept;
  int runs = 0;
  const auto greenSquare = [&runs] {
    ++runs;
    SetColor(0, 255, 0);
    DrawRect(200, 200, 4, 4);
  };
  kept.show(0, greenSquare);
  FlipScreen();
  CloseGraphics();
  kept.show(0, greenSquare);  // no display: nothing to keep it on
  ASSERT_TRUE(OpenGraphics(800, 600, 0, 85, 0));
  DrawImage(early, 50, 50);
  EXPECT_EQ(ReadPixels(50, 50, 1, 1)[0], 0);
  runs = 0;
  kept.show(0, greenSquare);
  EXPECT_EQ(ReadPixels(201, 201, 1, 1)[1], 255);
  EXPECT_GT(runs, 0);
  early.reset();
  CloseGraphics();
  SetClock(nullptr);
}
