#!/usr/bin/env bash
# Installs what is missing, builds STARWRACK and runs every test: once in the normal build (the
# system's compiler, GCC), then again built with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang where installed), warnings counting as errors in both; then the fuzz targets, which the
# sanitizer build made with clang, for a bounded time; last the browser version, built and played
# in headless Chromium against the desktop build's frames.
set -Eeuo pipefail
cd "$(dirname "$0")"
# Whatever fails says what it was and in which stage: no step ends the run without a cause.
trap 'echo "== \"$BASH_COMMAND\" failed (exit $?) in the stage \"${stage_name:-installing}\"" >&2' ERR
scripts/install-deps.sh
scripts/install-web-deps.sh
jobs=$(nproc)
# Each stage says how long it took and how busy the processors were meanwhile (with anything
# else the machine ran), so that a slow one shows where the time goes and whether it waited or
# computed.
busy_ticks() { awk '/^cpu /{print $2 + $3 + $4 + $7 + $8, $2 + $3 + $4 + $5 + $6 + $7 + $8}' /proc/stat; }
stage_start=$SECONDS
stage_ticks=$(busy_ticks)
stage() {
  local now
  now=$(busy_ticks)
  if [ -n "${stage_name:-}" ]; then
    echo "-- $stage_name: $((SECONDS - stage_start)) s, processors $(echo "$stage_ticks $now" |
      awk '{d = $4 - $2; printf "%d", (d > 0 ? 100 * ($3 - $1) / d : 0)}') % busy"
  fi
  stage_name="$1"
  stage_start=$SECONDS
  stage_ticks=$now
}

# Waits for a build started in the background: its last line when it built; its whole log, its
# exit code and an empty log said as such when it failed, and the run ends.
wait_for_build() {
  local pid="$1" log="$2" what="$3" status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log"
    if [ ! -s "$log" ]; then echo "== $what printed nothing" >&2; fi
    echo "== $what failed (exit $status)" >&2
    exit 1
  fi
  tail -n 1 "$log"
}

echo "== build/ (RelWithDebInfo)"
stage "build/ compile"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARWRACK_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
# The sanitizer build and the browser version compile beside the desktop tests, at a lower
# priority: those tests leave most of the processors idle (they wait on windows, sound and child
# programs), and the two builds take only that, the sanitizer build first, since it is needed
# first. Their output goes to logs, shown if they fail; they are stopped if the script ends
# first.
#
# The same sanitizer compile serves the sanitizer tests and the fuzz targets: clang's fuzzer
# coverage on top of the sanitizers. Without clang, GCC makes the sanitizer build and fuzzing is
# left out.
sanitizer_compilers=()
if command -v clang++ >/dev/null 2>&1 && command -v clang >/dev/null 2>&1; then
  sanitizer_compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
mkdir -p build-asan build-web
asan_log=build-asan/build.log
setsid -w nice -n 10 bash -c 'cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DSTARWRACK_SANITIZE=ON -DSTARWRACK_WERROR=ON "$@" >/dev/null && \
  cmake --build build-asan -j "'"$jobs"'"' sanitizer-build "${sanitizer_compilers[@]}" \
  >"$asan_log" 2>&1 &
asan_build=$!
web_log=build-web/build.log
setsid -w nice -n 19 scripts/build-web.sh >"$web_log" 2>&1 &
web_build=$!
trap 'kill -- -"$asan_build" 2>/dev/null || true; kill -- -"$web_build" 2>/dev/null || true' EXIT
stage "build/ tests"
# Twice as many tests run at once as there are processors: many of them wait (on windows, sound,
# child programs and the clock), and the builds beside them take what they leave. More would
# not end sooner, since the processors are busy throughout, and would starve each test's game.
(cd build && ctest --output-on-failure -j "$((jobs * 2))")

echo "== build-asan/ (AddressSanitizer, UndefinedBehaviorSanitizer)"
stage "build-asan/ compile (what was left of it)"
wait_for_build "$asan_build" "$asan_log" "the sanitizer build"
stage "build-asan/ tests"
(cd build-asan && ctest --output-on-failure -j "$((jobs * 2))")

stage "fuzzing"
if [ ${#sanitizer_compilers[@]} -gt 0 ] && [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh build-asan
else
  echo "== fuzzing skipped: clang is not installed"
fi

echo "== build-web/ (the browser version)"
stage "build-web/ compile (what was left of it)"
wait_for_build "$web_build" "$web_log" "the browser version (scripts/build-web.sh)"
stage "build-web/ browser tests (one tab, and two tabs beside it)"
# Debian's own Python, which has Selenium: not one that a version manager put first on PATH.
# The two files each start a browser and a server of their own and play on page clocks they
# drive, so they run side by side; the two tabs' output follows the other's.
tabs_log=build-web/two-tabs.log
/usr/bin/python3 tests/web/two_tabs_test.py --build-web build-web >"$tabs_log" 2>&1 &
two_tabs=$!
trap 'kill -- -"$asan_build" 2>/dev/null || true; kill -- -"$web_build" 2>/dev/null || true
  kill "$two_tabs" 2>/dev/null || true' EXIT
one_tab_status=0
/usr/bin/python3 tests/web/browser_test.py --build-web build-web --frameshot build/tests/frameshot ||
  one_tab_status=$?
two_tabs_status=0
wait "$two_tabs" || two_tabs_status=$?
echo "== two tabs of the page (tests/web/two_tabs_test.py)"
cat "$tabs_log"
if [ "$one_tab_status" -ne 0 ] || [ "$two_tabs_status" -ne 0 ]; then
  echo "== the browser tests failed: browser_test.py exit $one_tab_status," \
    "two_tabs_test.py exit $two_tabs_status" >&2
  exit 1
fi
stage ""
echo "== all tests passed in $SECONDS s"
