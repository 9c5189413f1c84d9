#!/usr/bin/env bash
# Builds the browser version of STARWRACK into build-web/: index.html, starwrack.js,
# starwrack.wasm and the page's icon, which together are the whole game for a web server. The
# libraries come from scripts/build-web-deps.sh (built once per version); the game itself from
# the same sources as the desktop game, compiled by Debian's Emscripten in build-web/game/.
# Run scripts/install-web-deps.sh first. Prints what a player downloads, compressed.
set -Eeuo pipefail
# A command that fails stops the build and says which one, so that no failure is silent.
trap 'echo "build-web: \"$BASH_COMMAND\" failed (exit $?) at line $LINENO" >&2' ERR

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
page_dir="$root/build-web"
# The browser libraries are built once per machine, in the user's cache (see build-web-deps.sh).
export STARWRACK_WEB_DEPS="${STARWRACK_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/starwrack/web-deps}"

"$root/scripts/build-web-deps.sh"
# Emscripten's own node (the linker runs it) finds its packages only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
# Configured once, and again when the libraries' folder is another than the one configured.
if ! grep -qxF "STARWRACK_WEB_DEPS:PATH=$STARWRACK_WEB_DEPS" build-web/game/CMakeCache.txt 2>/dev/null; then
  emcmake cmake -S . -B build-web/game -DCMAKE_BUILD_TYPE=Release \
    -DSTARWRACK_WEB_DEPS="$STARWRACK_WEB_DEPS" >/dev/null
fi
cmake --build build-web/game -j "${STARWRACK_WEB_JOBS:-$(nproc)}"

# What the browser fetches, as a web server that compresses would send it.
total=0
for file in index.html starwrack.js starwrack.wasm favicon.png; do
  size=$(gzip -9 -c "$page_dir/$file" | wc -c)
  total=$((total + size))
done
echo "build-web: the page is $page_dir/index.html; a player downloads $((total / 1024)) KiB (gzip)"
