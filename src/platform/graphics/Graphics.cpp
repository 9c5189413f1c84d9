// The drawing layer over SDL2 and OpenGL 3.3 core: the window, its GL objects and the drawing
// state. The draw queue, images, lettering and the present have files of their own beside this
// one, sharing GraphicsState.h.
//
// The game draws into an off-screen w x h frame (a framebuffer object), so that pixel positions
// are exact whatever the display; FlipScreen scales that frame, letterboxed, into the window.
// Every draw call of the game appends vertices to one array and a command to a list; commands
// that share texture and blend mode merge, and the whole list goes to GL in one upload when the
// frame is shown, grabbed or read back. Untextured shapes sample a white texture, so that one
// shader serves shapes, images and text.
#include "platform/graphics/Graphics.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/GLFunctions.h"
#include "platform/graphics/GLImage.h"
#include "platform/graphics/DisplayCheck.h"
#include "platform/graphics/GraphicsState.h"
#include "platform/graphics/PngCodec.h"

using namespace gl;
using namespace gfx;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

const char* const kDrawVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aTex;
layout(location = 2) in vec4 aColor;
uniform vec2 uFrameSize;
uniform float uUp;  // -1 turns the picture over (see KeptDrawing)
out vec3 vTex;
flat out vec4 vColor;  // one colour a shape: nothing to interpolate
void main() {
  vTex = aTex;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uFrameSize.x * 2.0 - 1.0,
                     uUp * (1.0 - aPos.y / uFrameSize.y * 2.0), 0.0, 1.0);
}
)";

// One program per kind of draw and blend mode, made from this source with the kind and the
// mode defined: a software driver runs every branch of a shader for every pixel, so the branches
// are left to the compiler. MASKBLEND draws without blending and drops what is less than half
// opaque; SHADEBLEND multiplies the target, a transparent source leaving it as it is.
// CUT_OUT_BLEND is a SHADEBLEND onto white whose black turns transparent, as a grab would make
// it: FillPolyIntoImage paints with it.
//
// PLAIN draws take the vertex colour alone: lines, rectangles and polygons, which would sample
// a white texture. OVAL draws are ovals: each is one quad over its box, vTex.xy the point in the
// oval's own frame (its rim the unit circle) and -vTex.z the number of sides of the polygon the
// rim is drawn as. The pixels kept are the ones inside that polygon, as a fan of a triangle per
// side would cover them; a software driver pays per triangle, and small ovals (the stars) are
// many triangles of a pixel or two each.
const char* const kDrawFragmentShader = R"(
in vec3 vTex;
flat in vec4 vColor;
uniform sampler2DArray uTexture;
out vec4 fragColor;
void main() {
#if defined(OVAL)
  float sector = 6.28318531 / floor(0.5 - vTex.z);
  float middle = (floor(atan(vTex.y, vTex.x) / sector) + 0.5) * sector;
  if (dot(vTex.xy, vec2(cos(middle), sin(middle))) > cos(0.5 * sector)) discard;
  vec4 c = vColor;
#elif defined(PLAIN)
  vec4 c = vColor;
#else
  vec4 c = texture(uTexture, vTex) * vColor;
#endif
#if BLEND == 1
  if (c.a < 0.5) discard;
  fragColor = c;
#elif BLEND == 5
  fragColor = vec4(mix(vec3(1.0), c.rgb, c.a), 1.0);
#elif BLEND == 6
  vec3 rgb = mix(vec3(1.0), c.rgb, c.a);
  fragColor = vec4(rgb, any(greaterThan(rgb, vec3(0.0))) ? 1.0 : 0.0);
#else
  fragColor = c;
#endif
}
)";

// Copies a rectangle of the frame (top-left at uFrom, y down) into one layer of an image,
// turning black transparent. Rows are turned over on the way: the frame's first row is its
// bottom, an image's first row is its top.
const char* const kGrabVertexShader = R"(
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kGrabFragmentShader = R"(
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
const char* const kPresentFragmentShader = R"(
in vec3 vTex;
uniform sampler2D uFrame;
out vec4 fragColor;
void main() { fragColor = texture(uFrame, vTex.xy); }
)";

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

// ---- GL set-up -----------------------------------------------------------------------------

// No shader has a version line of its own: the one of the GL at hand goes first, then the
// prefix, with which a variant of the draw program is made by putting a definition before its
// text.
GLuint CompileShader(GLenum type, const char* source, const char* prefix) {
  GLuint shader = glCreateShader(type);
  const char* parts[] = {kShaderVersion, prefix, source};
  glShaderSource(shader, 3, parts, nullptr);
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

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource,
                   const char* fragmentPrefix = "") {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, "");
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, fragmentPrefix);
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

void DeleteTexture(GLuint& texture) {
  if (texture) glDeleteTextures(1, &texture);
  texture = 0;
}

// Links the draw program of a kind of draw and a blend mode (kDrawBlends[mode]); false when it
// does not link.
bool LinkDrawProgram(int shape, int mode) {
  static const char* const kShapes[DRAW_SHAPES] = {"", "#define PLAIN\n", "#define OVAL\n"};
  const std::string prefix = std::string(kShapes[shape]) +
                             "#define BLEND " + std::to_string(kDrawBlends[mode]) + "\n";
  DrawProgram& p = g.drawPrograms[shape][mode];
  p.program = LinkProgram(kDrawVertexShader, kDrawFragmentShader, prefix.c_str());
  p.failed = !p.program;
  if (p.failed) return false;
  p.uFrameSize = glGetUniformLocation(p.program, "uFrameSize");
  p.uUp = glGetUniformLocation(p.program, "uUp");
  glUseProgram(p.program);
  glUniform1f(p.uUp, g.wayUp);
  glUniform1i(glGetUniformLocation(p.program, "uTexture"), 0);
  glUniform2f(p.uFrameSize, static_cast<float>(g.width), static_cast<float>(g.height));
  return true;
}

}  // namespace

namespace gfx {

const DrawProgram& ProgramFor(GLuint texture, int blend) {
  const DrawShape shape = texture == g.whiteTexture  ? DRAW_PLAIN
                          : texture == g.ovalTexture ? DRAW_OVAL
                                                     : DRAW_IMAGE;
  int mode = DRAW_BLENDS - 1;
  while (mode > 0 && kDrawBlends[mode] != blend) --mode;  // MASKBLEND, the first, otherwise
  DrawProgram& p = g.drawPrograms[shape][mode];
  if (!p.program && !p.failed) LinkDrawProgram(shape, mode);
  return p;
}

void SetWayUp(float up) {
  g.wayUp = up;
  for (auto& shape : g.drawPrograms) {
    for (const DrawProgram& program : shape) {
      if (!program.program) continue;
      glUseProgram(program.program);
      glUniform1f(program.uUp, up);
    }
  }
}

}  // namespace gfx

namespace {

void ReleaseGLObjects() {
  for (auto& shape : g.drawPrograms) {
    for (DrawProgram& program : shape) {
      if (program.program) glDeleteProgram(program.program);
      program = {};
    }
  }
  if (g.grabProgram) glDeleteProgram(g.grabProgram);
  if (g.presentProgram) glDeleteProgram(g.presentProgram);
  g.grabProgram = g.presentProgram = 0;
  GLuint vertexBuffers[] = {g.vertexBuffer, g.presentBuffer, g.indexBuffer};
  glDeleteBuffers(3, vertexBuffers);
  g.vertexBuffer = g.presentBuffer = g.indexBuffer = 0;
  g.vertexBufferBytes = g.indexBufferBytes = 0;
  GLuint arrays[] = {g.vertexArray, g.emptyVertexArray, g.presentArray};
  glDeleteVertexArrays(3, arrays);
  g.vertexArray = g.emptyVertexArray = g.presentArray = 0;
  GLuint buffers[] = {g.frameBuffer, g.grabBuffer, g.keptBuffer};
  glDeleteFramebuffers(3, buffers);
  g.frameBuffer = g.grabBuffer = g.keptBuffer = 0;
  g.keeping = false;
  DeleteTexture(g.frameTexture);
  DeleteTexture(g.whiteTexture);
  DeleteTexture(g.ovalTexture);
  DeleteTexture(g.fontTexture);
}

bool CreateGLObjects() {
  // The other draw programs are linked when first drawn with: each costs a software driver a
  // few milliseconds, and a dozen of them a twentieth of a second of start-up. This one shows
  // that the driver takes the game's shaders at all.
  g.wayUp = 1;
  if (!LinkDrawProgram(DRAW_IMAGE, 0)) return false;
  g.grabProgram = LinkProgram(kGrabVertexShader, kGrabFragmentShader);
  g.presentProgram = LinkProgram(kDrawVertexShader, kPresentFragmentShader);
  if (!g.grabProgram || !g.presentProgram) return false;
  g.uGrabFrom = glGetUniformLocation(g.grabProgram, "uFrom");
  g.uGrabFrameSize = glGetUniformLocation(g.grabProgram, "uFrameSize");
  glUseProgram(g.grabProgram);
  glUniform1i(glGetUniformLocation(g.grabProgram, "uFrame"), 0);
  glUniform2i(g.uGrabFrameSize, g.width, g.height);
  glUseProgram(g.presentProgram);
  glUniform1i(glGetUniformLocation(g.presentProgram, "uFrame"), 0);
  glUniform2f(glGetUniformLocation(g.presentProgram, "uFrameSize"), static_cast<float>(g.width),
              static_cast<float>(g.height));
  glUniform1f(glGetUniformLocation(g.presentProgram, "uUp"), 1);

  glGenVertexArrays(1, &g.vertexArray);
  glGenVertexArrays(1, &g.emptyVertexArray);
  glGenVertexArrays(1, &g.presentArray);
  glGenBuffers(1, &g.vertexBuffer);
  glGenBuffers(1, &g.presentBuffer);
  glGenBuffers(1, &g.indexBuffer);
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
  glBindVertexArray(g.vertexArray);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
  g.indexBufferBytes = 16 * 1024;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indexBufferBytes), nullptr,
               GL_STREAM_DRAW);
  glBindVertexArray(0);

  // The frame is a plain texture, which the present program looks up more cheaply than a
  // layer of an array texture. Its bytes are in the order of a window's pixels (blue, green,
  // red, alpha): asked for so, by an unsized format and BGRA data, Mesa's software driver keeps
  // that order, and a present that is then a plain copy of such a texture runs on its fast path
  // for copies, a third of the whole title frame's processor time saved. Other drivers take it
  // as any RGBA texture; the pixels are the same. OpenGL ES has no BGRA data: there it is RGBA.
#ifdef __EMSCRIPTEN__
  constexpr GLenum kFrameOrder = GL_RGBA;
#else
  constexpr GLenum kFrameOrder = GL_BGRA;
#endif
  glGenTextures(1, &g.frameTexture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.frameTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, g.width, g.height, 0, kFrameOrder, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g.presentFilter = GL_NEAREST;
  g.direct = false;  // until the first present has seen the window's size
  g.swapWaitsForNothing = VideoShowsNothing();
  glGenFramebuffers(1, &g.frameBuffer);
  glGenFramebuffers(1, &g.grabBuffer);
  glGenFramebuffers(1, &g.keptBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g.frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.frameTexture, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "OpenGraphics: the %dx%d frame buffer is not supported\n", g.width,
                 g.height);
    return false;
  }

  const std::uint8_t white[4] = {255, 255, 255, 255};
  g.whiteTexture = MakeArrayTexture(1, 1, 1, 0, white);
  g.ovalTexture = MakeArrayTexture(1, 1, 1, 0, white);
  g.fontTexture = MakeFontTexture();
  g.vertices.resize(4096);
  g.indices.resize(6144);
  return true;
}

// ---- the window ----------------------------------------------------------------------------

// The remembered window size, no larger than the desktop's room for windows: a size kept from
// a larger display would otherwise open partly off screen.
void FitWindowedSize(SDL_Window* window, int& w, int& h) {
  w = g.windowWidth;
  h = g.windowHeight;
  const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_Rect room;
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &room) == 0 && room.w > 0 &&
      room.h > 0) {
    w = std::max(std::min(w, room.w), MIN_WINDOW_WIDTH);
    h = std::max(std::min(h, room.h), MIN_WINDOW_HEIGHT);
  }
}

// The window manager puts its frame around a window once the window is mapped, a moment after
// it opens; a window still without one after this long has none.
constexpr Uint32 FRAME_COMES_WITHIN_MS = 2000;

void AwaitFrame() {
  g.frameToFit = true;
  g.frameDeadline = SDL_GetTicks() + FRAME_COMES_WITHIN_MS;
  g.fittedWidth = g.fittedHeight = 0;
}

void ApplyIcon(SDL_Window* window) {
  if (g.icon.empty()) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      g.icon.data(), g.iconWidth, g.iconHeight, 32, g.iconWidth * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    std::fprintf(stderr, "OpenGraphics: no window icon: %s\n", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

SDL_Window* CreateWindow(bool fullScreen) {
  if (fullScreen && g.fullScreenRefused) {
    SDL_SetError("the display refuses full screen");
    return nullptr;
  }
  int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
  // The browser's canvas keeps the frame's size: the page scales it into its own, and full
  // screen is the page's (see ToggleFullScreen).
  const Uint32 flags = SDL_WINDOW_OPENGL;
  w = g.width;
  h = g.height;
#else
  // Resizable also lets the window manager maximise it; the frame is scaled into any size.
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                       (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  FitWindowedSize(nullptr, w, h);
#endif
  SDL_Window* window =
      SDL_CreateWindow("STARWRACK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (window) {
    SDL_SetWindowMinimumSize(window, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    ApplyIcon(window);
    if (!fullScreen) AwaitFrame();
  }
  return window;
}

// A window with a GL 3.3 context: core profile first, then whatever the driver gives, which
// is enough when it is 3.3 or newer. In the browser: WebGL 2, which is OpenGL ES 3.0.
#ifdef __EMSCRIPTEN__
constexpr int kGLMajor = 3, kGLMinor = 0;
#else
constexpr int kGLMajor = 3, kGLMinor = 3;
#endif

bool CreateWindowAndContext(bool fullScreen) {
#ifdef __EMSCRIPTEN__
  fullScreen = false;  // the page's to ask for, after a key or a click
#endif
  for (int attempt = 0; attempt < 2; ++attempt) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    if (attempt == 0) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    }
#endif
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
      if (major > kGLMajor || (major == kGLMajor && minor >= kGLMinor)) return true;
    }
    if (g.context) SDL_GL_DeleteContext(g.context);
    g.context = nullptr;
    SDL_DestroyWindow(g.window);
    g.window = nullptr;
  }
  std::fprintf(stderr, "OpenGraphics: no OpenGL %d.%d context: %s\n", kGLMajor, kGLMinor,
               SDL_GetError());
  return false;
}

// Vsync keeps the pace when the display runs at the game's rate; on a faster display it still
// spares tearing while our own pacing sets the rate; on a slower one it would slow play down.
void ChooseSwapInterval() {
#ifdef __EMSCRIPTEN__
  // The browser shows the canvas at its display's refresh, which also calls the game's frames.
  g.vsyncPaces = false;
  return;
#endif
  SDL_DisplayMode mode;
  int refresh = 0;
  int display = SDL_GetWindowDisplayIndex(g.window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) refresh = mode.refresh_rate;
  g.refresh = refresh;
  // Without a rate of its own the game follows the display.
  bool vsync = (g.hz == 0 || refresh >= g.hz) && SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync) SDL_GL_SetSwapInterval(0);
  g.vsyncPaces = vsync && (g.hz == 0 || std::abs(refresh - g.hz) <= 1);
  g.quickSwaps = 0;
}

}  // namespace

namespace gfx {

// Never destroyed: images held by globals release their textures during static destruction.
GraphicsState& g = *new GraphicsState;

}  // namespace gfx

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
  g.indicesUsed = 0;
  g.commands.clear();
  g.lastFlip = SteadyClock::now();
  if (g.hz > 0) {
    g.schedule.setPeriod(std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(1.0 / g.hz)));
  }
  g.schedule.restart(g.lastFlip);
  g.nextPeriod = {};

  ClearScreen();
  return true;
}

void CloseGraphics() {
  if (!g.open) return;
  g.used = 0;
  g.indicesUsed = 0;
  g.commands.clear();
  ReleaseGLObjects();
  SDL_GL_DeleteContext(g.context);
  SDL_DestroyWindow(g.window);
  g.context = nullptr;
  g.window = nullptr;
  g.open = false;
}

bool GraphicsOpen() { return g.open; }

bool SetPictureMode(bool on) {
  if (on == g.picturing) return on && g.vsyncPaces;
  g.picturing = on;
  g.building.clear();
  g.latest.clear();
  g.previous.clear();
  g.motions.clear();
  g.motionOpen = false;
  g.cut = true;
  if (!g.open) return false;
  if (!on) {
    ChooseSwapInterval();
    return false;
  }
#ifdef __EMSCRIPTEN__
  // The browser shows the canvas at the display's refresh, when it calls the page.
  return true;
#else
  // One picture a refresh at whatever rate the display runs: vsync, unless the display does not
  // say its rate or the driver refuses.
  g.vsyncPaces = g.refresh > 0 && SDL_GL_SetSwapInterval(1) == 0;
  if (!g.vsyncPaces) SDL_GL_SetSwapInterval(0);
  g.quickSwaps = 0;
  return g.vsyncPaces;
#endif
}

bool PictureMode() { return g.picturing; }

int DisplayRefreshHz() { return g.refresh; }

void ToggleFullScreen() {
  if (!g.open) return;
#ifdef __EMSCRIPTEN__
  // The page's full screen: the browser allows it just after a key or a click, which the key
  // that asked for it was. The page letterboxes the canvas either way.
  g.fullScreen = EM_ASM_INT({ return Module.starwrackToggleFullScreen ? Module.starwrackToggleFullScreen() : 0; }) != 0;
  return;
#endif
  if (g.fullScreen) {
    SDL_SetWindowFullscreen(g.window, 0);
    int w = 0, h = 0;
    FitWindowedSize(g.window, w, h);
    SDL_SetWindowSize(g.window, w, h);
    SDL_SetWindowPosition(g.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    g.fullScreen = false;
    // Full screen has no frame: the window manager gives it back now.
    AwaitFrame();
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

void SetWindowedSize(int w, int h) {
  g.windowWidth = std::max(w, MIN_WINDOW_WIDTH);
  g.windowHeight = std::max(h, MIN_WINDOW_HEIGHT);
}

void GetWindowedSize(int& w, int& h) {
  w = g.windowWidth;
  h = g.windowHeight;
}

void SetWindowClass(const std::string& name) {
  // This SDL reads the class from its environment only, once, when its video starts; without
  // it the class is the executable's file name.
  setenv("SDL_VIDEO_X11_WMCLASS", name.c_str(), 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", name.c_str(), 0);
}

bool SetWindowIcon(const std::string& path) {
  std::vector<unsigned char> bytes;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error = "cannot be read";
  if (!ReadWholeFile(path, bytes, data, size) || !DecodePng(data, size, rgba, w, h, error)) {
    std::fprintf(stderr, "SetWindowIcon: '%s': %s\n", path.c_str(), error.c_str());
    return false;
  }
  g.icon = std::move(rgba);
  g.iconWidth = w;
  g.iconHeight = h;
  if (g.open) ApplyIcon(g.window);
  return true;
}

void GetWindowIconSize(int& w, int& h) {
  w = g.icon.empty() ? 0 : g.iconWidth;
  h = g.icon.empty() ? 0 : g.iconHeight;
}

namespace gfx {

namespace {

// A side of the window that is one of the desktop's limits (the display's, its room for
// windows, that room less the window manager's frame) while the remembered side is longer: the
// game, or the system on its behalf, shrank the window to fit this desktop, on opening or on
// leaving full screen, and the resizes that say so may come in any order. The longer side stays
// remembered: here it is shrunk to the same length again, and a larger display has room for it.
bool ShrunkToFit(int side, int remembered, std::initializer_list<int> limits) {
  if (side >= remembered) return false;
  return std::find(limits.begin(), limits.end(), side) != limits.end();
}

}  // namespace

// Only a plain window's size is the player's choice: full screen and maximised sizes are the
// desktop's, and the window returns from them to the size before.
void WindowResized(int w, int h) {
  if (!g.open || g.fullScreen) return;
  const Uint32 taken = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED;
  if (SDL_GetWindowFlags(g.window) & taken) return;
  // Shrunk to fit this desktop: a larger display still opens the window at the player's size.
  if (w == g.fittedWidth && h == g.fittedHeight) return;
  const int display = SDL_GetWindowDisplayIndex(g.window);
  SDL_Rect screen, room;
  if (display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0 &&
      SDL_GetDisplayUsableBounds(display, &room) == 0) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(g.window, &top, &left, &bottom, &right) != 0) {
      top = left = bottom = right = 0;
    }
    if (ShrunkToFit(w, g.windowWidth, {screen.w, room.w, room.w - left - right})) {
      w = g.windowWidth;
    }
    if (ShrunkToFit(h, g.windowHeight, {screen.h, room.h, room.h - top - bottom})) {
      h = g.windowHeight;
    }
  }
  SetWindowedSize(w, h);
}

// The size given at opening fits the desktop's room for windows, but the window manager then
// adds its title bar and borders around it: a window as tall as the room would have its bottom
// off screen. Once the frame is known, the window shrinks, where it must, and moves so that
// the whole of it, frame included, lies in the room.
void FitFrameIntoDesktop() {
  if (!g.open || g.fullScreen) {
    g.frameToFit = false;
    return;
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(g.window, &top, &left, &bottom, &right) != 0 ||
      top + left + bottom + right == 0) {
    if (SDL_TICKS_PASSED(SDL_GetTicks(), g.frameDeadline)) g.frameToFit = false;
    return;
  }
  g.frameToFit = false;
  if (SDL_GetWindowFlags(g.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
  const int display = SDL_GetWindowDisplayIndex(g.window);
  SDL_Rect room;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &room) != 0 || room.w <= 0 ||
      room.h <= 0) {
    return;
  }
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(g.window, &x, &y);
  SDL_GetWindowSize(g.window, &w, &h);
  const int fitW = std::max(std::min(w, room.w - left - right), MIN_WINDOW_WIDTH);
  const int fitH = std::max(std::min(h, room.h - top - bottom), MIN_WINDOW_HEIGHT);
  const bool inside = x - left >= room.x && y - top >= room.y &&
                      x + w + right <= room.x + room.w && y + h + bottom <= room.y + room.h;
  if (fitW == w && fitH == h && inside) return;
  if (fitW != w || fitH != h) {
    g.fittedWidth = fitW;
    g.fittedHeight = fitH;
    SDL_SetWindowSize(g.window, fitW, fitH);
  }
  // Centred in the room, frame included; on a room too small even for the smallest window, the
  // title bar stays on screen.
  SDL_SetWindowPosition(g.window, room.x + left + std::max(0, (room.w - left - right - fitW) / 2),
                        room.y + top + std::max(0, (room.h - top - bottom - fitH) / 2));
}

}  // namespace gfx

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

// ---- backend and counters ------------------------------------------------------------------

void SetGraphicsBackend(GraphicsBackend backend) {
  if (backend == g.backend) return;
  if (Drawing()) Flush();
  g.backend = backend;
}

GraphicsStats LastFrameStats() { return g.last; }
