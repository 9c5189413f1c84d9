// PNG decoding and encoding through libpng, for images and screenshots.
// Private to src/platform/graphics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Decodes a PNG of any colour type into 8-bit RGBA rows, top row first. False with a reason
/// in error when the bytes are not a PNG that decodes.
bool DecodePng(const unsigned char* data, std::size_t size, std::vector<std::uint8_t>& rgba,
               int& width, int& height, std::string& error);
/// Writes 8-bit RGBA rows, top row first, as a PNG file. False when it cannot be written.
bool WritePngFile(const std::string& path, const std::uint8_t* rgba, int width, int height);
