#!/usr/bin/env bash
# Builds the libraries of the browser version of STARWRACK with Debian's Emscripten, from the
# Debian sources that scripts/install-web-deps.sh unpacked, each into <name>-<version>/ of the
# browser libraries' folder (~/.cache/starwrack/web-deps, or STARWRACK_WEB_DEPS) as a static
# library (lib/) and its headers (include/).
#
# Each library is compiled straight from its source list with a configuration fixed for this one
# target, not through its own configure script: a configure run under Emscripten costs one emcc
# start per check (about 320 checks and ten minutes for SDL2 on two cores), and every answer is
# already known for the browser. SDL2 ships its browser configuration (SDL_config_emscripten.h,
# which its SDL_config.h picks under Emscripten); the other four need a define or two.
#
# A library is built once per version: it is built again only when its Debian version, this
# script or the compiler changes, and every checkout on the machine uses it. Checkouts building at
# once take the folder in turn. STARWRACK_WEB_JOBS sets the parallel compiles (default 2).
set -Eeuo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps_dir="${STARWRACK_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/starwrack/web-deps}"
src_root="$deps_dir/src"
jobs="${STARWRACK_WEB_JOBS:-2}"

for tool in emcc em++ emar; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-web-deps: $tool is missing; run scripts/install-web-deps.sh first" >&2
    exit 1
  fi
done

# A command that fails stops the build and says which one, so that no failure is silent.
trap 'echo "build-web-deps: \"$BASH_COMMAND\" failed (exit $?) at line $LINENO" >&2' ERR

# What a built library depends on besides its own sources: a change to any rebuilds it. The
# compiler's version is its first line, taken from the whole output: a reader that left the pipe
# after one line (head -n1) could kill emcc with SIGPIPE, which pipefail made a failure.
script_hash="$(sha256sum "${BASH_SOURCE[0]}")"
emcc_version="$(emcc --version)"
recipe_key="${script_hash%% *} ${emcc_version%%$'\n'*}"

# Third-party code, built as its upstream builds it for release: warnings are theirs to read.
# -sUSE_SDL=0 keeps Emscripten's own SDL headers out of the include path. No NDEBUG: Debian's
# desktop packages keep their assertions (Box2D's among them), so the browser's do too.
common_flags=(-O2 -w -sUSE_SDL=0)

declare -A version=() debian_version=()
order=()
while read -r name ver _package debver; do
  case "$name" in '' | '#'*) continue ;; esac
  version[$name]=$ver
  debian_version[$name]=$debver
  order+=("$name")
done <"$root/cmake/web/deps.txt"

prefix_of() { echo "$deps_dir/$1-${version[$1]}"; }

# Waits for one of the compiles under way; a failed one stops the build once the rest are done.
wait_one() {
  if ! wait -n; then
    wait
    echo "build-web-deps: compiling for $(basename "$1") failed" >&2
    exit 1
  fi
}

# Compiles the given sources (paths relative to the working folder) with the given flags, jobs at
# a time, and archives the objects into the static library $1. Usage:
#   archive LIB OBJDIR FLAG... -- SOURCE...
archive() {
  local lib=$1 obj_dir=$2
  shift 2
  local -a flags=()
  while [ "$1" != "--" ]; do
    flags+=("$1")
    shift
  done
  shift
  mkdir -p "$obj_dir" "$(dirname "$lib")"
  local -a objects=()
  local running=0 source object compiler
  for source in "$@"; do
    object="$obj_dir/$(echo "$source" | tr / _).o"
    objects+=("$object")
    compiler=emcc
    case "$source" in *.cpp) compiler=em++ ;; esac
    "$compiler" "${common_flags[@]}" "${flags[@]}" -c "$source" -o "$object" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait_one "$lib"
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait_one "$lib"
    running=$((running - 1))
  done
  rm -f "$lib"
  emar rcs "$lib" "${objects[@]}"
}

build_zlib() {
  local src=$1 out=$2
  # What zlib's configure does on any Unix: tell zconf.h that unistd.h is there, so that z_off_t
  # is off_t for the library and for every program that includes its header alike.
  sed -i 's/^#ifdef HAVE_UNISTD_H\(.*\) may be/#if 1\1 was/; s/^#ifdef HAVE_STDARG_H\(.*\) may be/#if 1\1 was/' \
    "$src/zconf.h"
  (cd "$src" && archive "$out/lib/libz.a" "$out/obj" -D_LARGEFILE64_SOURCE=1 -DHAVE_HIDDEN -- \
    adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
  mkdir -p "$out/include"
  cp "$src/zlib.h" "$src/zconf.h" "$out/include/"
}

build_libpng() {
  local src=$1 out=$2 zlib
  zlib="$(prefix_of zlib)"
  # The build options every platform's plain makefile uses: the full library, no hardware code
  # (there is none for WebAssembly).
  cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
  (cd "$src" && archive "$out/lib/libpng.a" "$out/obj" -I"$zlib/include" -- \
    png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c \
    pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
  mkdir -p "$out/include"
  cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$out/include/"
}

build_box2d() {
  local src=$1 out=$2
  local -a sources
  mapfile -t sources < <(cd "$src" && find src -name '*.cpp' | sort)
  (cd "$src" && archive "$out/lib/libbox2d.a" "$out/obj" -std=c++11 -Iinclude -Isrc -- \
    "${sources[@]}")
  mkdir -p "$out/include"
  cp -r "$src/include/box2d" "$out/include/"
}

build_SDL2() {
  local src=$1 out=$2
  # The core and the backends SDL_config_emscripten.h selects: the browser's video, audio,
  # joystick (the Gamepad API), power, locale, URL and file-system backends, the dummy and disk
  # audio drivers, and no threads (the browser build runs on one).
  local -a dirs=(
    src src/atomic src/audio src/cpuinfo src/dynapi src/events src/file src/haptic
    src/joystick src/locale src/misc src/power src/render src/sensor src/stdlib src/thread
    src/timer src/video
    src/audio/emscripten src/audio/disk src/audio/dummy
    src/video/emscripten src/video/dummy src/video/yuv2rgb
    src/render/opengles2 src/render/software
    src/joystick/emscripten src/power/emscripten src/filesystem/emscripten src/locale/emscripten
    src/misc/emscripten src/timer/unix src/haptic/dummy src/sensor/dummy src/loadso/dlopen
    src/main/dummy src/thread/generic
  )
  local -a sources
  mapfile -t sources < <(cd "$src" && for d in "${dirs[@]}"; do ls "$d"/*.c; done)
  (cd "$src" && archive "$out/lib/libSDL2.a" "$out/obj" -Iinclude -- "${sources[@]}")
  mkdir -p "$out/include/SDL2"
  cp "$src"/include/*.h "$out/include/SDL2/"
}

build_SDL2_mixer() {
  local src=$1 out=$2 sdl
  sdl="$(prefix_of SDL2)"
  # Only the formats the game plays: WAV, and MP3 through the decoder bundled with the mixer
  # (dr_mp3), which needs no further library. Every other codec compiles to nothing.
  local -a sources
  mapfile -t sources < <(cd "$src" && ls src/*.c src/codecs/*.c)
  (cd "$src" && archive "$out/lib/libSDL2_mixer.a" "$out/obj" -DMUSIC_WAV -DMUSIC_MP3_DRMP3 \
    -I"$sdl/include/SDL2" -Iinclude -Isrc -Isrc/codecs -- "${sources[@]}")
  mkdir -p "$out/include/SDL2"
  cp "$src/include/SDL_mixer.h" "$out/include/SDL2/"
}

mkdir -p "$deps_dir"
exec 9>"$deps_dir/.lock"
flock 9
for name in "${order[@]}"; do
  src="$src_root/$name-${version[$name]}"
  out="$(prefix_of "$name")"
  key="${debian_version[$name]} $recipe_key"
  if [ -f "$out/.built" ] && [ "$(cat "$out/.built")" = "$key" ]; then
    continue
  fi
  if [ ! -f "$src/.debian-version" ] || [ "$(cat "$src/.debian-version")" != "${debian_version[$name]}" ]; then
    echo "build-web-deps: the source of $name ${debian_version[$name]} is missing; run scripts/install-web-deps.sh" >&2
    exit 1
  fi
  echo "Building $name ${version[$name]} for the browser"
  start=$EPOCHREALTIME
  # Built beside its place and moved there whole, so that an interrupted build leaves nothing
  # that looks finished.
  rm -rf "$out" "$out.partial"
  "build_$name" "$src" "$out.partial"
  rm -rf "$out.partial/obj"
  echo "$key" >"$out.partial/.built"
  mv "$out.partial" "$out"
  awk -v n="$name" -v v="${version[$name]}" -v s="$start" -v e="$EPOCHREALTIME" \
    'BEGIN { printf "Built %s %s in %.1f s\n", n, v, e - s }'
done
