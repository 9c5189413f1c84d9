/*
 * Gets the drawable size from SDL, then on an X11 build replaces it with the size the X server
 * reports for the window, but only when that query succeeds with both sides positive.
 */
#include "platform/graphics/NativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Last: Xlib's macros (None, Bool, Status...) would clash with names above.
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

void NativeDrawableSize(SDL_Window* window, int& w, int& h) {
  SDL_GL_GetDrawableSize(window, &w, &h);
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Another window system, or a failed WM query, keeps SDL's figures.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) &&
      attributes.width > 0 && attributes.height > 0) {
    w = attributes.width;
    h = attributes.height;
  }
#endif
}
