/*
 * Defines one null pointer in gl for each entry of the function list, and fills each from the
 * current context through SDL.
 */
#include "platform/graphics/GLFunctions.h"

#include <SDL.h>

namespace gl {
#define STARWRACK_GL_DEFINE(type, name) type name = nullptr;
STARWRACK_GL_FUNCTIONS(STARWRACK_GL_DEFINE)
#undef STARWRACK_GL_DEFINE

bool LoadFunctions(const char*& missing) {
// Stops at the first name the driver lacks, leaving the later pointers unchanged.
#define STARWRACK_GL_LOAD(type, name)                                    \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));           \
  if (!name) {                                                           \
    missing = #name;                                                     \
    return false;                                                        \
  }
  STARWRACK_GL_FUNCTIONS(STARWRACK_GL_LOAD)
#undef STARWRACK_GL_LOAD
  return true;
}
}  // namespace gl
