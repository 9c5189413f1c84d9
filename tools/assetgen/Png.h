// Writing and reading 8-bit RGBA PNG files. The writer stores nothing but the pixels (no time
// stamp, no gamma or text chunks), so the same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  ///< width * height * 4 bytes, rows top to bottom
};

/// Encodes an image as a PNG of colour type 6 (RGBA), bit depth 8, not interlaced.
std::vector<std::uint8_t> EncodePng(const PngImage& image);
/// Writes the encoded image to path; false when the file cannot be written.
bool WritePng(const std::string& path, const PngImage& image);
/// Reads a non-interlaced 8-bit RGBA PNG; false for anything else.
bool ReadPng(const std::string& path, PngImage& image);
