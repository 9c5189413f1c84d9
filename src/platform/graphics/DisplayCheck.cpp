/*
 * Opens SDL's video and decides whether it reaches a screen a player can see, writing the reason
 * to stderr when it does not. A driver that draws only into memory passes only when it was named
 * through the video-driver hint.
 */
#include "platform/graphics/DisplayCheck.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

// The drivers that show nothing on any screen.
bool ShowsNothing(const char* driver) {
  // A null name, as when no video is open, becomes empty and so counts as a driver that shows
  // something.
  const std::string name = driver ? driver : "";
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

// The display the system was pointed at, for the message.
std::string WhichDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(variable);
    // The first of the two variables that is set and not empty names the display, e.g. DISPLAY=:0
    // gives "DISPLAY=:0 cannot be opened".
    if (value && *value) return std::string(variable) + "=" + value + " cannot be opened";
  }
  return "DISPLAY is not set";
}

void Report(const std::string& cause) {
  std::fprintf(stderr, "No display (%s): the game cannot be shown.\n", cause.c_str());
}

}  // namespace

bool VideoShowsNothing() { return ShowsNothing(SDL_GetCurrentVideoDriver()); }

bool CheckDisplay() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Report(WhichDisplay() + ": " + SDL_GetError());
    return false;
  }
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  // A driver named in the hint is kept even when it shows nothing.
  if ((asked && *asked) || !ShowsNothing(SDL_GetCurrentVideoDriver())) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  Report(WhichDisplay());
  return false;
}
