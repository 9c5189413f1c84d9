// Drawing kept as a picture from frame to frame (KeptDrawing): drawn once into a layer of the
// frame's size, then copied onto the frame through the rectangles where the layer has pixels.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/GLFunctions.h"
#include "platform/GLImage.h"
#include "platform/Graphics.h"
#include "platform/GraphicsState.h"

using namespace gl;
using namespace gfx;

namespace {

// The layer is copied in bands of rows this tall: each band's runs of columns with pixels,
// gaps narrower than MERGE_GAP drawn over with the run (a rectangle costs a software driver
// more than a few empty pixels do).
constexpr int BAND = 8;
constexpr int MERGE_GAP = 16;

// The rectangles (x0, y0, x1, y1, y down) that cover every pixel of the layer MASKBLEND keeps.
// rgba holds the layer as GL reads it: its first row is the frame's top one when the layer was
// drawn turned over, its bottom one otherwise.
void FindBoxes(const std::vector<std::uint8_t>& rgba, int w, int h, bool turned,
               std::vector<int>& boxes) {
  boxes.clear();
  std::vector<bool> column(static_cast<std::size_t>(w));
  for (int top = 0; top < h; top += BAND) {
    const int bottom = std::min(top + BAND, h);
    std::fill(column.begin(), column.end(), false);
    for (int y = top; y < bottom; ++y) {
      const std::uint8_t* row = &rgba[static_cast<std::size_t>(turned ? y : h - 1 - y) * w * 4];
      for (int x = 0; x < w; ++x) {
        if (row[4 * x + 3] >= 128) column[static_cast<std::size_t>(x)] = true;
      }
    }
    for (int x = 0; x < w;) {
      if (!column[static_cast<std::size_t>(x)]) {
        ++x;
        continue;
      }
      const int start = x;
      int end = x + 1;  // one past the run's last column with pixels
      for (int next = end; next < w && next - end < MERGE_GAP; ++next) {
        if (column[static_cast<std::size_t>(next)]) end = next + 1;
      }
      boxes.insert(boxes.end(), {start, top, end, bottom});
      x = end;
    }
  }
}

// The drawing state the game sets, put back as it was when this goes.
class StateKept {
 public:
  StateKept() {
    GetColor(_r, _g, _b);
    _alpha = GetAlpha();
    _lineWidth = GetLineWidth();
    _blend = GetBlend();
    _rotation = GetRotation();
    GetScale(_scaleX, _scaleY);
    GetOrigin(_originX, _originY);
  }
  ~StateKept() {
    SetColor(_r, _g, _b);
    SetAlpha(_alpha);
    SetLineWidth(_lineWidth);
    SetBlend(_blend);
    SetRotation(_rotation);
    SetScale(_scaleX, _scaleY);
    SetOrigin(_originX, _originY);
  }
  StateKept(const StateKept&) = delete;
  StateKept& operator=(const StateKept&) = delete;

 private:
  int _r = 0, _g = 0, _b = 0, _blend = MASKBLEND;
  float _alpha = 1, _lineWidth = 1, _rotation = 0, _scaleX = 1, _scaleY = 1;
  float _originX = 0, _originY = 0;
};

}  // namespace

KeptDrawing::~KeptDrawing() { ReleaseImageTexture(_texture, _generation); }

void KeptDrawing::show(int version, const std::function<void()>& userDraw) {
  const auto draw = [&userDraw] {
    const StateKept state;
    userDraw();
  };
  if (!Drawing() || _blends) {
    draw();
    return;
  }
  if (!_kept || _generation != g.generation || version != _version || g.originX != _originX ||
      g.originY != _originY || g.direct != _turned) {
    // What is queued lies under the drawing: it goes to the frame first.
    Flush();
    if (_generation != g.generation) _texture = 0;  // it went with the display it was made on
    if (!_texture) _texture = MakeArrayTexture(g.width, g.height, 1, 0, nullptr);
    _generation = g.generation;
    g.keeping = true;
    glBindFramebuffer(GL_FRAMEBUFFER, g.keptBuffer);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, _texture, 0, 0);
    glViewport(0, 0, g.width, g.height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    _originX = g.originX;
    _originY = g.originY;
    // A window's own buffer is kept upside down by the driver, which turns the picture over as
    // it draws into it; where an edge passes exactly through the middle of a pixel the pixel is
    // then taken or left as the other way up would not. A layer for a frame drawn straight into
    // the window is drawn turned over too, and so gets the same pixels.
    _turned = g.direct;
    if (_turned) SetWayUp(-1);
    draw();
    _blends = std::any_of(g.commands.begin(), g.commands.end(),
                          [](const DrawCommand& c) { return c.blend != MASKBLEND; });
    if (_blends) {
      // What blends depends on what lies under it, frame by frame: drawn on the frame, now and
      // from now on.
      if (_turned) SetWayUp(1);
      g.used = g.indicesUsed = 0;
      g.commands.clear();
      g.keeping = false;
      BindFrame();
      draw();
      return;
    }
    Flush();
    if (_turned) SetWayUp(1);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(g.width) * g.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    g.keeping = false;
    BindFrame();
    FindBoxes(rgba, g.width, g.height, _turned, _boxes);
    _kept = true;
    _version = version;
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
