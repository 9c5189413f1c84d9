// The game's drawing layer: an 800x600 logical frame with its origin, colour, alpha, blend,
// rotation and scale state, the shapes, bitmap text and images. OpenGL sits behind it; nothing
// above src/platform includes a GL or SDL header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

// Blend modes.
constexpr int MASKBLEND = 1;   ///< no blending; alpha below 0.5 is discarded (the default)
constexpr int LIGHTBLEND = 4;  ///< source colour times alpha added to the target
constexpr int SHADEBLEND = 5;  ///< target multiplied by the source colour

/// Opens the display: a window showing the w x h logical frame. A non-zero depth asks for full
/// screen (the desktop's mode, the frame scaled and letterboxed); hz is the pace of FlipScreen.
/// Falls back to a window when full screen cannot be had; hz 0 leaves the pace to the display.
/// Returns false when no display at all.
bool OpenGraphics(int w, int h, int depth, int hz, int flags);
/// Closes the display and frees every GL resource. Images made before become empty.
void CloseGraphics();
bool GraphicsOpen();
/// Switches between full screen and a window (Alt+Enter).
void ToggleFullScreen();
/// True while the open display shows full screen (false for a window, or when closed).
bool GraphicsFullScreen();
/// For tests of the fall-back to a window: while refused, every request for full screen fails
/// where the system would report it (opening the display, Alt+Enter), as on a display that
/// cannot show it.
void RefuseFullScreen(bool refuse);
int GraphicsWidth();
int GraphicsHeight();

/// The smallest window the player can size: half the frame each way, still legible.
constexpr int MIN_WINDOW_WIDTH = 400;
constexpr int MIN_WINDOW_HEIGHT = 300;
/// The size the window opens at, and returns to from full screen; raised to the smallest
/// window, and fitted to the desktop when the window opens. The frame's own size until set.
void SetWindowedSize(int w, int h);
/// The window's size as the player last left it in a window: what SetWindowedSize gave, then
/// every resize by the window manager while the window is neither full screen nor maximised.
void GetWindowedSize(int& w, int& h);
/// The picture the window carries as its icon in the task bar and window lists: a PNG path as
/// LoadImage takes it. Kept for every window opened later. False, with one line on stderr,
/// when it cannot be read; the icon before it stays.
bool SetWindowIcon(const std::string& path);
/// The size of the icon windows carry; 0 x 0 without one.
void GetWindowIconSize(int& w, int& h);
/// The class every window carries (X11's WM_CLASS, Wayland's app id): desktop shells match a
/// window to the desktop entry that started it by it. Takes effect when the video starts, so it
/// is called before the display is first checked or opened; a class the player set for SDL
/// (SDL_VIDEO_X11_WMCLASS, SDL_VIDEO_WAYLAND_WMCLASS) is kept.
void SetWindowClass(const std::string& name);

/// Draws over every frame just before FlipScreen presents it, whatever drew the frame (the
/// game's own overlays); null for none. Not called while drawing is dropped.
void SetFrameOverlay(std::function<void()> overlay);

/// Clears the logical frame to black.
void ClearScreen();
/// Shows the logical frame, pumps the window's events into the input state, then paces the loop
/// to the rate given to OpenGraphics (unless the clock is virtual). sync -1: the default pacing;
/// 0: no waiting.
void FlipScreen(int sync = -1);
/// The frame after the one being shown is due `ms` after it was due, instead of a period of the
/// rate given to OpenGraphics later: a replay keeps the pace of the run it plays back. For one
/// frame; it waits for its time even where the display's refresh would otherwise pace.
void PaceNextFrame(double ms);

// Smooth motion. The game steps at its own rate while the display shows a picture at each of
// its refreshes. In picture mode FlipScreen keeps the step's frame as a picture instead of
// showing it (and neither pumps events nor waits); PresentPicture shows the latest picture with
// everything drawn inside BeginMotion/EndMotion placed between its place in the picture before
// and its place in the latest one, by the time elapsed since the latest step.

/// Picture mode on or off. On, it asks the display for vsync at whatever rate it runs; off, the
/// swap interval is as OpenGraphics chose it. True when picture mode is on with vsync had.
bool SetPictureMode(bool on);
bool PictureMode();
/// The display's refresh as it reports it, Hz; 0 when it does not say.
int DisplayRefreshHz();
/// A thing that moves from one place to another farther than this many pixels between two
/// pictures jumped there (wrapped, respawned): it is drawn at the new place, never between.
constexpr float MOTION_JUMP = 100;
/// The same for a turn, in degrees.
constexpr float MOTION_JUMP_ANGLE = 90;
/// What is drawn from here to EndMotion is one thing that moves: `key` names it from picture to
/// picture (no other thing of the picture has it), (x, y) is its place (drawing position, the
/// origin added) and angle its turn in degrees as SetRotation takes it. Several runs of drawing
/// may carry one key, all at the same place.
void BeginMotion(std::uint64_t key, float x, float y, float angle = 0);
void EndMotion();
/// The next picture begins a new screen: nothing in it is drawn between.
void CutPicture();
/// Shows the latest picture with what moves `alpha` (0 to 1) of the way from its place in the
/// picture before to its place in the latest. Where vsync is on the swap waits for the display.
/// Nothing of the game changes.
void PresentPicture(double alpha);
/// PresentPicture's drawing without the present: the picture stays on the frame, to be read
/// back.
void DrawPicture(double alpha);
/// Where the latest picture, shown at `alpha`, places the thing named `key` (frame pixels);
/// false when the picture has no such thing. For the benchmark and tests.
bool ShownPlace(std::uint64_t key, double alpha, float& x, float& y);

void SetColor(int r, int g, int b);  ///< 0..255 each; default white
void GetColor(int& r, int& g, int& b);
void SetAlpha(float a);              ///< 0..1; default 1
float GetAlpha();
void SetLineWidth(float w);          ///< pixels; default 1
float GetLineWidth();
void SetBlend(int mode);             ///< MASKBLEND, LIGHTBLEND or SHADEBLEND
int GetBlend();
void SetRotation(float degrees);     ///< about the drawn point, positive turns clockwise
float GetRotation();
void SetScale(float sx, float sy);   ///< about the drawn point
void GetScale(float& sx, float& sy);
void SetOrigin(float x, float y);    ///< added to every drawing position; y grows downward
void GetOrigin(float& x, float& y);

/// A line of the current width; both end points are lit.
void DrawLine(float x1, float y1, float x2, float y2);
/// A filled rectangle with its top-left corner at (x, y), turned and scaled about that corner.
void DrawRect(float x, float y, float w, float h);
/// A filled ellipse inside the rectangle (x, y, w, h).
void DrawOval(float x, float y, float w, float h);
/// A filled polygon from x, y pairs; outlines may be concave.
void DrawPoly(const float* xy, int pointCount);
void DrawPoly(const std::vector<float>& xy);
/// Bitmap text with its top-left corner at (x, y), in the current colour, scale and rotation.
void DrawText(const std::string& text, float x, float y);
int TextWidth(const std::string& text);
int TextHeight(const std::string& text);

/// After AutoMidHandle(true), images loaded or created get their handle at their centre.
void AutoMidHandle(bool on);
/// Draws one frame of an image with its handle at (x, y), with the current state.
void DrawImage(const TImage* image, float x, float y, int frame = 0);
inline void DrawImage(const TImagePtr& image, float x, float y, int frame = 0) {
  DrawImage(image.get(), x, y, frame);
}

/// The drawing state (colour, alpha, line width, blend, rotation, scale, origin) as it was when
/// this was made, put back when it goes.
class SavedDrawingState {
 public:
  SavedDrawingState();
  ~SavedDrawingState();
  SavedDrawingState(const SavedDrawingState&) = delete;
  SavedDrawingState& operator=(const SavedDrawingState&) = delete;

 private:
  int _r = 0, _g = 0, _b = 0, _blend = MASKBLEND;
  float _alpha = 1, _lineWidth = 1, _rotation = 0, _scaleX = 1, _scaleY = 1;
  float _originX = 0, _originY = 0;
};

/// Drawing that comes out the same frame after frame, such as a screen's fixed lettering, kept
/// as a picture: drawn once into a layer the size of the frame, then copied from it where it
/// has pixels. A software driver pays for every shape drawn, and a screen of lettering is a
/// thousand lines. The layer is kept only when, copied so, it gives the frame the very pixels
/// the drawing gave it; drawing that blends (any mode but MASKBLEND) is never kept. What cannot
/// be kept is drawn afresh every time.
class KeptDrawing {
 public:
  KeptDrawing() = default;
  ~KeptDrawing();
  KeptDrawing(const KeptDrawing&) = delete;
  KeptDrawing& operator=(const KeptDrawing&) = delete;
  /// Shows what draw() draws. draw() runs until it is kept: the first time it is shown, the
  /// next (when it is kept), and so again after the version or the origin changed or the
  /// display was opened anew. The drawing state is the same afterwards as before, whether
  /// draw() ran or not.
  void show(int version, const std::function<void()>& draw);

 private:
  void keep(const std::function<void()>& draw);

  unsigned _texture = 0, _generation = 0;  ///< the layer, and the display it was made on
  unsigned _shownOn = 0;  ///< the display it was last shown on
  int _version = 0;
  float _originX = 0, _originY = 0;
  bool _direct = false;  ///< the frame was drawn straight into the window
  bool _kept = false;
  bool _turned = false;     ///< the layer was drawn turned over
  bool _everyTime = false;  ///< it cannot be kept: drawn on the frame every time
  std::vector<int> _boxes;  ///< x0, y0, x1, y1 of each rectangle that has pixels, y down
};

/// Loads a PNG: "incbin::" plus a registered name reads an embedded file, anything else a file
/// on disk. Flags: FILTEREDIMAGE 4, MIPMAPPEDIMAGE 2 (6 = both). Null (with a one-line message
/// on stderr) when the file is missing or does not decode. Without an open display the image
/// keeps its pixels and goes to the GPU when first drawn.
TImagePtr LoadImage(const std::string& path, int flags);
/// Loads a strip of count frames of cellW x cellH, cut left to right starting at frame first.
TImagePtr LoadAnimImage(const std::string& path, int cellW, int cellH, int first, int count,
                        int flags);
/// LoadAnimImage without the display, safe on any thread (start-up decodes images on a second
/// thread while the display opens): the handle is at the centre when midHandle is true, and the
/// pixels wait for UploadImage or the first draw.
TImagePtr DecodeAnimImage(const std::string& path, int cellW, int cellH, int first, int count,
                          int flags, bool midHandle);
/// Puts an image's waiting pixels on the open display now, so that its first draw costs no
/// upload. Nothing happens without a display or for an image already there.
void UploadImage(TImage* image);
/// An empty (transparent) image of frames frames w x h, to be filled by GrabImage.
TImagePtr CreateImage(int w, int h, int frames = 1, int flags = 9);
/// Copies the frame rectangle of the image's size, top-left at logical pixel (x, y), into the
/// image's frame; black becomes transparent. The texture stays on the GPU.
void GrabImage(TImage* image, int x, int y, int frame = 0);
/// Paints frame `frame` of `target` afresh, as a white polygon with `fill` multiplied in and
/// grabbed would, without the frame: the polygon (pointCount points xy, pixels about the
/// middle of the target, y down) filled with frame `fillFrame` of `fill`, drawn at its handle
/// on the middle and scaled by `fillScale`; the rest, and the fill's black, transparent. The
/// drawing state is neither used nor changed. One GL draw, all on the GPU.
void FillPolyIntoImage(TImage* target, int frame, const float* xy, int pointCount,
                       const TImage* fill, int fillFrame, float fillScale);

constexpr int FILTEREDIMAGE = 4;
constexpr int MIPMAPPEDIMAGE = 2;

/// Reads back the logical frame as RGBA rows, top row first (tests and screenshots).
std::vector<std::uint8_t> ReadPixels(int x, int y, int w, int h);
/// Saves the logical frame as a PNG file; false when it cannot be written.
bool SaveScreenshot(const std::string& path);

/// How drawing is carried out. The GL backend draws; the null backend takes every call and
/// drops it, so that the game's own work can be measured without the driver's.
enum class GraphicsBackend { GL, Null };
void SetGraphicsBackend(GraphicsBackend backend);

/// Counters of the last presented frame, for the benchmark.
struct GraphicsStats {
  int drawCalls = 0;    ///< GL draw calls issued in the frame
  int vertices = 0;     ///< vertices submitted in the frame
  /// Passes over the whole frame that put it on the window: 0 when it was drawn there.
  int presentPasses = 0;
};
GraphicsStats LastFrameStats();
