// The drawing layer over SDL2 and OpenGL 3.3 core.
//
// The game draws into an off-screen w x h frame (a framebuffer object), so that pixel positions
// are exact whatever the display; FlipScreen scales that frame, letterboxed, into the window.
// Every draw call of the game appends vertices to one array and a command to a list; commands
// that share texture and blend mode merge, and the whole list goes to GL in one upload when the
// frame is shown, grabbed or read back. Untextured shapes sample a white texture, so that one
// shader serves shapes, images and text.
#include "platform/Graphics.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/BitmapFont.h"
#include "platform/Clock.h"
#include "platform/EarClipping.h"
#include "platform/EmbeddedFiles.h"
#include "platform/Events.h"
#include "platform/GLFunctions.h"
#include "platform/GLImage.h"
#include "platform/NativeWindow.h"
#include "platform/PngCodec.h"

using namespace gl;

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Vertex {
  float x, y;            // logical frame pixels, y down
  float u, v, layer;     // texture coordinates; layer is the image frame
  std::uint32_t rgba;    // colour and alpha, one byte each in that order
};
static_assert(sizeof(Vertex) == 24, "the vertex layout below assumes 24 bytes");

struct DrawCommand {
  GLuint texture;
  int blend;
  int first;
  int count;
};

// The screen rectangle a queued command covers.
struct Box {
  float x0, y0, x1, y1;
};

inline bool Overlap(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// A group of commands of one texture and blend mode that go to GL as one call; its members are
// linked in drawing order through GraphicsState::nextInBatch.
struct Batch {
  GLuint texture;
  int blend;
  Box box;  // covers all members
  int head, tail;
};

// Painting a cut-out straight into an image's frame (see the draw shader).
constexpr int CUT_OUT_BLEND = 6;

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

const char* const kDrawVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aTex;
layout(location = 2) in vec4 aColor;
uniform vec2 uFrameSize;
out vec3 vTex;
out vec4 vColor;
void main() {
  vTex = aTex;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uFrameSize.x * 2.0 - 1.0, 1.0 - aPos.y / uFrameSize.y * 2.0, 0.0, 1.0);
}
)";

// uBlend is the game's blend mode. MASKBLEND draws without blending and drops what is less than
// half opaque; SHADEBLEND multiplies the target, a transparent source leaving it as it is.
// CUT_OUT_BLEND is a SHADEBLEND onto white whose black turns transparent, as a grab would make
// it: FillPolyIntoImage paints with it.
const char* const kDrawFragmentShader = R"(#version 330 core
in vec3 vTex;
in vec4 vColor;
uniform sampler2DArray uTexture;
uniform int uBlend;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTexture, vTex) * vColor;
  if (uBlend == 1) {
    if (c.a < 0.5) discard;
    fragColor = c;
  } else if (uBlend == 5) {
    fragColor = vec4(mix(vec3(1.0), c.rgb, c.a), 1.0);
  } else if (uBlend == 6) {
    vec3 rgb = mix(vec3(1.0), c.rgb, c.a);
    fragColor = vec4(rgb, any(greaterThan(rgb, vec3(0.0))) ? 1.0 : 0.0);
  } else {
    fragColor = c;
  }
}
)";

// Copies a rectangle of the frame (top-left at uFrom, y down) into one layer of an image,
// turning black transparent. Rows are turned over on the way: the frame's first row is its
// bottom, an image's first row is its top.
const char* const kGrabVertexShader = R"(#version 330 core
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kGrabFragmentShader = R"(#version 330 core
uniform sampler2D uFrame;
uniform ivec2 uFrom;
uniform ivec2 uFrameSize;
out vec4 fragColor;
void main() {
  ivec2 p = uFrom + ivec2(gl_FragCoord.xy);
  if (p.x < 0 || p.y < 0 || p.x >= uFrameSize.x || p.y >= uFrameSize.y) {
    fragColor = vec4(0.0);
    return;
  }
  vec3 c = texelFetch(uFrame, ivec2(p.x, uFrameSize.y - 1 - p.y), 0).rgb;
  fragColor = vec4(c, any(greaterThan(c, vec3(0.0))) ? 1.0 : 0.0);
}
)";

// Puts the frame onto the window: a plain texture lookup, which a software driver runs in two
// thirds of the time the game's drawing program takes for it.
const char* const kPresentFragmentShader = R"(#version 330 core
in vec3 vTex;
uniform sampler2D uFrame;
out vec4 fragColor;
void main() { fragColor = texture(uFrame, vTex.xy); }
)";

struct GraphicsState {
  // The display.
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoReady = false;
  bool open = false;
  bool fullScreen = false;
  bool fullScreenRefused = false;  ///< tests: full screen fails as on a display that refuses it
  int width = 800;
  int height = 600;
  int hz = 85;
  unsigned generation = 0;
  GraphicsBackend backend = GraphicsBackend::GL;

  // The drawing state the game sets.
  int red = 255, green = 255, blue = 255;
  float alpha = 1;
  float lineWidth = 1;
  int blend = MASKBLEND;
  float rotation = 0;
  float scaleX = 1, scaleY = 1;
  float originX = 0, originY = 0;
  bool autoMidHandle = false;
  // Derived from it: the packed vertex colour and the rotation-and-scale matrix.
  std::uint32_t rgba = 0xffffffffu;
  float cosine = 1, sine = 0;
  float ix = 1, iy = 0, jx = 0, jy = 1;

  // GL objects.
  GLuint drawProgram = 0, grabProgram = 0, presentProgram = 0;
  GLint uDrawFrameSize = -1, uDrawBlend = -1, uGrabFrom = -1, uGrabFrameSize = -1;
  GLuint vertexArray = 0, emptyVertexArray = 0, vertexBuffer = 0;
  // The frame as one quad, drawn onto the window to present it.
  GLuint presentArray = 0, presentBuffer = 0;
  GLint presentFilter = 0;
  std::size_t vertexBufferBytes = 0;
  GLuint frameTexture = 0, frameBuffer = 0, grabBuffer = 0;
  GLuint whiteTexture = 0, fontTexture = 0;

  // The frame's queued drawing; the buffers keep their size from frame to frame.
  std::vector<Vertex> vertices;
  std::size_t used = 0;
  std::vector<DrawCommand> commands;
  std::vector<int> polyTriangles, polyWork;
  std::vector<Vertex> cutOutVertices;  // FillPolyIntoImage's, kept from call to call
  // Scratch space of RegroupCommands.
  std::vector<Box> boxes;
  std::vector<int> nextInBatch;
  std::vector<Batch> batches;
  std::vector<Vertex> batchVertices;
  std::vector<DrawCommand> batchCommands;

  GraphicsStats current, last;

  // Pacing.
  bool vsyncPaces = false;
  int quickSwaps = 0;
  SteadyClock::time_point lastFlip{}, nextFrame{};
};

// Never destroyed: images held by globals release their textures during static destruction.
GraphicsState& g = *new GraphicsState;

bool Drawing() { return g.open && g.backend == GraphicsBackend::GL; }

void UpdateColor() {
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(v)); };
  g.rgba = byte(static_cast<float>(g.red)) | byte(static_cast<float>(g.green)) << 8 |
           byte(static_cast<float>(g.blue)) << 16 | byte(g.alpha * 255.0f) << 24;
}

void UpdateTransform() {
  // With y down, this standard rotation turns clockwise on screen.
  g.ix = g.cosine * g.scaleX;
  g.iy = -g.sine * g.scaleY;
  g.jx = g.sine * g.scaleX;
  g.jy = g.cosine * g.scaleY;
}

// The logical position of a point given relative to an anchor, with rotation and scale applied
// about the anchor.
struct Point {
  float x, y;
};
inline Point Transform(float ax, float ay, float px, float py) {
  return {ax + px * g.ix + py * g.iy, ay + px * g.jx + py * g.jy};
}

// ---- the batch -----------------------------------------------------------------------------

Vertex* Queue(int count, GLuint texture) {
  if (g.used + count > g.vertices.size()) {
    g.vertices.resize(std::max(g.vertices.size() * 2, g.used + count));
  }
  if (g.commands.empty() || g.commands.back().texture != texture ||
      g.commands.back().blend != g.blend) {
    g.commands.push_back({texture, g.blend, static_cast<int>(g.used), 0});
  }
  g.commands.back().count += count;
  Vertex* v = &g.vertices[g.used];
  g.used += count;
  return v;
}

inline void Put(Vertex*& v, Point p, float u, float t, float layer) {
  *v++ = {p.x, p.y, u, t, layer, g.rgba};
}

// A textured quad from four corners in drawing order: top-left, top-right, bottom-right,
// bottom-left.
void QueueQuad(GLuint texture, const Point (&c)[4], float u0, float v0, float u1, float v1,
               float layer) {
  Vertex* v = Queue(6, texture);
  Put(v, c[0], u0, v0, layer);
  Put(v, c[1], u1, v0, layer);
  Put(v, c[2], u1, v1, layer);
  Put(v, c[0], u0, v0, layer);
  Put(v, c[2], u1, v1, layer);
  Put(v, c[3], u0, v1, layer);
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
  glUniform1i(g.uDrawBlend, blend);
}

void BindFrame() {
  glBindFramebuffer(GL_FRAMEBUFFER, g.frameBuffer);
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
    for (int i = c.first; i < c.first + c.count; ++i) {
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

  // The vertices in batch order, one command per batch.
  g.batchVertices.clear();
  g.batchCommands.clear();
  for (const Batch& batch : g.batches) {
    const int start = static_cast<int>(g.batchVertices.size());
    for (int m = batch.head; m >= 0; m = g.nextInBatch[static_cast<std::size_t>(m)]) {
      const DrawCommand& c = g.commands[static_cast<std::size_t>(m)];
      const Vertex* v = &g.vertices[static_cast<std::size_t>(c.first)];
      g.batchVertices.insert(g.batchVertices.end(), v, v + c.count);
    }
    g.batchCommands.push_back(
        {batch.texture, batch.blend, start, static_cast<int>(g.batchVertices.size()) - start});
  }
  std::copy(g.batchVertices.begin(), g.batchVertices.end(), g.vertices.begin());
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

// Sends the queued drawing to GL.
void Flush() {
  if (g.used == 0) {
    g.commands.clear();
    return;
  }
  RegroupCommands();
  BindFrame();
  glUseProgram(g.drawProgram);
  UploadVertices(g.vertices.data(), g.used);
  glActiveTexture(GL_TEXTURE0);
  int blend = -1;
  GLuint texture = 0;
  for (const DrawCommand& c : g.commands) {
    if (c.blend != blend) SetBlendState(blend = c.blend);
    if (c.texture != texture) glBindTexture(GL_TEXTURE_2D_ARRAY, texture = c.texture);
    glDrawArrays(GL_TRIANGLES, c.first, c.count);
  }
  g.current.drawCalls += static_cast<int>(g.commands.size());
  g.current.vertices += static_cast<int>(g.used);
  g.commands.clear();
  g.used = 0;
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

// ---- GL set-up -----------------------------------------------------------------------------

GLuint CompileShader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "OpenGraphics: shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      std::fprintf(stderr, "OpenGraphics: shaders do not link: %s\n", log);
      glDeleteProgram(program);
      program = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program;
}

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

GLuint MakeFontTexture() {
  constexpr int glyphs = BITMAP_FONT_LAST - BITMAP_FONT_FIRST + 1;
  std::vector<std::uint8_t> pixels(glyphs * BITMAP_FONT_WIDTH * BITMAP_FONT_HEIGHT * 4, 0);
  std::uint8_t* p = pixels.data();
  for (int glyph = 0; glyph < glyphs; ++glyph) {
    for (int row = 0; row < BITMAP_FONT_HEIGHT; ++row) {
      for (int col = 0; col < BITMAP_FONT_WIDTH; ++col, p += 4) {
        bool lit = kBitmapFont[glyph][row] & (0x80 >> col);
        p[0] = p[1] = p[2] = 255;
        p[3] = lit ? 255 : 0;
      }
    }
  }
  return MakeArrayTexture(BITMAP_FONT_WIDTH, BITMAP_FONT_HEIGHT, glyphs, 0, pixels.data());
}

void DeleteTexture(GLuint& texture) {
  if (texture) glDeleteTextures(1, &texture);
  texture = 0;
}

void ReleaseGLObjects() {
  if (g.drawProgram) glDeleteProgram(g.drawProgram);
  if (g.grabProgram) glDeleteProgram(g.grabProgram);
  if (g.presentProgram) glDeleteProgram(g.presentProgram);
  g.drawProgram = g.grabProgram = g.presentProgram = 0;
  GLuint vertexBuffers[] = {g.vertexBuffer, g.presentBuffer};
  glDeleteBuffers(2, vertexBuffers);
  g.vertexBuffer = g.presentBuffer = 0;
  g.vertexBufferBytes = 0;
  GLuint arrays[] = {g.vertexArray, g.emptyVertexArray, g.presentArray};
  glDeleteVertexArrays(3, arrays);
  g.vertexArray = g.emptyVertexArray = g.presentArray = 0;
  GLuint buffers[] = {g.frameBuffer, g.grabBuffer};
  glDeleteFramebuffers(2, buffers);
  g.frameBuffer = g.grabBuffer = 0;
  DeleteTexture(g.frameTexture);
  DeleteTexture(g.whiteTexture);
  DeleteTexture(g.fontTexture);
}

bool CreateGLObjects() {
  g.drawProgram = LinkProgram(kDrawVertexShader, kDrawFragmentShader);
  g.grabProgram = LinkProgram(kGrabVertexShader, kGrabFragmentShader);
  g.presentProgram = LinkProgram(kDrawVertexShader, kPresentFragmentShader);
  if (!g.drawProgram || !g.grabProgram || !g.presentProgram) return false;
  g.uDrawFrameSize = glGetUniformLocation(g.drawProgram, "uFrameSize");
  g.uDrawBlend = glGetUniformLocation(g.drawProgram, "uBlend");
  glUseProgram(g.drawProgram);
  glUniform1i(glGetUniformLocation(g.drawProgram, "uTexture"), 0);
  glUniform2f(g.uDrawFrameSize, static_cast<float>(g.width), static_cast<float>(g.height));
  g.uGrabFrom = glGetUniformLocation(g.grabProgram, "uFrom");
  g.uGrabFrameSize = glGetUniformLocation(g.grabProgram, "uFrameSize");
  glUseProgram(g.grabProgram);
  glUniform1i(glGetUniformLocation(g.grabProgram, "uFrame"), 0);
  glUniform2i(g.uGrabFrameSize, g.width, g.height);
  glUseProgram(g.presentProgram);
  glUniform1i(glGetUniformLocation(g.presentProgram, "uFrame"), 0);
  glUniform2f(glGetUniformLocation(g.presentProgram, "uFrameSize"), static_cast<float>(g.width),
              static_cast<float>(g.height));

  glGenVertexArrays(1, &g.vertexArray);
  glGenVertexArrays(1, &g.emptyVertexArray);
  glGenVertexArrays(1, &g.presentArray);
  glGenBuffers(1, &g.vertexBuffer);
  glGenBuffers(1, &g.presentBuffer);
  g.vertexBufferBytes = 64 * 1024;
  glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertexBufferBytes), nullptr,
               GL_STREAM_DRAW);
  // The whole frame, its top row at the top: the frame texture's first row is its bottom.
  const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
  const Vertex frameQuad[6] = {{0, 0, 0, 1, 0, 0xffffffffu}, {w, 0, 1, 1, 0, 0xffffffffu},
                               {w, h, 1, 0, 0, 0xffffffffu}, {0, 0, 0, 1, 0, 0xffffffffu},
                               {w, h, 1, 0, 0, 0xffffffffu}, {0, h, 0, 0, 0, 0xffffffffu}};
  glBindBuffer(GL_ARRAY_BUFFER, g.presentBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof frameQuad, frameQuad, GL_STATIC_DRAW);
  // Both vertex arrays have the same layout, so the driver's vertex stage made for the game's
  // drawing serves the present too.
  for (GLuint array : {g.vertexArray, g.presentArray}) {
    glBindVertexArray(array);
    glBindBuffer(GL_ARRAY_BUFFER, array == g.vertexArray ? g.vertexBuffer : g.presentBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, rgba)));
  }
  glBindVertexArray(0);

  // The frame is a plain texture, which the present program looks up more cheaply than a
  // layer of an array texture. Its bytes are in the order of a window's pixels (blue, green,
  // red, alpha): asked for so, by an unsized format and BGRA data, Mesa's software driver keeps
  // that order, and a present that is then a plain copy of such a texture runs on its fast path
  // for copies, a third of the whole title frame's processor time saved. Other drivers take it
  // as any RGBA texture; the pixels are the same.
  glGenTextures(1, &g.frameTexture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.frameTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, g.width, g.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g.presentFilter = GL_NEAREST;
  glGenFramebuffers(1, &g.frameBuffer);
  glGenFramebuffers(1, &g.grabBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g.frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.frameTexture, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "OpenGraphics: the %dx%d frame buffer is not supported\n", g.width,
                 g.height);
    return false;
  }

  const std::uint8_t white[4] = {255, 255, 255, 255};
  g.whiteTexture = MakeArrayTexture(1, 1, 1, 0, white);
  g.fontTexture = MakeFontTexture();
  g.vertices.resize(4096);
  return true;
}

// ---- the window ----------------------------------------------------------------------------

SDL_Window* CreateWindow(bool fullScreen) {
  if (fullScreen && g.fullScreenRefused) {
    SDL_SetError("the display refuses full screen");
    return nullptr;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  return SDL_CreateWindow("STARWRACK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g.width,
                          g.height, flags);
}

// A window with a GL 3.3 context: core profile first, then whatever the driver gives, which
// is enough when it is 3.3 or newer.
bool CreateWindowAndContext(bool fullScreen) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    if (attempt == 0) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    }
    g.fullScreen = fullScreen;
    g.window = CreateWindow(fullScreen);
    if (!g.window && fullScreen) {
      std::fprintf(stderr, "OpenGraphics: no full screen (%s), opening a window\n",
                   SDL_GetError());
      g.fullScreen = false;
      g.window = CreateWindow(false);
    }
    if (!g.window) {
      std::fprintf(stderr, "OpenGraphics: no window: %s\n", SDL_GetError());
      return false;
    }
    g.context = SDL_GL_CreateContext(g.window);
    if (g.context && SDL_GL_MakeCurrent(g.window, g.context) == 0) {
      // The version the context really has (SDL reports only what was asked for); a context
      // older than 3.0 does not know the query and leaves the numbers at 0.
      auto getIntegerv =
          reinterpret_cast<PFNGLGETINTEGERVPROC>(SDL_GL_GetProcAddress("glGetIntegerv"));
      GLint major = 0, minor = 0;
      if (getIntegerv) {
        getIntegerv(GL_MAJOR_VERSION, &major);
        getIntegerv(GL_MINOR_VERSION, &minor);
      }
      if (major > 3 || (major == 3 && minor >= 3)) return true;
    }
    if (g.context) SDL_GL_DeleteContext(g.context);
    g.context = nullptr;
    SDL_DestroyWindow(g.window);
    g.window = nullptr;
  }
  std::fprintf(stderr, "OpenGraphics: no OpenGL 3.3 context: %s\n", SDL_GetError());
  return false;
}

// Vsync keeps the pace when the display runs at the game's rate; on a faster display it still
// spares tearing while our own pacing sets the rate; on a slower one it would slow play down.
void ChooseSwapInterval() {
  SDL_DisplayMode mode;
  int refresh = 0;
  int display = SDL_GetWindowDisplayIndex(g.window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) refresh = mode.refresh_rate;
  // Without a rate of its own the game follows the display.
  bool vsync = (g.hz == 0 || refresh >= g.hz) && SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync) SDL_GL_SetSwapInterval(0);
  g.vsyncPaces = vsync && (g.hz == 0 || std::abs(refresh - g.hz) <= 1);
  g.quickSwaps = 0;
}

void Present() {
  int dw = 0, dh = 0;
  // Asked every frame (a short round trip to the X server): a window manager may carry out
  // full screen at any time, and SDL's own record of the size does not change when it does.
  NativeDrawableSize(g.window, dw, dh);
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
  SDL_GL_SwapWindow(g.window);
  BindFrame();
}

// Holds the loop to hz frames a second. Deadlines follow each other a period apart, so a frame
// that took longer is made up by a shorter wait; after a long stall the schedule starts anew
// rather than racing to catch up.
void Pace() {
  if (g.hz == 0) return;
  auto period = std::chrono::duration_cast<SteadyClock::duration>(
      std::chrono::duration<double>(1.0 / g.hz));
  SteadyClock::time_point now = SteadyClock::now();
  if (g.vsyncPaces) {
    // Some drivers accept a swap interval and then do not wait: notice it and pace ourselves.
    g.quickSwaps = now - g.lastFlip < period / 2 ? g.quickSwaps + 1 : 0;
    if (g.quickSwaps >= 3) g.vsyncPaces = false;
    g.lastFlip = now;
    if (g.vsyncPaces) return;
  }
  if (now - g.nextFrame > period) g.nextFrame = now;
  g.nextFrame += period;
  if (g.nextFrame > now) std::this_thread::sleep_until(g.nextFrame);
}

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

// ---- text ----------------------------------------------------------------------------------

// The next character of text from position i, which it moves on: UTF-8 where the bytes form
// it, otherwise a Latin-1 byte.
unsigned NextCodePoint(const std::string& text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned c = byte(i++);
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
  if (extra == 0 || i + extra > text.size()) return c;
  unsigned cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return c;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  i += extra;
  return cp;
}

int CodePointCount(const std::string& text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) NextCodePoint(text, i);
  return count;
}

}  // namespace

// ---- the display ---------------------------------------------------------------------------

bool OpenGraphics(int w, int h, int depth, int hz, int /*flags*/) {
  if (g.open) CloseGraphics();
  if (w <= 0 || h <= 0) {
    std::fprintf(stderr, "OpenGraphics: no frame of %dx%d\n", w, h);
    return false;
  }
  // SDL's video and the GL driver stay loaded for the rest of the process once they are up:
  // unloading them buys nothing for a display that may open again, and the driver's own leaks
  // could then no longer be told apart from the game's.
  if (!g.videoReady) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "OpenGraphics: no video: %s\n", SDL_GetError());
      return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      std::fprintf(stderr, "OpenGraphics: no OpenGL: %s\n", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    g.videoReady = true;
  }
  g.width = w;
  g.height = h;
  g.hz = std::max(hz, 0);
  if (!CreateWindowAndContext(depth != 0)) return false;
  const char* missing = nullptr;
  bool ready = gl::LoadFunctions(missing);
  if (!ready) std::fprintf(stderr, "OpenGraphics: OpenGL lacks %s\n", missing);
  ready = ready && CreateGLObjects();
  if (!ready) {
    if (missing == nullptr) ReleaseGLObjects();
    SDL_GL_DeleteContext(g.context);
    SDL_DestroyWindow(g.window);
    g.context = nullptr;
    g.window = nullptr;
    return false;
  }
  ++g.generation;
  g.open = true;
  ChooseSwapInterval();

  g.red = g.green = g.blue = 255;
  g.alpha = 1;
  g.lineWidth = 1;
  g.blend = MASKBLEND;
  g.rotation = 0;
  g.cosine = 1;
  g.sine = 0;
  g.scaleX = g.scaleY = 1;
  g.originX = g.originY = 0;
  UpdateColor();
  UpdateTransform();
  g.current = g.last = GraphicsStats{};
  g.used = 0;
  g.commands.clear();
  g.lastFlip = g.nextFrame = SteadyClock::now();

  ClearScreen();
  return true;
}

void CloseGraphics() {
  if (!g.open) return;
  g.used = 0;
  g.commands.clear();
  ReleaseGLObjects();
  SDL_GL_DeleteContext(g.context);
  SDL_DestroyWindow(g.window);
  g.context = nullptr;
  g.window = nullptr;
  g.open = false;
}

bool GraphicsOpen() { return g.open; }

void ToggleFullScreen() {
  if (!g.open) return;
  if (g.fullScreen) {
    SDL_SetWindowFullscreen(g.window, 0);
    SDL_SetWindowSize(g.window, g.width, g.height);
    SDL_SetWindowPosition(g.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    g.fullScreen = false;
  } else if (g.fullScreenRefused) {
    std::fprintf(stderr, "ToggleFullScreen: no full screen: the display refuses it\n");
  } else if (SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
    g.fullScreen = true;
  } else {
    std::fprintf(stderr, "ToggleFullScreen: no full screen: %s\n", SDL_GetError());
  }
}

bool GraphicsFullScreen() { return g.open && g.fullScreen; }

void RefuseFullScreen(bool refuse) { g.fullScreenRefused = refuse; }

int GraphicsWidth() { return g.width; }
int GraphicsHeight() { return g.height; }

void ClearScreen() {
  if (!Drawing()) return;
  // Everything queued would be painted over.
  g.used = 0;
  g.commands.clear();
  BindFrame();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void FlipScreen(int sync) {
  if (Drawing()) {
    Flush();
    Present();
  }
  g.last = g.current;
  g.current = GraphicsStats{};
  PumpEvents();
  if (g.open && sync != 0 && !Clock().isVirtual()) Pace();
}

// ---- drawing state -------------------------------------------------------------------------

void SetColor(int r, int gr, int b) {
  g.red = std::clamp(r, 0, 255);
  g.green = std::clamp(gr, 0, 255);
  g.blue = std::clamp(b, 0, 255);
  UpdateColor();
}

void GetColor(int& r, int& gr, int& b) {
  r = g.red;
  gr = g.green;
  b = g.blue;
}

void SetAlpha(float a) {
  g.alpha = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
  UpdateColor();
}

float GetAlpha() { return g.alpha; }
void SetLineWidth(float w) { g.lineWidth = std::max(0.0f, w); }
float GetLineWidth() { return g.lineWidth; }

void SetBlend(int mode) {
  if (mode == MASKBLEND || mode == LIGHTBLEND || mode == SHADEBLEND) g.blend = mode;
}

int GetBlend() { return g.blend; }

void SetRotation(float degrees) {
  if (degrees != g.rotation) {
    g.rotation = degrees;
    g.cosine = std::cos(degrees * kDegToRad);
    g.sine = std::sin(degrees * kDegToRad);
  }
  UpdateTransform();
}

float GetRotation() { return g.rotation; }

void SetScale(float sx, float sy) {
  g.scaleX = sx;
  g.scaleY = sy;
  UpdateTransform();
}

void GetScale(float& sx, float& sy) {
  sx = g.scaleX;
  sy = g.scaleY;
}

void SetOrigin(float x, float y) {
  g.originX = x;
  g.originY = y;
}

void GetOrigin(float& x, float& y) {
  x = g.originX;
  y = g.originY;
}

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
  float rx = w / 2, ry = h / 2;
  // Enough segments that the edge looks round at the size drawn.
  float extent = std::max(std::abs(rx * g.scaleX), std::abs(ry * g.scaleY));
  int segments = std::clamp(static_cast<int>(extent * 1.5f) + 8, 12, 96);
  Point centre = Transform(ax, ay, rx, ry);
  Vertex* v = Queue(segments * 3, g.whiteTexture);
  Point previous = Transform(ax, ay, rx + rx, ry);
  for (int i = 1; i <= segments; ++i) {
    float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    Point p = Transform(ax, ay, rx + rx * std::cos(angle), ry + ry * std::sin(angle));
    Put(v, centre, 0, 0, 0);
    Put(v, previous, 0, 0, 0);
    Put(v, p, 0, 0, 0);
    previous = p;
  }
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

void DrawText(const std::string& text, float x, float y) {
  if (!Drawing()) return;
  float ax = x + g.originX, ay = y + g.originY;
  float left = 0;
  constexpr float w = BITMAP_FONT_WIDTH, h = BITMAP_FONT_HEIGHT;
  for (std::size_t i = 0; i < text.size(); left += w) {
    unsigned cp = NextCodePoint(text, i);
    if (cp <= static_cast<unsigned>(BITMAP_FONT_FIRST)) continue;  // controls and space
    if (cp > static_cast<unsigned>(BITMAP_FONT_LAST)) cp = '?';
    const Point c[4] = {Transform(ax, ay, left, 0), Transform(ax, ay, left + w, 0),
                        Transform(ax, ay, left + w, h), Transform(ax, ay, left, h)};
    QueueQuad(g.fontTexture, c, 0, 0, 1, 1, static_cast<float>(cp - BITMAP_FONT_FIRST));
  }
}

int TextWidth(const std::string& text) { return CodePointCount(text) * BITMAP_FONT_WIDTH; }
int TextHeight(const std::string& /*text*/) { return BITMAP_FONT_HEIGHT; }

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
    // All frames at once: a clear of a layered attachment reaches every layer.
    glBindFramebuffer(GL_FRAMEBUFFER, g.grabBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image->texture, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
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
    glUseProgram(g.drawProgram);
    glUniform2f(g.uDrawFrameSize, w, h);
    SetBlendState(CUT_OUT_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, fillTexture);
    // The frame's queue uploads afresh at every flush, so the shared buffer is free here.
    UploadVertices(g.cutOutVertices.data(), g.cutOutVertices.size());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.cutOutVertices.size()));
    glUniform2f(g.uDrawFrameSize, static_cast<float>(g.width), static_cast<float>(g.height));
    g.current.drawCalls += 1;
    g.current.vertices += static_cast<int>(g.cutOutVertices.size());
  }
  DoneDrawingIntoImage(*glTarget, texture);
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
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.frameBuffer);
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

// ---- backend and counters ------------------------------------------------------------------

void SetGraphicsBackend(GraphicsBackend backend) {
  if (backend == g.backend) return;
  if (Drawing()) Flush();
  g.backend = backend;
}

GraphicsStats LastFrameStats() { return g.last; }

// ---- the image side ------------------------------------------------------------------------

unsigned GraphicsGeneration() { return g.generation; }

void ReleaseImageTexture(unsigned texture, unsigned generation) {
  if (!texture || !g.open || generation != g.generation) return;
  FlushIfQueued(texture);
  glDeleteTextures(1, &texture);
}
