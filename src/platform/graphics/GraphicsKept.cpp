// Drawing kept as a picture from frame to frame (KeptDrawing): drawn once into a layer of the
// frame's size, then copied onto the frame through the rectangles where the layer has pixels.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/GLFunctions.h"
#include "platform/graphics/GLImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsState.h"

using namespace gl;
using namespace gfx;

namespace {

// The layer is compared and copied in bands of rows this tall: each band's runs of columns
// with pixels, gaps narrower than MERGE_GAP drawn over with the run (a rectangle costs a
// software driver more than a few empty pixels do).
constexpr int BAND = 8;
constexpr int MERGE_GAP = 16;

// Rows [top, bottom) of the frame (y down) as a framebuffer holds them: a buffer drawn turned
// over has the frame's top row first, any other its bottom row.
class Rows {
 public:
  void read(GLuint framebuffer, int top, int bottom, bool turned) {
    _top = top;
    _bottom = bottom;
    _turned = turned;
    _pixels.resize(static_cast<std::size_t>(bottom - top) * g.width * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, turned ? top : g.height - bottom, g.width, bottom - top, GL_RGBA,
                 GL_UNSIGNED_BYTE, _pixels.data());
  }
  const std::uint8_t* at(int x, int y) const {
    const int row = _turned ? y - _top : _bottom - 1 - y;
    return &_pixels[(static_cast<std::size_t>(row) * g.width + x) * 4];
  }

 private:
  std::vector<std::uint8_t> _pixels;
  int _top = 0, _bottom = 0;
  bool _turned = false;
};

bool SameColour(const std::uint8_t* a, const std::uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Whether the layer, copied where it has pixels onto the frame as it was before the drawing
// (before), gives the frame as it is with the drawing drawn on it; and the rectangles
// (x0, y0, x1, y1, y down) that cover the layer's pixels.
bool LayerGivesFrame(GLuint layerBuffer, bool turned, GLuint frameBuffer, const Rows& before,
                     std::vector<int>& boxes) {
  boxes.clear();
  Rows layer, after;
  std::vector<bool> column(static_cast<std::size_t>(g.width));
  for (int top = 0; top < g.height; top += BAND) {
    const int bottom = std::min(top + BAND, g.height);
    layer.read(layerBuffer, top, bottom, turned);
    after.read(frameBuffer, top, bottom, false);
    std::fill(column.begin(), column.end(), false);
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < g.width; ++x) {
        const std::uint8_t* kept = layer.at(x, y);
        const bool has = kept[3] >= 128;  // what MASKBLEND keeps
        if (!SameColour(has ? kept : before.at(x, y), after.at(x, y))) return false;
        if (has) column[static_cast<std::size_t>(x)] = true;
      }
    }
    for (int x = 0; x < g.width;) {
      if (!column[static_cast<std::size_t>(x)]) {
        ++x;
        continue;
      }
      const int start = x;
      int end = x + 1;  // one past the run's last column with pixels
      for (int next = end; next < g.width && next - end < MERGE_GAP; ++next) {
        if (column[static_cast<std::size_t>(next)]) end = next + 1;
      }
      boxes.insert(boxes.end(), {start, top, end, bottom});
      x = end;
    }
  }
  return true;
}

}  // namespace

SavedDrawingState::SavedDrawingState() {
  GetColor(_r, _g, _b);
  _alpha = GetAlpha();
  _lineWidth = GetLineWidth();
  _blend = GetBlend();
  _rotation = GetRotation();
  GetScale(_scaleX, _scaleY);
  GetOrigin(_originX, _originY);
}

SavedDrawingState::~SavedDrawingState() {
  SetColor(_r, _g, _b);
  SetAlpha(_alpha);
  SetLineWidth(_lineWidth);
  SetBlend(_blend);
  SetRotation(_rotation);
  SetScale(_scaleX, _scaleY);
  SetOrigin(_originX, _originY);
}

KeptDrawing::~KeptDrawing() { ReleaseImageTexture(_texture, _generation); }

// Draws the drawing on the frame, and into the layer when the layer gives the same frame: then
// it is kept, to be copied from the next frame on.
void KeptDrawing::keep(const std::function<void()>& draw) {
  _kept = false;
  // What is queued lies under the drawing: it goes to the frame first, and is read back as the
  // frame was before the drawing.
  Flush();
  const GLuint frameBuffer = g.direct ? 0 : g.frameBuffer;
  Rows before;
  before.read(frameBuffer, 0, g.height, false);
  draw();
  // What blends depends on what lies under it, frame by frame: drawn on the frame, now and
  // from now on.
  _everyTime = std::any_of(g.commands.begin(), g.commands.end(),
                           [](const DrawCommand& c) { return c.blend != MASKBLEND; });
  if (_everyTime) return;
  Flush();

  if (_generation != g.generation) _texture = 0;  // it went with the display it was made on
  if (!_texture) _texture = MakeArrayTexture(g.width, g.height, 1, 0, nullptr);
  _generation = g.generation;
  // Where an edge passes exactly through the middle of a pixel, the driver takes or leaves the
  // pixel by which way up it keeps the buffer it draws into, and it may keep a window's own
  // buffer upside down. The layer is drawn the way up that gives the frame's own pixels: for
  // a frame drawn straight into the window turned over first, then not; otherwise the other
  // way round.
  for (const bool turned : {_direct, !_direct}) {
    g.keeping = true;
    glBindFramebuffer(GL_FRAMEBUFFER, g.keptBuffer);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, _texture, 0, 0);
    glViewport(0, 0, g.width, g.height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (turned) SetWayUp(-1);
    draw();
    Flush();
    if (turned) SetWayUp(1);
    g.keeping = false;
    _turned = turned;
    _kept = LayerGivesFrame(g.keptBuffer, turned, frameBuffer, before, _boxes);
    if (_kept) break;
  }
  BindFrame();
  // Neither way gives the frame's own pixels: drawn on the frame every time, as it was now.
  if (!_kept) _everyTime = true;
}

void KeptDrawing::show(int version, const std::function<void()>& userDraw) {
  const auto draw = [&userDraw] {
    const SavedDrawingState state;
    userDraw();
  };
  if (!Drawing() || _everyTime) {
    draw();
    return;
  }
  if (_shownOn != g.generation || version != _version || g.originX != _originX ||
      g.originY != _originY || g.direct != _direct) {
    // Seen for the first time so: drawn on the frame, and kept if it comes again the same. The
    // first frames of a display are drawn off screen, then straight into the window.
    _shownOn = g.generation;
    _version = version;
    _originX = g.originX;
    _originY = g.originY;
    _direct = g.direct;
    _kept = false;
    draw();
    return;
  }
  if (!_kept) {
    keep(draw);
    return;
  }
  // The layer's texels lie on the frame's pixels one to one: copied as they are.
  const std::uint32_t colour = g.rgba;
  const int blend = g.blend;
  g.rgba = 0xffffffffu;
  g.blend = MASKBLEND;
  const auto w = static_cast<float>(g.width), h = static_cast<float>(g.height);
  for (std::size_t i = 0; i + 3 < _boxes.size(); i += 4) {
    const auto x0 = static_cast<float>(_boxes[i]), y0 = static_cast<float>(_boxes[i + 1]);
    const auto x1 = static_cast<float>(_boxes[i + 2]), y1 = static_cast<float>(_boxes[i + 3]);
    const Point c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // A layer not turned over has its rows going up from the frame's bottom.
    if (_turned) {
      QueueQuad(_texture, c, x0 / w, y0 / h, x1 / w, y1 / h, 0);
    } else {
      QueueQuad(_texture, c, x0 / w, 1 - y0 / h, x1 / w, 1 - y1 / h, 0);
    }
  }
  g.rgba = colour;
  g.blend = blend;
}
