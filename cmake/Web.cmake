# The browser build (configured with Debian's `emcmake cmake`, which sets EMSCRIPTEN): the game's
# libraries come from the folder scripts/build-web-deps.sh built them in from Debian's
# sources, instead of from the system. Emscripten's own ports of them would download from the
# internet, and -lSDL2_mixer would silently pick the port: every library is linked by its path.
# Sets STARWRACK_PLATFORM_LIBRARIES and STARWRACK_WEB_LINK_OPTIONS.

if(DEFINED ENV{XDG_CACHE_HOME})
  set(web_deps_default "$ENV{XDG_CACHE_HOME}/starwrack/web-deps")
else()
  set(web_deps_default "$ENV{HOME}/.cache/starwrack/web-deps")
endif()
set(STARWRACK_WEB_DEPS "${web_deps_default}" CACHE PATH
    "Where scripts/build-web-deps.sh put the browser build's libraries")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/cmake/web/deps.txt")

# One imported library per line of cmake/web/deps.txt: NAME VERSION ... names the folder.
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/web/deps.txt" web_dep_lines REGEX "^[A-Za-z]")
foreach(line IN LISTS web_dep_lines)
  string(REGEX MATCH "^([A-Za-z0-9_]+)[ \t]+([^ \t]+)" _ "${line}")
  set(web_dep_${CMAKE_MATCH_1} "${STARWRACK_WEB_DEPS}/${CMAKE_MATCH_1}-${CMAKE_MATCH_2}")
endforeach()

function(starwrack_web_library target dir archive include)
  if(NOT EXISTS "${dir}/lib/${archive}")
    message(FATAL_ERROR "${dir}/lib/${archive} is missing: run scripts/install-web-deps.sh "
                        "and scripts/build-web-deps.sh first")
  endif()
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${dir}/lib/${archive}"
    INTERFACE_INCLUDE_DIRECTORIES "${dir}/${include}"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

starwrack_web_library(web::zlib "${web_dep_zlib}" libz.a include)
starwrack_web_library(web::png "${web_dep_libpng}" libpng.a include web::zlib)
starwrack_web_library(web::box2d "${web_dep_box2d}" libbox2d.a include)
starwrack_web_library(web::SDL2 "${web_dep_SDL2}" libSDL2.a include/SDL2)
starwrack_web_library(web::SDL2_mixer "${web_dep_SDL2_mixer}" libSDL2_mixer.a include/SDL2 web::SDL2)

set(STARWRACK_PLATFORM_LIBRARIES web::SDL2 web::SDL2_mixer web::png web::box2d web::zlib)

# Keeps Emscripten's own SDL (its JavaScript SDL 1 and that one's headers) out of the build.
add_compile_options(-sUSE_SDL=0)

# WebGL 2 is OpenGL ES 3.0; the high-score table and the settings live in IndexedDB through
# IDBFS; SDL's audio resumes the browser's audio context (suspended until the first key or
# click) through a helper that Emscripten only links when asked for.
# The helpers' names begin with a dollar sign, which a build tool's command line would eat: emcc
# reads them from a file.
set(web_library_funcs "${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.json")
file(WRITE "${web_library_funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set(STARWRACK_WEB_LINK_OPTIONS
  -sUSE_SDL=0
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -lidbfs.js
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_library_funcs}")

# The page: the game's frame letterboxed into the browser window, a full-screen button, a line
# for what the player must know (loading, sound waiting for a key, the game's end). It and the
# game's .js and .wasm go into one folder, served as they are.
set(STARWRACK_WEB_PAGE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/build-web" CACHE PATH
    "Where the browser build puts index.html, starwrack.js and starwrack.wasm")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/src/platform/loop/web/index.html"
               "${STARWRACK_WEB_PAGE_DIR}/index.html" COPYONLY)
# The page's icon is the desktop's.
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/assets/Icons/starwrack-32.png"
               "${STARWRACK_WEB_PAGE_DIR}/favicon.png" COPYONLY)
set(STARWRACK_WEB_PRE_JS "${CMAKE_CURRENT_SOURCE_DIR}/src/platform/files/web/storage.js")
list(APPEND STARWRACK_WEB_LINK_OPTIONS
  "--pre-js=${STARWRACK_WEB_PRE_JS}"
  # The game's end runs the globals' destructors, which keep unsaved settings, as on the desktop.
  -sEXIT_RUNTIME=1)
