/*
 * Reads each listed picture, checks its size and cuts it into frames from left to right. It then
 * adds cut-outs that copy how comets and splinters sample the rock texture. All cells are flowed
 * into rows of a 1600-pixel-wide sheet, labelled, bordered, drawn twice as large and blended over
 * the background, and the RGB canvas is widened to opaque RGBA and written as a PNG. Cells keep
 * pointers into `images` and `cutOuts`, so neither vector may reallocate once cells point into it.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "LabelFont.h"
#include "Png.h"
#include "Rng.h"

namespace {

// The size the whole file must have, and the size of one frame; the frame count is width / frameW,
// all in one row.
struct Sheet {
  const char* file;
  int width, height;  // of the whole file
  int frameW, frameH;
};

// The rock texture must stay at index 16, because the cut-out code reads images[16]. Example:
// ShipExplosion gives 608 / 32 = 19 frames.
const Sheet kSheets[] = {
    {"ShipAnim.png", 140, 34, 35, 34},        {"Ship.png", 35, 35, 35, 35},
    {"ShipEnemy.png", 67, 35, 67, 35},        {"ShipExplosion.png", 608, 32, 32, 32},
    {"PowerUp.png", 35, 35, 35, 35},          {"WeaponUp.png", 35, 35, 35, 35},
    {"Compass.png", 40, 40, 40, 40},          {"CompassG.png", 40, 40, 40, 40},
    {"Spark.png", 16, 16, 16, 16},            {"ParticleDust.png", 3, 3, 3, 3},
    {"ParticleCometExplosion.png", 5, 5, 5, 5}, {"ParticleShipEngine.png", 4, 4, 4, 4},
    {"Comet.png", 65, 58, 65, 58},            {"Splinter.png", 18, 17, 18, 17},
    {"tasten.png", 110, 75, 110, 75},         {"LineTest1.png", 128, 128, 128, 128},
    {"TexAster.png", 896, 128, 128, 128},     {"Joystick.png", 300, 292, 300, 292},
};

const int kZoom = 2;
const int kSheetWidth = 1600;
// Room above each frame for the 7-row label font.
const int kLabelHeight = 12;
const int kGap = 10;

// An RGB-only canvas; Set drops pixels outside it, so borders drawn at -1 on the sheet's edge are
// clipped.
struct Canvas {
  int w, h;
  std::vector<std::uint8_t> rgb;
  void Set(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
  }
  // Draws 5x7 glyphs, bit 0x10 being the leftmost column, and advances 6 pixels per character even
  // when a character has no glyph.
  void Text(const std::string& s, int x, int y) {
    for (char ch : s) {
      if (const unsigned char* rows = LabelGlyph(ch)) {
        for (int ry = 0; ry < 7; ++ry) {
          for (int rx = 0; rx < 5; ++rx) {
            if (rows[ry] & (0x10 >> rx)) Set(x + rx, y + ry, 230, 230, 170);
          }
        }
      }
      x += 6;
    }
  }
};

struct Cell {
  std::string label;
  const PngImage* image;
  int fx, fy, fw, fh;  // the frame within the image
  int x = 0, y = 0;    // where the zoomed frame goes on the sheet
};

// The wider of the zoomed frame and the label at 6 pixels a character; e.g. a 3-pixel dust frame
// needs only 6, but "ParticleDust.png" needs 96.
int CellWidth(const Cell& c) {
  return std::max<int>(c.fw * kZoom, static_cast<int>(c.label.size()) * 6);
}

}  // namespace

bool MakeContactSheet(const std::string& graphicsDir, const std::string& outPath) {
  // Sized before any cell takes a pointer into it, so those pointers stay valid.
  std::vector<PngImage> images(std::size(kSheets));
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < std::size(kSheets); ++i) {
    const Sheet& s = kSheets[i];
    if (!ReadPng(graphicsDir + "/" + s.file, images[i]) || images[i].width != s.width ||
        images[i].height != s.height) {
      std::fprintf(stderr, "contact sheet: %s is missing or not %dx%d\n", s.file, s.width, s.height);
      return false;
    }
    int frames = s.width / s.frameW;
    for (int f = 0; f < frames; ++f) {
      std::string label = s.file;
      // Only the first frame of a strip carries the file name, e.g. "ShipAnim.png #0" and then
      // "#1", "#2", "#3".
      if (frames > 1) label = (f == 0 ? label + " " : std::string()) + "#" + std::to_string(f);
      cells.push_back({label, &images[i], f * s.frameW, 0, s.frameW, s.frameH});
    }
  }
  // How the game uses the rock textures: a random comet outline (2 to 3 units across each way,
  // 8 to 16 points, 10 pixels a unit) filled white and multiplied by a texture frame, and a
  // splinter with the texture at half size. One of each per frame, drawn over space.
  const PngImage& rock = images[16];
  std::vector<PngImage> cutOuts;
  // Room for all 14 cut-outs (7 frames, one comet and one splinter each), so push_back never
  // reallocates and each cell's pointer to cutOuts.back() stays valid.
  cutOuts.reserve(14);
  // A fixed seed, so the sheet comes out the same on every run.
  Rng rng(2024);
  for (int frame = 0; frame < 7; ++frame) {
    for (int splinter = 0; splinter < 2; ++splinter) {
      PngImage cut;
      cut.width = cut.height = 128;
      cut.rgba.assign(128 * 128 * 4, 0);
      std::vector<std::pair<double, double>> outline;
      // A comet gets 8 to 16 points and a splinter 5 to 8.
      int n = splinter ? 5 + static_cast<int>(rng.Uniform() * 4) : 8 + static_cast<int>(rng.Uniform() * 9);
      double a = splinter ? rng.Uniform() * 0.5 + 1.0 : rng.Uniform() + 2.0;
      double b = splinter ? rng.Uniform() * 0.5 + 1.0 : rng.Uniform() + 2.0;
      double s = splinter ? rng.Uniform() * 0.5 + 0.5 : 1.0;
      // Points are spaced in whole degrees; e.g. n = 7 gives steps of 51, leaving a last gap of
      // 54.
      int step = 360 / n;
      for (int i = 0; i < n; ++i) {
        double r = splinter ? 0.9 + rng.Uniform() / 5 : 0.9 + rng.Uniform() / 2;
        double ang = step * i * 3.141592653589793 / 180;
        // y is negated because image rows grow downward.
        outline.push_back({a * std::cos(ang) * r * s * 10, -b * std::sin(ang) * r * s * 10});
      }
      for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
          // Each pixel is sampled at its centre, relative to the 64, 64 middle.
          double px = x + 0.5 - 64, py = y + 0.5 - 64;
          bool inside = false;
          // Even-odd test: each edge that straddles py and crosses to the right of px flips
          // `inside`; j trails i, so the last edge closes the outline.
          for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            auto [xi, yi] = outline[i];
            auto [xj, yj] = outline[j];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
          }
          if (!inside) continue;
          // The texture is centred on the outline; a splinter's at half size.
          double tx = 64 + px * (splinter ? 2 : 1), ty = 64 + py * (splinter ? 2 : 1);
          // Clamped because a splinter doubles its offsets: px up to 63.5 would reach column 191.
          int sx = std::clamp(static_cast<int>(tx), 0, 127), sy = std::clamp(static_cast<int>(ty), 0, 127);
          // Frame `frame` of the texture strip starts at column frame * 128.
          const std::uint8_t* t = &rock.rgba[(static_cast<std::size_t>(sy) * rock.width + frame * 128 + sx) * 4];
          std::uint8_t* d = &cut.rgba[(static_cast<std::size_t>(y) * 128 + x) * 4];
          // Splinters are drawn in grey (200, 200, 200).
          for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(splinter ? t[c] * 200 / 255 : t[c]);
          d[3] = 255;
        }
      }
      cutOuts.push_back(cut);
      std::string label = std::string(splinter ? "SPLINTER" : "COMET") + " FROM #" + std::to_string(frame);
      int size = splinter ? 40 : 96;
      // Crops the middle 96 (comet) or 40 (splinter) pixels of the 128-pixel cut-out.
      cells.push_back({label, &cutOuts.back(), 64 - size / 2, 64 - size / 2, size, size});
    }
  }
  // Flow the cells into rows.
  int x = kGap, y = kGap, rowHeight = 0;
  for (Cell& c : cells) {
    int w = CellWidth(c), h = kLabelHeight + c.fh * kZoom;
    // Wraps when the cell would pass the right margin, unless it is first in its row, so an
    // over-wide cell is still placed.
    if (x + w + kGap > kSheetWidth && x > kGap) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    c.x = x;
    c.y = y;
    x += w + kGap;
    rowHeight = std::max(rowHeight, h);
  }
  // The height follows from the last row placed.
  Canvas sheet{kSheetWidth, y + rowHeight + kGap, {}};
  sheet.rgb.assign(static_cast<std::size_t>(sheet.w) * sheet.h * 3, 0);
  for (int py = 0; py < sheet.h; ++py) {
    for (int px = 0; px < sheet.w; ++px) sheet.Set(px, py, 8, 10, 26);
  }
  for (const Cell& c : cells) {
    sheet.Text(c.label, c.x, c.y);
    int ox = c.x, oy = c.y + kLabelHeight;
    // Running from -1 to the zoomed size inclusive draws a one-pixel border just outside the
    // frame.
    for (int py = -1; py <= c.fh * kZoom; ++py) {
      for (int px = -1; px <= c.fw * kZoom; ++px) {
        bool border = py == -1 || px == -1 || py == c.fh * kZoom || px == c.fw * kZoom;
        if (border) {
          sheet.Set(ox + px, oy + py, 70, 74, 100);
          continue;
        }
        // Integer division by kZoom maps each sheet pixel to its source, so each source pixel
        // becomes a 2x2 block.
        const std::uint8_t* src = &c.image->rgba[(static_cast<std::size_t>(c.fy + py / kZoom) *
                                                      c.image->width + c.fx + px / kZoom) * 4];
        // Alpha blend over the background; e.g. red 255 at alpha 128 gives 8 + 247 * 0.502, about
        // 132.
        float a = src[3] / 255.0f;
        const std::uint8_t bg[3] = {8, 10, 26};
        sheet.Set(ox + px, oy + py, static_cast<int>(bg[0] + (src[0] - bg[0]) * a),
                  static_cast<int>(bg[1] + (src[1] - bg[1]) * a),
                  static_cast<int>(bg[2] + (src[2] - bg[2]) * a));
      }
    }
  }
  PngImage out;
  out.width = sheet.w;
  out.height = sheet.h;
  out.rgba.resize(static_cast<std::size_t>(sheet.w) * sheet.h * 4);
  // Each RGB triple is widened to RGBA with full alpha.
  for (std::size_t i = 0; i < static_cast<std::size_t>(sheet.w) * sheet.h; ++i) {
    out.rgba[i * 4] = sheet.rgb[i * 3];
    out.rgba[i * 4 + 1] = sheet.rgb[i * 3 + 1];
    out.rgba[i * 4 + 2] = sheet.rgb[i * 3 + 2];
    out.rgba[i * 4 + 3] = 255;
  }
  return WritePng(outPath, out);
}
