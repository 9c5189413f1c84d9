#include "support/ScreenShot.h"

// Xlib's macros (KeyPress, None, Status...) stay in this file, away from the game's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstddef>
#include <vector>

namespace {

// A request the server refuses (a screen that changed size under the read) fails the picture,
// which the caller takes again; Xlib's default handler would end the test program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool SaveScreen(const std::string& display, const std::string& path) {
  // Read straight from the X server and written with fast compression: the tests take a
  // picture several times a second while they wait for a screen, and an image tool started
  // for each costs a tenth of a second of processor time and more of the wall clock.
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XSetErrorHandler(IgnoreError);
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  XImage* shot = nullptr;
  if (XGetWindowAttributes(x, root, &attributes) != 0) {
    shot = XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                     static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  }
  bool saved = false;
  // The test servers keep 24 bits a pixel in 32-bit words, least significant byte first.
  if (shot != nullptr && shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst) {
    const auto shiftOf = [](unsigned long mask) {
      int shift = 0;
      while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
      }
      return shift;
    };
    const int redShift = shiftOf(shot->red_mask);
    const int greenShift = shiftOf(shot->green_mask);
    const int blueShift = shiftOf(shot->blue_mask);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(shot->width) * shot->height * 4);
    unsigned char* out = rgba.data();
    for (int y = 0; y < shot->height; ++y) {
      const auto* row = reinterpret_cast<const unsigned char*>(shot->data) +
                        static_cast<std::ptrdiff_t>(y) * shot->bytes_per_line;
      for (int px = 0; px < shot->width; ++px) {
        const unsigned long pixel = static_cast<unsigned long>(row[px * 4]) |
                                    static_cast<unsigned long>(row[px * 4 + 1]) << 8 |
                                    static_cast<unsigned long>(row[px * 4 + 2]) << 16;
        *out++ = static_cast<unsigned char>(pixel >> redShift);
        *out++ = static_cast<unsigned char>(pixel >> greenShift);
        *out++ = static_cast<unsigned char>(pixel >> blueShift);
        *out++ = 255;
      }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(shot->width);
    image.height = static_cast<png_uint_32>(shot->height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    saved = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
  }
  if (shot != nullptr) XDestroyImage(shot);
  XCloseDisplay(x);
  return saved;
}
