// The drawing layer's shared state, and what its parts (the window and GL set-up, the draw
// queue, images, lettering, the present) use of one another. Private to src/platform.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/loop/FrameSchedule.h"
#include "platform/graphics/GLFunctions.h"
#include "platform/graphics/Graphics.h"

namespace gfx {

using SteadyClock = std::chrono::steady_clock;

struct Vertex {
  float x, y;            // logical frame pixels, y down
  float u, v, layer;     // texture coordinates; layer is the image frame
  std::uint32_t rgba;    // colour and alpha, one byte each in that order
};
static_assert(sizeof(Vertex) == 24, "the vertex layout below assumes 24 bytes");

// Draws count indices from first; they point into the vertices from firstVertex on, which
// are the command's own.
struct DrawCommand {
  GLuint texture;
  int blend;
  int first;
  int count;
  int firstVertex;
  int vertexCount;
};

// The screen rectangle a queued command covers.
// One thing that moves, in a picture: the vertices [first, last) drawn for it, its place and
// turn there, and how far back its place in the picture before lies (moves false when it was
// not there or jumped).
struct Motion {
  std::uint64_t key;
  float x, y, angle;
  std::size_t first, last;
  bool moves = false;
  float dx = 0, dy = 0, dAngle = 0;
};

// A step's frame kept as drawn, to be shown at every refresh until the next step's.
struct Picture {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<DrawCommand> commands;
  std::vector<Motion> motions;
  bool joined = false;  // continues the picture before: the same screen
  bool any = false;     // a step has made it
  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    motions.clear();
    joined = false;
    any = false;
  }
};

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

// The draw programs: one for each kind of draw (images and text; plain shapes, which need no
// texture; ovals) and each blend mode.
enum DrawShape { DRAW_IMAGE, DRAW_PLAIN, DRAW_OVAL, DRAW_SHAPES };
constexpr int kDrawBlends[] = {MASKBLEND, LIGHTBLEND, SHADEBLEND, CUT_OUT_BLEND};
constexpr int DRAW_BLENDS = sizeof kDrawBlends / sizeof kDrawBlends[0];
struct DrawProgram {
  GLuint program = 0;
  GLint uFrameSize = -1;
  GLint uUp = -1;
  bool failed = false;  // did not link; not tried again
};

struct GraphicsState {
  // The display.
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoReady = false;
  bool open = false;
  // False for a frame that will not be shown: the browser shows only the last of the frames it
  // runs at one refresh of the display. Such a frame's drawing onto the screen is dropped (its
  // drawing into images is not), and the frame keeps the last one shown.
  bool presentFrame = true;
  bool fullScreen = false;
  bool fullScreenRefused = false;  ///< tests: full screen fails as on a display that refuses it
  int width = 800;
  int height = 600;
  int hz = 85;
  // The window's size when it is not full screen, and the icon it carries (RGBA rows).
  int windowWidth = 800;
  int windowHeight = 600;
  // A window just opened, or back from full screen, waits for the window manager's frame
  // around it (title bar, borders) until frameDeadline (SDL_GetTicks), to be fitted with it
  // into the desktop; the size that fit gave it is the desktop's, not the player's.
  bool frameToFit = false;
  Uint32 frameDeadline = 0;
  int fittedWidth = 0, fittedHeight = 0;
  std::vector<std::uint8_t> icon;
  int iconWidth = 0, iconHeight = 0;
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
  DrawProgram drawPrograms[DRAW_SHAPES][DRAW_BLENDS];  // each linked when first drawn with
  float wayUp = 1;  // the draw programs' uUp
  GLuint grabProgram = 0, presentProgram = 0;
  GLint uGrabFrom = -1, uGrabFrameSize = -1;
  GLuint vertexArray = 0, emptyVertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
  // The frame as one quad, drawn onto the window to present it.
  GLuint presentArray = 0, presentBuffer = 0;
  GLint presentFilter = 0;
  std::size_t vertexBufferBytes = 0, indexBufferBytes = 0;
  GLuint frameTexture = 0, frameBuffer = 0, grabBuffer = 0;
  // While a kept drawing is drawn, the frame's drawing goes into its layer instead.
  GLuint keptBuffer = 0;
  bool keeping = false;
  // The frame is drawn straight into the window's back buffer, which is its size; otherwise
  // into frameTexture, which the present then scales onto the window.
  bool direct = false;
  // The swap of the window's surface returns before the frame is drawn (an off-screen
  // surface's does nothing).
  bool swapWaitsForNothing = false;
  GLuint whiteTexture = 0, fontTexture = 0;
  // White too; queued with it, drawing goes through the oval program.
  GLuint ovalTexture = 0;

  // The frame's queued drawing; the buffers keep their size from frame to frame.
  std::vector<Vertex> vertices;
  std::size_t used = 0;
  // Triangles as indices into the vertices: a quad is four vertices, not six, for the
  // driver's vertex stage to process.
  std::vector<std::uint32_t> indices;
  std::size_t indicesUsed = 0;
  std::vector<DrawCommand> commands;
  std::vector<int> polyTriangles, polyWork;
  std::vector<Vertex> cutOutVertices;  // FillPolyIntoImage's, kept from call to call
  // Scratch space of RegroupCommands.
  std::vector<Box> boxes;
  std::vector<int> nextInBatch;
  std::vector<Batch> batches;
  std::vector<Vertex> batchVertices;
  std::vector<std::uint32_t> batchIndices;
  std::vector<DrawCommand> batchCommands;

  GraphicsStats current, last;

  // Picture mode (smooth motion): each step's frame is kept, not shown; PresentPicture shows it.
  bool picturing = false;
  bool presenting = false;  // PresentPicture's own flush: not part of a step's picture
  bool clearPending = false;  // the step cleared its frame: cleared on GL at its first flush
  Picture building, latest, previous;
  std::vector<Motion> motions;  // of what is queued, vertices counted in the queue
  bool motionOpen = false;
  bool cut = true;  // the next picture begins a new screen
  int refresh = 0;  // the display's refresh, Hz, as it reports it; 0 unknown

  // Pacing.
  bool vsyncPaces = false;
  int quickSwaps = 0;
  SteadyClock::time_point lastFlip{};
  FrameSchedule schedule;
  // The coming frame's own length (PaceNextFrame); zero: a period of the schedule.
  SteadyClock::duration nextPeriod{};
};

// Never destroyed: images held by globals release their textures during static destruction.
extern GraphicsState& g;

inline bool Drawing() { return g.open && g.backend == GraphicsBackend::GL; }

// The logical position of a point given relative to an anchor, with rotation and scale applied
// about the anchor.
struct Point {
  float x, y;
};
inline Point Transform(float ax, float ay, float px, float py) {
  return {ax + px * g.ix + py * g.iy, ay + px * g.jx + py * g.jy};
}

// The draw queue.
Vertex* Queue(int count, GLuint texture);
void QueueQuad(GLuint texture, const Point (&c)[4], float u0, float v0, float u1, float v1,
               float layer);
void SetBlendState(int blend);
// The program that draws with the texture in the blend mode, linked now if it is the first
// time; its program is 0 where it does not link.
const DrawProgram& ProgramFor(GLuint texture, int blend);
// The way up of everything the draw programs draw: 1 as the frame is drawn, -1 turned over.
void SetWayUp(float up);
void BindFrame();
void UploadVertices(const Vertex* vertices, std::size_t count);
void Flush();
/// Picture mode: puts what is queued into the step's picture (the queue stays as it is).
void KeepQueued();
void FlushIfQueued(GLuint texture);

// The window: a resize the window manager reports (Events).
void WindowResized(int w, int h);
// Once a frame, after the window's events: fits the window, frame included, into the desktop
// when the window manager's frame has come since the window opened.
void FitFrameIntoDesktop();

// A file's bytes, from the embedded files ("incbin::" paths) or the disk; bytes holds them when
// they come from the disk.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes,
                   const unsigned char*& data, std::size_t& size);

// Images and lettering: their textures.
GLuint MakeArrayTexture(int w, int h, int layers, int flags, const std::uint8_t* pixels);
GLuint MakeFontTexture();

}  // namespace gfx
