// The present: the frame, drawn off screen, goes onto the window, letterboxed where the window
// is not its size, and the loop is paced; and the frame read back.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>

#include "platform/loop/Clock.h"
#include "platform/input/Events.h"
#include "platform/graphics/GLFunctions.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsState.h"
#include "platform/graphics/NativeWindow.h"
#include "platform/graphics/PngCodec.h"

using namespace gl;
using namespace gfx;

namespace {

// A window of the frame's own size takes the next frame straight into its back buffer: under a
// software driver the present's pass over every pixel of the frame was a millisecond of
// processor time a frame. A window of another size (letterboxed full screen, a window the
// player resized) gets the frame scaled by the present.
//
// The browser clears its canvas each time it shows it: there the frame is always drawn off
// screen, where it stays for whatever reads it back (a paused wave's still).
void DrawNextFrameDirect(int windowWidth, int windowHeight) {
#ifdef __EMSCRIPTEN__
  (void)windowWidth;
  (void)windowHeight;
  g.direct = false;
#else
  g.direct = windowWidth == g.width && windowHeight == g.height;
#endif
  BindFrame();
}

void Present() {
  int dw = 0, dh = 0;
  // Asked every frame (a short round trip to the X server): a window manager may carry out
  // full screen at any time, and SDL's own record of the size does not change when it does.
  NativeDrawableSize(g.window, dw, dh);
  if (g.direct) {
    g.current.presentPasses = 0;
    if (dw == g.width && dh == g.height) {
      // Drawn where it is shown. A window's swap waits until the frame is drawn; the swap of an
      // off-screen surface does nothing, and a software driver would then let frames pile up
      // undrawn, each holding its memory, dozens of them: there the frame is waited for here.
      if (g.swapWaitsForNothing) glFinish();
    } else {
      // The window changed its size while the frame was drawn into it: shown, it would be the
      // frame unscaled, and left alone the window would keep showing the last one so. The
      // window is black for this one frame; the next is drawn off screen and scaled.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, dw, dh);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    SDL_GL_SwapWindow(g.window);
    DrawNextFrameDirect(dw, dh);
    return;
  }
  float scale = std::min(static_cast<float>(dw) / g.width, static_cast<float>(dh) / g.height);
  int vw = static_cast<int>(std::lround(g.width * scale));
  int vh = static_cast<int>(std::lround(g.height * scale));
  int vx = (dw - vw) / 2, vy = (dh - vh) / 2;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (vw != dw || vh != dh) {
    // The bars around a letterboxed frame.
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The frame goes onto the window as one quad of a program of the game's own rather than as
  // a framebuffer blit: a software driver builds and compiles a pipeline of its own for a
  // blit, which cost the first frame a fifth of a second. A plain texture and a plain lookup
  // make the quad the driver's fastest kind of draw.
  glViewport(vx, vy, vw, vh);
  glUseProgram(g.presentProgram);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.frameTexture);
  const GLint filter = vw == g.width && vh == g.height ? GL_NEAREST : GL_LINEAR;
  if (filter != g.presentFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    g.presentFilter = filter;
  }
  glBindVertexArray(g.presentArray);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  g.current.presentPasses = 1;
  SDL_GL_SwapWindow(g.window);
  DrawNextFrameDirect(dw, dh);
}

// Holds the loop to hz frames a second (FrameSchedule: a frame that overran is made up by a
// shorter wait, and after a long stall the schedule starts anew), or to the length the coming
// frame was given.
void Pace() {
#ifdef __EMSCRIPTEN__
  // The browser calls each frame at its own time (see RunFrames): the page never waits here.
  return;
#endif
  const SteadyClock::duration given = std::exchange(g.nextPeriod, SteadyClock::duration{});
  if (g.hz == 0 && given == SteadyClock::duration{}) return;
  const SteadyClock::time_point now = SteadyClock::now();
  if (given != SteadyClock::duration{}) {
    // A length of its own: the swap may wait for the display as well, and the schedule makes
    // that up on the frames after it.
    const SteadyClock::time_point due = g.schedule.next(now, given);
    if (due > now) std::this_thread::sleep_until(due);
    return;
  }
  const auto period = g.schedule.period();
  if (g.vsyncPaces) {
    // Some drivers accept a swap interval and then do not wait: notice it and pace ourselves.
    g.quickSwaps = now - g.lastFlip < period / 2 ? g.quickSwaps + 1 : 0;
    if (g.quickSwaps >= 3) g.vsyncPaces = false;
    g.lastFlip = now;
    if (g.vsyncPaces) return;
  }
  const SteadyClock::time_point due = g.schedule.next(now);
  if (due > now) std::this_thread::sleep_until(due);
}

std::function<void()>& FrameOverlay() {
  static std::function<void()> overlay;
  return overlay;
}

}  // namespace

void SetFrameOverlay(std::function<void()> overlay) { FrameOverlay() = std::move(overlay); }

void PaceNextFrame(double ms) {
  // A frame recorded with no time passing still has a length of its own, the shortest.
  g.nextPeriod = std::max(std::chrono::duration_cast<SteadyClock::duration>(
                              std::chrono::duration<double, std::milli>(ms)),
                          SteadyClock::duration(std::chrono::microseconds(1)));
}

namespace {

// The latest picture, finished: where each thing that moves stood in the picture before.
void FinishPicture() {
  std::swap(g.previous, g.latest);
  std::swap(g.latest, g.building);
  g.building.clear();
  Picture& latest = g.latest;
  const Picture& previous = g.previous;
  latest.any = true;
  latest.joined = !g.cut && previous.any;
  g.cut = false;
  if (!latest.joined) return;
  // The pictures hold a few hundred things each; the one before is searched by key in order.
  static std::vector<std::pair<std::uint64_t, std::size_t>> before;
  before.clear();
  for (std::size_t i = 0; i < previous.motions.size(); ++i) {
    before.emplace_back(previous.motions[i].key, i);
  }
  std::stable_sort(before.begin(), before.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (Motion& m : latest.motions) {
    m.moves = false;
    const auto found = std::lower_bound(
        before.begin(), before.end(), m.key,
        [](const std::pair<std::uint64_t, std::size_t>& a, std::uint64_t key) {
          return a.first < key;
        });
    if (found == before.end() || found->first != m.key) continue;
    const Motion& from = previous.motions[found->second];
    m.dx = from.x - m.x;
    m.dy = from.y - m.y;
    m.dAngle = std::remainder(from.angle - m.angle, 360.0f);
    m.moves = std::hypot(m.dx, m.dy) <= MOTION_JUMP && std::abs(m.dAngle) <= MOTION_JUMP_ANGLE;
  }
}

}  // namespace

void DrawPicture(double alpha) {
  if (!Drawing()) return;
  const Picture& latest = g.latest;
  g.vertices.resize(std::max(g.vertices.size(), latest.vertices.size()));
  g.indices.resize(std::max(g.indices.size(), latest.indices.size()));
  std::copy(latest.vertices.begin(), latest.vertices.end(), g.vertices.begin());
  std::copy(latest.indices.begin(), latest.indices.end(), g.indices.begin());
  g.used = latest.vertices.size();
  g.indicesUsed = latest.indices.size();
  g.commands = latest.commands;
  const float back = 1 - static_cast<float>(std::clamp(alpha, 0.0, 1.0));
  if (latest.joined && back > 0) {
    for (const Motion& m : latest.motions) {
      if (!m.moves) continue;
      const float ox = m.dx * back, oy = m.dy * back;
      // Turned about its place, as SetRotation turns (clockwise with y down), then moved.
      const double turn = static_cast<double>(m.dAngle * back) * 3.14159265358979323846 / 180;
      const auto c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
      for (std::size_t i = m.first; i < m.last; ++i) {
        Vertex& v = g.vertices[i];
        const float rx = v.x - m.x, ry = v.y - m.y;
        v.x = m.x + rx * c - ry * s + ox;
        v.y = m.y + rx * s + ry * c + oy;
      }
    }
  }
  BindFrame();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  g.clearPending = false;
  g.presenting = true;
  Flush();
  g.presenting = false;
}

bool ShownPlace(std::uint64_t key, double alpha, float& x, float& y) {
  const float back = 1 - static_cast<float>(std::clamp(alpha, 0.0, 1.0));
  for (const Motion& m : g.latest.motions) {
    if (m.key != key) continue;
    const bool moves = g.latest.joined && m.moves;
    x = m.x + (moves ? m.dx * back : 0);
    y = m.y + (moves ? m.dy * back : 0);
    return true;
  }
  return false;
}

void PresentPicture(double alpha) {
  if (!Drawing()) return;
  DrawPicture(alpha);
  Present();
  g.last = g.current;
  g.current = GraphicsStats{};
}

void FlipScreen(int sync) {
  if (Drawing() && g.picturing) {
    // The step's frame becomes the latest picture; the loop shows it at the display's refresh
    // and pumps the events before each step.
    if (FrameOverlay()) FrameOverlay()();
    KeepQueued();
    g.used = 0;
    g.indicesUsed = 0;
    g.commands.clear();
    FinishPicture();
    if (g.frameToFit) FitFrameIntoDesktop();
    return;
  }
  if (Drawing()) {
    if (FrameOverlay()) FrameOverlay()();
    Flush();
    if (g.presentFrame) Present();
  }
  g.last = g.current;
  g.current = GraphicsStats{};
  PumpEvents();
  if (g.frameToFit) FitFrameIntoDesktop();
  if (g.open && sync != 0 && !Clock().isVirtual()) Pace();
}

// ---- reading the frame back ----------------------------------------------------------------

std::vector<std::uint8_t> ReadPixels(int x, int y, int w, int h) {
  if (!Drawing() || w <= 0 || h <= 0) return {};
  Flush();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0);
  // Only the part inside the frame is read; the rest stays black.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, g.width), y1 = std::min(y + h, g.height);
  if (x0 < x1 && y0 < y1) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(x1 - x0) * (y1 - y0) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.direct ? 0 : g.frameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, g.height - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int row = y0; row < y1; ++row) {
      // GL's first row is the bottom one.
      const std::uint8_t* from = &rows[static_cast<std::size_t>(y1 - 1 - row) * rowBytes];
      std::memcpy(&pixels[(static_cast<std::size_t>(row - y) * w + (x0 - x)) * 4], from, rowBytes);
    }
  }
  // The frame is opaque; its alpha channel only records how it was drawn.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

bool SaveScreenshot(const std::string& path) {
  std::vector<std::uint8_t> pixels = ReadPixels(0, 0, g.width, g.height);
  if (pixels.empty()) return false;
  return WritePngFile(path, pixels.data(), g.width, g.height);
}
