// What the display server itself says of the game's window, where SDL's own record may be
// wrong. Private to src/platform/graphics.
#pragma once

struct SDL_Window;

/// The size in pixels of the window's drawable as the display server has it. SDL records a
/// full-screen window at the desktop's size as soon as full screen is asked for, but without a
/// window manager (a bare X server) the request is never carried out and the window keeps its
/// first size. Falls back to SDL's record where the server cannot be asked (not X11).
void NativeDrawableSize(SDL_Window* window, int& w, int& h);
