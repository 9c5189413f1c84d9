// Images: array textures with a frame per layer, loaded from PNG files, made empty, grabbed
// from the frame or painted with a cut-out, and drawn through the draw queue.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/EarClipping.h"
#include "platform/files/EmbeddedFiles.h"
#include "platform/graphics/GLFunctions.h"
#include "platform/graphics/GLImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsState.h"
#include "platform/graphics/PngCodec.h"

using namespace gl;
using namespace gfx;

namespace {

void SetTextureFilter(int flags) {
  bool filtered = flags & FILTEREDIMAGE;
  bool mipmapped = flags & MIPMAPPEDIMAGE;
  GLint minFilter = filtered ? (mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                             : (mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, filtered ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The smaller levels of a mipmapped texture from its pixels, each texel the mean of the 2 x 2
// texels above it (the last row or column of an odd size is used twice), uploaded level by
// level. Done here rather than by glGenerateMipmap: a software GL driver compiles code for
// that on first use, which cost start-up a quarter of a second.
void UploadMipmaps(int w, int h, int layers, const std::uint8_t* pixels) {
  std::vector<std::uint8_t> above(pixels, pixels + static_cast<std::size_t>(w) * h * layers * 4);
  std::vector<std::uint8_t> level;
  for (int n = 1; w > 1 || h > 1; ++n) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    level.resize(static_cast<std::size_t>(nw) * nh * layers * 4);
    std::uint8_t* out = level.data();
    for (int layer = 0; layer < layers; ++layer) {
      const std::uint8_t* in = &above[static_cast<std::size_t>(layer) * w * h * 4];
      for (int y = 0; y < nh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < nw; ++x, out += 4) {
          const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
          for (int c = 0; c < 4; ++c) {
            const int sum = in[(y0 * w + x0) * 4 + c] + in[(y0 * w + x1) * 4 + c] +
                            in[(y1 * w + x0) * 4 + c] + in[(y1 * w + x1) * 4 + c];
            out[c] = static_cast<std::uint8_t>((sum + 2) / 4);
          }
        }
      }
    }
    glTexImage3D(GL_TEXTURE_2D_ARRAY, n, GL_RGBA8, nw, nh, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 level.data());
    above.swap(level);
    w = nw;
    h = nh;
  }
}

// An array texture of layers frames; pixels may be null for contents to come.

// ---- images --------------------------------------------------------------------------------

// The texture of an image on the open display, uploading pending pixels; 0 when it has none.
GLuint ImageTexture(TGLImage* image) {
  if (image->texture && image->generation == g.generation) return image->texture;
  image->texture = 0;
  image->generation = g.generation;
  if (!image->pixels.empty()) {
    image->texture = MakeArrayTexture(image->width, image->height, image->frames, image->flags,
                                      image->pixels.data());
    image->pixels.clear();
    image->pixels.shrink_to_fit();
  }
  return image->texture;
}

std::shared_ptr<TGLImage> NewImage(int w, int h, int frames, int flags, bool midHandle) {
  auto image = std::make_shared<TGLImage>();
  image->width = w;
  image->height = h;
  image->frames = frames;
  image->flags = flags;
  if (midHandle) {
    image->handleX = w / 2.0f;
    image->handleY = h / 2.0f;
  }
  return image;
}

}  // namespace

namespace gfx {

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes,
                   const unsigned char*& data, std::size_t& size) {
  if (const EmbeddedFile* file = FindEmbeddedPath(path)) {
    data = file->data;
    size = file->size;
    return true;
  }
  if (path.compare(0, INCBIN_PREFIX.size(), INCBIN_PREFIX) == 0) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  data = bytes.data();
  size = bytes.size();
  return true;
}

GLuint MakeArrayTexture(int w, int h, int layers, int flags, const std::uint8_t* pixels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w, h, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels);
  SetTextureFilter(flags);
  if ((flags & MIPMAPPEDIMAGE) && pixels) UploadMipmaps(w, h, layers, pixels);
  return texture;
}

}  // namespace gfx

// ---- images --------------------------------------------------------------------------------

void AutoMidHandle(bool on) { g.autoMidHandle = on; }

void DrawImage(const TImage* image, float x, float y, int frame) {
  if (!Drawing() || !image || frame < 0 || frame >= image->frames) return;
  // A const image may still get its texture on first use. An image made elsewhere has none.
  auto* glImage = dynamic_cast<TGLImage*>(const_cast<TImage*>(image));
  GLuint texture = glImage ? ImageTexture(glImage) : 0;
  if (!texture) return;
  float ax = x + g.originX, ay = y + g.originY;
  const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
  float left = 0, top = 0, right = w, bottom = h;
  if (!glImage->filled.empty()) {
    const TGLImage::Part& part = glImage->filled[static_cast<std::size_t>(frame)];
    left = static_cast<float>(part.left);
    top = static_cast<float>(part.top);
    right = static_cast<float>(part.right);
    bottom = static_cast<float>(part.bottom);
    if (left >= right || top >= bottom) return;
  }
  float l = left - image->handleX, t = top - image->handleY;
  float r = right - image->handleX, b = bottom - image->handleY;
  const Point c[4] = {Transform(ax, ay, l, t), Transform(ax, ay, r, t), Transform(ax, ay, r, b),
                      Transform(ax, ay, l, b)};
  QueueQuad(texture, c, left / w, top / h, right / w, bottom / h, static_cast<float>(frame));
}

TImagePtr DecodeAnimImage(const std::string& path, int cellW, int cellH, int first, int count,
                          int flags, bool midHandle) {
  std::vector<unsigned char> bytes;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  if (!ReadWholeFile(path, bytes, data, size)) {
    std::fprintf(stderr, "LoadImage: cannot read '%s'\n", path.c_str());
    return nullptr;
  }
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  if (!DecodePng(data, size, rgba, w, h, error)) {
    std::fprintf(stderr, "LoadImage: '%s' is not a PNG that decodes: %s\n", path.c_str(),
                 error.c_str());
    return nullptr;
  }
  if (cellW <= 0) cellW = w;
  if (cellH <= 0) cellH = h;
  int columns = w / cellW, rows = h / cellH;
  if (first < 0 || count <= 0 || columns == 0 || first + count > columns * rows) {
    std::fprintf(stderr, "LoadImage: '%s' (%dx%d) has no frames %d..%d of %dx%d\n", path.c_str(),
                 w, h, first, first + count - 1, cellW, cellH);
    return nullptr;
  }
  auto image = NewImage(cellW, cellH, count, flags, midHandle);
  // Frames run left to right, then on to the next row of cells.
  image->pixels.resize(static_cast<std::size_t>(count) * cellW * cellH * 4);
  std::uint8_t* out = image->pixels.data();
  for (int f = first; f < first + count; ++f) {
    int cx = (f % columns) * cellW, cy = (f / columns) * cellH;
    for (int row = 0; row < cellH; ++row, out += cellW * 4) {
      std::memcpy(out, &rgba[(static_cast<std::size_t>(cy + row) * w + cx) * 4], cellW * 4);
    }
  }
  return image;
}

TImagePtr LoadAnimImage(const std::string& path, int cellW, int cellH, int first, int count,
                        int flags) {
  TImagePtr image = DecodeAnimImage(path, cellW, cellH, first, count, flags, g.autoMidHandle);
  UploadImage(image.get());
  return image;
}

void UploadImage(TImage* image) {
  auto* glImage = dynamic_cast<TGLImage*>(image);
  if (glImage && Drawing()) ImageTexture(glImage);
}

TImagePtr LoadImage(const std::string& path, int flags) {
  return LoadAnimImage(path, 0, 0, 0, 1, flags);
}

TImagePtr CreateImage(int w, int h, int frames, int flags) {
  if (w <= 0 || h <= 0 || frames <= 0) {
    std::fprintf(stderr, "CreateImage: no image of %d frames of %dx%d\n", frames, w, h);
    return nullptr;
  }
  auto image = NewImage(w, h, frames, flags, g.autoMidHandle);
  if (Drawing()) {
    image->texture = MakeArrayTexture(w, h, frames, flags, nullptr);
    image->generation = g.generation;
    // Cleared a frame at a time: OpenGL ES attaches one layer of an array texture, not all.
    glBindFramebuffer(GL_FRAMEBUFFER, g.grabBuffer);
    glClearColor(0, 0, 0, 0);
    for (int frame = 0; frame < frames; ++frame) {
      glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image->texture, 0, frame);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    if (flags & MIPMAPPEDIMAGE) glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    BindFrame();
  } else if (!g.open) {
    // Transparent until grabbed into, once a display is open.
    image->pixels.assign(static_cast<std::size_t>(frames) * w * h * 4, 0);
  }
  return image;
}

namespace {

// Points drawing at one frame of an image (a layer of its texture), the whole frame in view.
void DrawIntoImageFrame(const TImage& image, GLuint texture, int frame) {
  glBindFramebuffer(GL_FRAMEBUFFER, g.grabBuffer);
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0, frame);
  glViewport(0, 0, image.width, image.height);
}

// Back to the frame after drawing into an image, its mipmaps made anew where it has them.
void DoneDrawingIntoImage(const TGLImage& image, GLuint texture) {
  if (image.flags & MIPMAPPEDIMAGE) {
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  }
  BindFrame();
}

}  // namespace

void GrabImage(TImage* image, int x, int y, int frame) {
  if (!Drawing() || !image || frame < 0 || frame >= image->frames) return;
  auto* glImage = dynamic_cast<TGLImage*>(image);
  GLuint texture = glImage ? ImageTexture(glImage) : 0;
  if (!texture) return;
  Flush();
  if (g.direct) {
    // The frame is in the window's back buffer: copied into the frame's texture, it is read as
    // one drawn there would be.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.frameTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, g.width, g.height);
  }
  if (!glImage->filled.empty()) {
    glImage->filled[static_cast<std::size_t>(frame)] = {0, 0, image->width, image->height};
  }
  DrawIntoImageFrame(*image, texture, frame);
  glDisable(GL_BLEND);
  glUseProgram(g.grabProgram);
  glUniform2i(g.uGrabFrom, x, y);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.frameTexture);
  glBindVertexArray(g.emptyVertexArray);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  g.current.drawCalls += 1;
  g.current.vertices += 4;
  DoneDrawingIntoImage(*glImage, texture);
}

void FillPolyIntoImage(TImage* target, int frame, const float* xy, int pointCount,
                       const TImage* fill, int fillFrame, float fillScale) {
  if (!Drawing() || !target || frame < 0 || frame >= target->frames || !xy || pointCount < 3 ||
      !fill || fillFrame < 0 || fillFrame >= fill->frames || fillScale == 0) {
    return;
  }
  auto* glTarget = dynamic_cast<TGLImage*>(target);
  auto* glFill = dynamic_cast<TGLImage*>(const_cast<TImage*>(fill));
  const GLuint texture = glTarget ? ImageTexture(glTarget) : 0;
  const GLuint fillTexture = glFill ? ImageTexture(glFill) : 0;
  if (!texture || !fillTexture) return;
  // Queued draws of the frame being painted over show what it held before.
  FlushIfQueued(texture);

  g.polyTriangles.clear();
  EarClip(xy, pointCount, g.polyTriangles, g.polyWork);
  const float w = static_cast<float>(target->width), h = static_cast<float>(target->height);
  const float fw = static_cast<float>(fill->width), fh = static_cast<float>(fill->height);
  g.cutOutVertices.clear();
  // The part of the frame the polygon covers, a texel wider all round for the rounding of its
  // edges.
  float x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int i = 0; i < pointCount; ++i) {
    x0 = std::min(x0, w / 2 + xy[2 * i]);
    x1 = std::max(x1, w / 2 + xy[2 * i]);
    y0 = std::min(y0, h / 2 + xy[2 * i + 1]);
    y1 = std::max(y1, h / 2 + xy[2 * i + 1]);
  }
  if (glTarget->filled.empty()) {
    glTarget->filled.assign(static_cast<std::size_t>(target->frames),
                            {0, 0, target->width, target->height});
  }
  glTarget->filled[static_cast<std::size_t>(frame)] =
      g.polyTriangles.empty()
          ? TGLImage::Part{0, 0, 0, 0}
          : TGLImage::Part{std::max(0, static_cast<int>(std::floor(x0)) - 1),
                           std::max(0, static_cast<int>(std::floor(y0)) - 1),
                           std::min(target->width, static_cast<int>(std::ceil(x1)) + 1),
                           std::min(target->height, static_cast<int>(std::ceil(y1)) + 1)};
  for (int index : g.polyTriangles) {
    const float px = xy[2 * index], py = xy[2 * index + 1];
    // The draw shader turns y over for the frame; an image's top row is its first, so the
    // position goes in turned over already.
    g.cutOutVertices.push_back({w / 2 + px, h / 2 - py, (px / fillScale + fill->handleX) / fw,
                                (py / fillScale + fill->handleY) / fh,
                                static_cast<float>(fillFrame), 0xFFFFFFFFu});
  }

  DrawIntoImageFrame(*target, texture, frame);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!g.cutOutVertices.empty()) {
    const DrawProgram& cutOut = ProgramFor(fillTexture, CUT_OUT_BLEND);
    glUseProgram(cutOut.program);
    glUniform2f(cutOut.uFrameSize, w, h);
    SetBlendState(CUT_OUT_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, fillTexture);
    // The frame's queue uploads afresh at every flush, so the shared buffer is free here.
    UploadVertices(g.cutOutVertices.data(), g.cutOutVertices.size());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.cutOutVertices.size()));
    glUniform2f(cutOut.uFrameSize, static_cast<float>(g.width), static_cast<float>(g.height));
    g.current.drawCalls += 1;
    g.current.vertices += static_cast<int>(g.cutOutVertices.size());
  }
  DoneDrawingIntoImage(*glTarget, texture);
}

// ---- the image side ------------------------------------------------------------------------

unsigned GraphicsGeneration() { return g.generation; }

void ReleaseImageTexture(unsigned texture, unsigned generation) {
  if (!texture || !g.open || generation != g.generation) return;
  FlushIfQueued(texture);
  glDeleteTextures(1, &texture);
}
