/*
 * Raster holds premultiplied colour: Over and ToPng both treat r, g and b as already scaled by a.
 * Over composites a source over one pixel, and Place copies a picture in with clipping. ToPng
 * converts to straight-alpha bytes and fills in the colour of fully transparent pixels from nearby
 * drawn ones, so filtered sampling near edges picks up those colours rather than black.
 */
#include "Raster.h"

#include <cmath>

void Raster::Over(int x, int y, Rgba src) {
  // Over has no bounds check; x and y must be inside the raster.
  Rgba& dst = px_[y * width_ + x];
  float k = 1.0f - src.a;
  dst = {src.r + dst.r * k, src.g + dst.g * k, src.b + dst.b * k, src.a + dst.a * k};
}

void Raster::Place(const Raster& picture, int x, int y) {
  for (int py = 0; py < picture.height(); ++py) {
    for (int px = 0; px < picture.width(); ++px) {
      int tx = x + px, ty = y + py;
      // Pixels are replaced, not blended; any that fall outside the raster are dropped.
      if (tx >= 0 && ty >= 0 && tx < width_ && ty < height_) px_[ty * width_ + tx] = picture.At(px, py);
    }
  }
}

PngImage Raster::ToPng() const {
  PngImage out;
  out.width = width_;
  out.height = height_;
  out.rgba.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  std::vector<char> known(px_.size(), 0);
  std::vector<float> rgb(px_.size() * 3, 0.0f);
  // Clamps to [0, 1] and rounds to the nearest byte.
  auto toByte = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (std::size_t i = 0; i < px_.size(); ++i) {
    const Rgba& p = px_[i];
    std::uint8_t a = toByte(p.a);
    out.rgba[i * 4 + 3] = a;
    // Alpha is tested after rounding, so a below 0.5 / 255 counts as transparent and has no
    // colour.
    if (a > 0) {
      rgb[i * 3] = p.r / p.a;
      rgb[i * 3 + 1] = p.g / p.a;
      rgb[i * 3 + 2] = p.b / p.a;
      known[i] = 1;
    }
  }
  // Spread the colours of drawn pixels a few pixels into the transparent ones.
  for (int pass = 0; pass < 6; ++pass) {
    std::vector<char> next = known;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        std::size_t i = static_cast<std::size_t>(y) * width_ + x;
        if (known[i]) continue;
        float sum[3] = {0, 0, 0};
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            std::size_t j = static_cast<std::size_t>(ny) * width_ + nx;
            if (!known[j]) continue;
            for (int c = 0; c < 3; ++c) sum[c] += rgb[j * 3 + c];
            ++n;
          }
        }
        if (n > 0) {
          for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = sum[c] / n;
          next[i] = 1;
        }
      }
    }
    known.swap(next);
  }
  for (std::size_t i = 0; i < px_.size(); ++i) {
    for (int c = 0; c < 3; ++c) out.rgba[i * 4 + c] = toByte(rgb[i * 3 + c]);
  }
  return out;
}
