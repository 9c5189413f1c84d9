#include "platform/loop/App.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <atomic>
#include <cstdlib>
#include <utility>

#include "platform/graphics/Graphics.h"
#include "platform/sound/Sound.h"

namespace {
std::atomic<bool> terminateRequested{false};
std::function<void()> endProgramHandler;
}  // namespace

bool AppTerminate() { return terminateRequested.load(); }
void RequestTerminate() { terminateRequested.store(true); }
void ClearTerminate() { terminateRequested.store(false); }

void EndProgram() {
  if (endProgramHandler) {
    endProgramHandler();
    return;
  }
  // Sound first, so that nothing is mixed from freed data; then the display, so that images
  // still held by globals are emptied while the GL context exists.
  // SDL itself stays loaded to the end: the window is gone, and unloading the GL driver now
  // would only hide its own small leaks from the sanitizer's check at exit.
  CloseSoundDevice();
  if (GraphicsOpen()) CloseGraphics();
#ifdef __EMSCRIPTEN__
  // The browser stops calling the game's frames, and the runtime ends as a program does (the
  // globals' destructors keep what is unsaved); the page then says the game has ended.
  emscripten_cancel_main_loop();
  emscripten_force_exit(0);
#else
  std::exit(0);
#endif
}

void SetEndProgramHandler(std::function<void()> handler) {
  endProgramHandler = std::move(handler);
}

void HideMouse() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

void EndThread() { SDL_TLSCleanup(); }
