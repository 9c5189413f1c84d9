// The draw queue: every draw call of the game appends vertices to one array and a command to a
// list; commands that share texture and blend mode merge, and the whole list goes to GL in one
// upload when the frame is shown, grabbed or read back. Untextured shapes sample a white
// texture, so that one shader serves shapes, images and text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/EarClipping.h"
#include "platform/graphics/GLFunctions.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsState.h"

using namespace gl;
using namespace gfx;

namespace gfx {

// ---- the batch -----------------------------------------------------------------------------

namespace {

// Room for vertexCount vertices and indexCount indices of a command of the texture and the
// current blend mode; indices gets where the indices go.
Vertex* Reserve(int vertexCount, int indexCount, GLuint texture, std::uint32_t*& indices) {
  if (g.used + vertexCount > g.vertices.size()) {
    g.vertices.resize(std::max(g.vertices.size() * 2, g.used + vertexCount));
  }
  if (g.indicesUsed + indexCount > g.indices.size()) {
    g.indices.resize(std::max(g.indices.size() * 2, g.indicesUsed + indexCount));
  }
  if (g.commands.empty() || g.commands.back().texture != texture ||
      g.commands.back().blend != g.blend) {
    g.commands.push_back({texture, g.blend, static_cast<int>(g.indicesUsed), 0,
                          static_cast<int>(g.used), 0});
  }
  g.commands.back().count += indexCount;
  g.commands.back().vertexCount += vertexCount;
  Vertex* v = &g.vertices[g.used];
  indices = &g.indices[g.indicesUsed];
  g.used += vertexCount;
  g.indicesUsed += indexCount;
  return v;
}

}  // namespace

// count vertices, every three a triangle.
Vertex* Queue(int count, GLuint texture) {
  std::uint32_t* indices = nullptr;
  const auto first = static_cast<std::uint32_t>(g.used);
  Vertex* v = Reserve(count, count, texture, indices);
  for (int i = 0; i < count; ++i) indices[i] = first + static_cast<std::uint32_t>(i);
  return v;
}

inline void Put(Vertex*& v, Point p, float u, float t, float layer) {
  *v++ = {p.x, p.y, u, t, layer, g.rgba};
}

// A textured quad from four corners in drawing order: top-left, top-right, bottom-right,
// bottom-left.
void QueueQuad(GLuint texture, const Point (&c)[4], float u0, float v0, float u1, float v1,
               float layer) {
  std::uint32_t* indices = nullptr;
  const auto first = static_cast<std::uint32_t>(g.used);
  Vertex* v = Reserve(4, 6, texture, indices);
  Put(v, c[0], u0, v0, layer);
  Put(v, c[1], u1, v0, layer);
  Put(v, c[2], u1, v1, layer);
  Put(v, c[3], u0, v1, layer);
  // The same two triangles, and the same diagonal, as six vertices of their own would make.
  const std::uint32_t corners[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) indices[i] = first + corners[i];
}

void SetBlendState(int blend) {
  switch (blend) {
    case LIGHTBLEND:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case SHADEBLEND:
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    default:
      glDisable(GL_BLEND);
      break;
  }
}

void BindFrame() {
  glBindFramebuffer(GL_FRAMEBUFFER, g.keeping ? g.keptBuffer : g.direct ? 0 : g.frameBuffer);
  glViewport(0, 0, g.width, g.height);
}

// How far back a command looks for a batch to join; bounds the work of a frame of many
// textures.
constexpr int kBatchLookBack = 32;

// Regroups the frame's commands into as few GL calls as the picture allows. A command joins the
// latest earlier batch of its texture and blend mode when it may be drawn before every batch in
// between: when it overlaps none of their draws, or when it and they all add light (additive
// drawing gives the same sum in any order, up to the rounding of the last bit). So the stars'
// cores and glows, which alternate mode star by star, and the particles with their halos and
// the glowing letters, which alternate textures, go out as a few calls each. Draws that overlap
// keep their order.
void RegroupCommands() {
  const std::size_t n = g.commands.size();
  if (n < 3) return;
  g.boxes.resize(n);
  g.nextInBatch.assign(n, -1);
  g.batches.clear();
  for (std::size_t k = 0; k < n; ++k) {
    const DrawCommand& c = g.commands[k];
    Box box{1e30f, 1e30f, -1e30f, -1e30f};
    for (int i = c.firstVertex; i < c.firstVertex + c.vertexCount; ++i) {
      const Vertex& v = g.vertices[static_cast<std::size_t>(i)];
      box = {std::min(box.x0, v.x), std::min(box.y0, v.y), std::max(box.x1, v.x),
             std::max(box.y1, v.y)};
    }
    g.boxes[k] = box;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const DrawCommand& c = g.commands[k];
    const Box& box = g.boxes[k];
    int chosen = -1;
    const int last = static_cast<int>(g.batches.size()) - 1;
    for (int b = last; b >= 0 && b >= last - kBatchLookBack; --b) {
      const Batch& batch = g.batches[static_cast<std::size_t>(b)];
      if (batch.texture == c.texture && batch.blend == c.blend) {
        chosen = b;
        break;
      }
      if (c.blend == LIGHTBLEND && batch.blend == LIGHTBLEND) continue;
      if (!Overlap(box, batch.box)) continue;
      bool clash = false;
      for (int m = batch.head; m >= 0 && !clash; m = g.nextInBatch[static_cast<std::size_t>(m)]) {
        clash = Overlap(box, g.boxes[static_cast<std::size_t>(m)]);
      }
      if (clash) break;
    }
    const int index = static_cast<int>(k);
    if (chosen < 0) {
      g.batches.push_back({c.texture, c.blend, box, index, index});
      continue;
    }
    Batch& batch = g.batches[static_cast<std::size_t>(chosen)];
    g.nextInBatch[static_cast<std::size_t>(batch.tail)] = index;
    batch.tail = index;
    batch.box = {std::min(batch.box.x0, box.x0), std::min(batch.box.y0, box.y0),
                 std::max(batch.box.x1, box.x1), std::max(batch.box.y1, box.y1)};
  }
  if (g.batches.size() == n) return;  // nothing to merge

  // The vertices and indices in batch order, one command per batch.
  g.batchVertices.clear();
  g.batchIndices.clear();
  g.batchCommands.clear();
  for (const Batch& batch : g.batches) {
    const int start = static_cast<int>(g.batchIndices.size());
    const int startVertex = static_cast<int>(g.batchVertices.size());
    for (int m = batch.head; m >= 0; m = g.nextInBatch[static_cast<std::size_t>(m)]) {
      const DrawCommand& c = g.commands[static_cast<std::size_t>(m)];
      const auto shift = static_cast<std::uint32_t>(g.batchVertices.size()) -
                         static_cast<std::uint32_t>(c.firstVertex);
      const Vertex* v = &g.vertices[static_cast<std::size_t>(c.firstVertex)];
      g.batchVertices.insert(g.batchVertices.end(), v, v + c.vertexCount);
      const std::uint32_t* i = &g.indices[static_cast<std::size_t>(c.first)];
      for (const std::uint32_t* end = i + c.count; i != end; ++i) {
        g.batchIndices.push_back(*i + shift);
      }
    }
    g.batchCommands.push_back({batch.texture, batch.blend, start,
                               static_cast<int>(g.batchIndices.size()) - start, startVertex,
                               static_cast<int>(g.batchVertices.size()) - startVertex});
  }
  std::copy(g.batchVertices.begin(), g.batchVertices.end(), g.vertices.begin());
  std::copy(g.batchIndices.begin(), g.batchIndices.end(), g.indices.begin());
  g.commands.swap(g.batchCommands);
}

// Binds the vertex array and puts count vertices at the start of its buffer.
void UploadVertices(const Vertex* vertices, std::size_t count) {
  glBindVertexArray(g.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
  const std::size_t bytes = count * sizeof(Vertex);
  if (bytes > g.vertexBufferBytes) g.vertexBufferBytes = std::max(bytes, g.vertexBufferBytes * 2);
  // A fresh store each time, so the driver never waits for the draws of the last upload.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertexBufferBytes), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
}

// In picture mode, what is queued goes into the step's picture as well as onto the frame.
void KeepQueued() {
  Picture& p = g.building;
  const auto vertexBase = static_cast<std::uint32_t>(p.vertices.size());
  const auto indexBase = static_cast<int>(p.indices.size());
  p.vertices.insert(p.vertices.end(), g.vertices.begin(),
                    g.vertices.begin() + static_cast<std::ptrdiff_t>(g.used));
  for (std::size_t i = 0; i < g.indicesUsed; ++i) p.indices.push_back(g.indices[i] + vertexBase);
  for (DrawCommand c : g.commands) {
    c.first += indexBase;
    c.firstVertex += static_cast<int>(vertexBase);
    p.commands.push_back(c);
  }
  if (g.motionOpen && !g.motions.empty()) g.motions.back().last = g.used;
  for (Motion m : g.motions) {
    m.first += vertexBase;
    m.last += vertexBase;
    if (m.last > m.first) p.motions.push_back(m);
  }
  // A thing still being drawn goes on in the queue that follows.
  if (g.motionOpen && !g.motions.empty()) {
    Motion open = g.motions.back();
    open.first = open.last = 0;
    g.motions.assign(1, open);
  } else {
    g.motions.clear();
  }
}

// Sends the queued drawing to GL; for a frame that will not be shown, drops it instead.
void Flush() {
  if (g.picturing && !g.presenting && !g.keeping) {
    KeepQueued();
    // The step's drawing goes onto the frame only for what reads the frame back (a grab, a
    // kept drawing): the frame is cleared for it then, not at every step.
    if (g.clearPending) {
      g.clearPending = false;
      BindFrame();
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }
  if (g.used == 0 || (!g.presentFrame && !g.keeping)) {
    g.used = 0;
    g.commands.clear();
    g.indicesUsed = 0;
    return;
  }
  RegroupCommands();
  BindFrame();
  UploadVertices(g.vertices.data(), g.used);
  const std::size_t indexBytes = g.indicesUsed * sizeof(std::uint32_t);
  if (indexBytes > g.indexBufferBytes) {
    g.indexBufferBytes = std::max(indexBytes, g.indexBufferBytes * 2);
  }
  // The vertex array holds the index buffer's binding.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indexBufferBytes), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes),
                  g.indices.data());
  glActiveTexture(GL_TEXTURE0);
  int blend = -1;
  GLuint texture = 0, program = 0;
  for (const DrawCommand& c : g.commands) {
    if (GLuint wanted = ProgramFor(c.texture, c.blend).program; wanted != program) {
      glUseProgram(program = wanted);
    }
    if (c.blend != blend) SetBlendState(blend = c.blend);
    if (c.texture != texture) glBindTexture(GL_TEXTURE_2D_ARRAY, texture = c.texture);
    glDrawElements(GL_TRIANGLES, c.count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c.first) *
                                                 sizeof(std::uint32_t)));
  }
  g.current.drawCalls += static_cast<int>(g.commands.size());
  g.current.vertices += static_cast<int>(g.used);
  g.commands.clear();
  g.used = 0;
  g.indicesUsed = 0;
}

// Draws what is queued first when any of it uses the texture, which is about to change or go.
void FlushIfQueued(GLuint texture) {
  for (const DrawCommand& c : g.commands) {
    if (c.texture == texture) {
      Flush();
      return;
    }
  }
}

}  // namespace gfx

void ClearScreen() {
  if (!Drawing()) return;
  // Everything queued would be painted over.
  g.used = 0;
  g.indicesUsed = 0;
  g.commands.clear();
  g.motions.clear();
  g.motionOpen = false;
  if (g.picturing) {
    g.building.clear();
    g.clearPending = true;
    return;
  }
  // A frame that will not be shown leaves the last one shown in place, for whatever reads the
  // frame back meanwhile (a paused wave's still).
  if (!g.presentFrame) return;
  BindFrame();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// ---- what moves ----------------------------------------------------------------------------

void BeginMotion(std::uint64_t key, float x, float y, float angle) {
  if (!Drawing() || !g.picturing) return;
  if (g.motionOpen && !g.motions.empty()) g.motions.back().last = g.used;
  g.motions.push_back({key, x + g.originX, y + g.originY, angle, g.used, g.used});
  g.motionOpen = true;
}

void EndMotion() {
  if (!g.motionOpen) return;
  if (!g.motions.empty()) g.motions.back().last = g.used;
  g.motionOpen = false;
}

void CutPicture() { g.cut = true; }

// ---- shapes --------------------------------------------------------------------------------

void DrawLine(float x1, float y1, float x2, float y2) {
  if (!Drawing()) return;
  // Through the centres of the end pixels, reaching half the width beyond each, so that both
  // end points are lit at any width.
  float ax = x1 + g.originX + 0.5f, ay = y1 + g.originY + 0.5f;
  Point b = Transform(ax, ay, x2 - x1, y2 - y1);
  float dx = b.x - ax, dy = b.y - ay;
  float length = std::sqrt(dx * dx + dy * dy);
  if (length > 1e-6f) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1;
    dy = 0;
  }
  float half = g.lineWidth / 2;
  float ex = dx * half, ey = dy * half;   // along the line
  float nx = -ey, ny = ex;                // across it
  const Point c[4] = {{ax - ex + nx, ay - ey + ny},
                      {b.x + ex + nx, b.y + ey + ny},
                      {b.x + ex - nx, b.y + ey - ny},
                      {ax - ex - nx, ay - ey - ny}};
  QueueQuad(g.whiteTexture, c, 0, 0, 1, 1, 0);
}

void DrawRect(float x, float y, float w, float h) {
  if (!Drawing()) return;
  float ax = x + g.originX, ay = y + g.originY;
  const Point c[4] = {Transform(ax, ay, 0, 0), Transform(ax, ay, w, 0), Transform(ax, ay, w, h),
                      Transform(ax, ay, 0, h)};
  QueueQuad(g.whiteTexture, c, 0, 0, 1, 1, 0);
}

void DrawOval(float x, float y, float w, float h) {
  if (!Drawing()) return;
  float ax = x + g.originX, ay = y + g.originY;
  // The rim is a polygon of enough sides that it looks round at the size drawn; the oval
  // program keeps the pixels inside it (see the draw shader).
  float extent = std::max(std::abs(w / 2 * g.scaleX), std::abs(h / 2 * g.scaleY));
  int sides = std::clamp(static_cast<int>(extent * 1.5f) + 8, 12, 96);
  const Point c[4] = {Transform(ax, ay, 0, 0), Transform(ax, ay, w, 0), Transform(ax, ay, w, h),
                      Transform(ax, ay, 0, h)};
  QueueQuad(g.ovalTexture, c, -1, -1, 1, 1, -static_cast<float>(sides));
}

void DrawPoly(const float* xy, int pointCount) {
  if (!Drawing() || !xy || pointCount < 3) return;
  g.polyTriangles.clear();
  EarClip(xy, pointCount, g.polyTriangles, g.polyWork);
  if (g.polyTriangles.empty()) return;
  Vertex* v = Queue(static_cast<int>(g.polyTriangles.size()), g.whiteTexture);
  for (int index : g.polyTriangles) {
    Put(v, Transform(g.originX, g.originY, xy[2 * index], xy[2 * index + 1]), 0, 0, 0);
  }
}

void DrawPoly(const std::vector<float>& xy) {
  DrawPoly(xy.data(), static_cast<int>(xy.size() / 2));
}
