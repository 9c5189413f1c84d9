#include "platform/App.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <utility>

#include "platform/Graphics.h"
#include "platform/Sound.h"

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
  std::exit(0);
}

void SetEndProgramHandler(std::function<void()> handler) {
  endProgramHandler = std::move(handler);
}

void HideMouse() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

void EndThread() { SDL_TLSCleanup(); }
