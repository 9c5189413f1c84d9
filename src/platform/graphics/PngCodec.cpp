/*
 * Wraps libpng's simplified API. DecodePng reads the header from memory, rejects empty or
 * oversized images, then decodes into the caller's buffer as RGBA. It sets error from libpng's
 * message on failure and leaves width and height untouched. WritePngFile writes a caller's RGBA
 * rows straight to a file.
 */
#include "platform/graphics/PngCodec.h"

#include <png.h>

#include <cstring>

bool DecodePng(const unsigned char* data, std::size_t size, std::vector<std::uint8_t>& rgba,
               int& width, int& height, std::string& error) {
  png_image image;
  // The simplified API needs a zeroed png_image with its version set before any call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!data || size == 0) {
    error = "empty file";
    return false;
  }
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  // Setting the format before finish_read makes libpng convert any colour type to 8-bit RGBA. It
  // also makes PNG_IMAGE_SIZE count 4 bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  // A corrupt header could claim a size that is far beyond any image of the game.
  constexpr png_uint_32 kMaxSide = 16384;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
      image.height > kMaxSide) {
    error = "unreasonable image size";
    png_image_free(&image);
    return false;
  }
  // With the 16384 cap, the buffer is at most 16384 × 16384 × 4 bytes, which is 1 GiB.
  rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means the rows are packed, top row first.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

bool WritePngFile(const std::string& path, const std::uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr) != 0;
}
