// An image of the GL drawing layer: its frames are the layers of one array texture, so that
// filtering and mipmaps never bleed from one frame into the next. Private to src/platform.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Image.h"

class TGLImage : public TImage {
 public:
  ~TGLImage() override;
  int flags = 0;
  unsigned texture = 0;     ///< GL name of the array texture, 0 while there is none
  unsigned generation = 0;  ///< the display the texture belongs to (see GraphicsGeneration)
  /// Decoded frames (frames x height x width RGBA, top row first) waiting for a display;
  /// emptied once they are on the GPU.
  std::vector<std::uint8_t> pixels;
};

/// Counts the displays opened so far; textures of an earlier one are gone.
unsigned GraphicsGeneration();
/// Frees an image's texture if it belongs to the open display, first drawing whatever
/// queued draws still use it.
void ReleaseImageTexture(unsigned texture, unsigned generation);
