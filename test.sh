#!/usr/bin/env bash
# Installs what is missing, builds STARWRACK and runs every test: once in the normal build (the
# system's compiler, GCC), then again built with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang where installed), warnings counting as errors in both; then the fuzz targets, which the
# sanitizer build made with clang, for a bounded time; last the browser version, built and played
# in headless Chromium against the desktop build's frames.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/install-web-deps.sh
jobs=$(nproc)
# Each stage says how long it took, so that a slow one shows where the time goes.
stage_start=$SECONDS
stage() {
  if [ -n "${stage_name:-}" ]; then echo "-- $stage_name: $((SECONDS - stage_start)) s"; fi
  stage_name="$1"
  stage_start=$SECONDS
}

echo "== build/ (RelWithDebInfo)"
stage "build/ compile"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARWRACK_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
# The browser version compiles beside the desktop tests, at the lowest priority: those tests
# leave about half of the processors idle (they wait on windows, sound and child programs), and
# the browser build takes only that. Its output goes to a log, shown if it fails; it is stopped
# if the script ends first.
mkdir -p build-web
web_log=build-web/build.log
setsid -w nice -n 19 scripts/build-web.sh >"$web_log" 2>&1 &
web_build=$!
trap 'kill -- -"$web_build" 2>/dev/null || true' EXIT
stage "build/ tests"
(cd build && ctest --output-on-failure -j "$jobs")

# The same compile serves the sanitizer tests and the fuzz targets: clang's fuzzer coverage on
# top of the sanitizers. Without clang, GCC makes the sanitizer build and fuzzing is left out.
sanitizer_compilers=()
if command -v clang++ >/dev/null 2>&1 && command -v clang >/dev/null 2>&1; then
  sanitizer_compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
echo "== build-asan/ (AddressSanitizer, UndefinedBehaviorSanitizer)"
stage "build-asan/ compile"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSTARWRACK_SANITIZE=ON -DSTARWRACK_WERROR=ON \
  "${sanitizer_compilers[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
stage "build-asan/ tests"
(cd build-asan && ctest --output-on-failure -j "$jobs")

stage "fuzzing"
if [ ${#sanitizer_compilers[@]} -gt 0 ] && [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh build-asan
else
  echo "== fuzzing skipped: clang is not installed"
fi

echo "== build-web/ (the browser version)"
stage "build-web/ compile (what was left of it)"
if ! wait "$web_build"; then
  cat "$web_log"
  echo "== the browser version did not build" >&2
  exit 1
fi
tail -n 1 "$web_log"
stage "build-web/ browser tests"
# Debian's own Python, which has Selenium: not one that a version manager put first on PATH.
/usr/bin/python3 tests/web/browser_test.py --build-web build-web --frameshot build/tests/frameshot
stage "build-web/ two tabs of the page"
/usr/bin/python3 tests/web/two_tabs_test.py --build-web build-web
stage ""
echo "== all tests passed in $SECONDS s"
