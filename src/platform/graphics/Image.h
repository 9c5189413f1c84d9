// An image: one texture holding one or more frames of equal size, with its drawing handle.
#pragma once

#include <memory>

class TImage {
 public:
  virtual ~TImage() = default;
  int width = 0;       ///< width of one frame in pixels
  int height = 0;      ///< height of one frame in pixels
  int frames = 0;      ///< number of frames
  float handleX = 0;   ///< the point drawn at the given position, from the frame's top-left
  float handleY = 0;
};

using TImagePtr = std::shared_ptr<TImage>;

inline int ImageWidth(const TImage* image) { return image ? image->width : 0; }
inline int ImageHeight(const TImage* image) { return image ? image->height : 0; }
