// An image of the GL drawing layer: its frames are the layers of one array texture, so that
// filtering and mipmaps never bleed from one frame into the next. Private to src/platform/graphics.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/Image.h"

class TGLImage : public TImage {
 public:
  ~TGLImage() override;
  int flags = 0;
  unsigned texture = 0;     ///< GL name of the array texture, 0 while there is none
  unsigned generation = 0;  ///< the display the texture belongs to (see GraphicsGeneration)
  /// Decoded frames (frames x height x width RGBA, top row first) waiting for a display;
  /// emptied once they are on the GPU.
  std::vector<std::uint8_t> pixels;
  /// A part of a frame in texels, right and bottom edges excluded.
  struct Part {
    int left, top, right, bottom;
  };
  /// Per frame, the part outside which it is wholly transparent, where that is known (a frame
  /// painted by FillPolyIntoImage); empty when no frame's is. A draw then covers only that
  /// part: a rock is a fraction of its frame, and the rest need not be shaded only to be
  /// thrown away.
  std::vector<Part> filled;
};

/// Counts the displays opened so far; textures of an earlier one are gone.
unsigned GraphicsGeneration();
/// Frees an image's texture if it belongs to the open display, first drawing whatever
/// queued draws still use it.
void ReleaseImageTexture(unsigned texture, unsigned generation);
