#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz (clang's libFuzzer) side by side, each for a bounded time
# (STARWRACK_FUZZ_SECONDS, 30 by default), starting from its committed seed corpus. They are
# made by the sanitizer build with clang, in the build folder given (build-asan by default, the
# one ./test.sh makes), which is configured and built here where that has not been done.
# Where clang or its fuzzer runtime is missing it says so and does nothing. A crash, a leak or a
# failed check fails the run; the input that caused it is kept in <build>/artifacts/ and belongs
# in the normal tests as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."
# The targets work in a folder of their own: every path handed to them is absolute.
root="$PWD"

build="${1:-build-asan}"
seconds="${STARWRACK_FUZZ_SECONDS:-30}"
cc="${STARWRACK_FUZZ_CC:-clang}"
cxx="${STARWRACK_FUZZ_CXX:-clang++}"

if ! command -v "$cxx" >/dev/null 2>&1 || ! command -v "$cc" >/dev/null 2>&1; then
  echo "== fuzzing skipped: $cxx is not installed"
  exit 0
fi
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
  >"$probe_dir/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" \
    >/dev/null 2>&1; then
  echo "== fuzzing skipped: $cxx cannot link libFuzzer (libclang-rt-14-dev missing?)"
  exit 0
fi

targets=()
for src in tests/fuzz/*Fuzz.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
# Configuring again what is configured so changes nothing, and the build then only checks that
# the targets are up to date.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSTARWRACK_SANITIZE=ON \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$build/artifacts"
pids=()
for target in "${targets[@]}"; do
  seeds="$root/tests/fuzz/corpus/$target"
  work="$root/$build/corpus/$target"
  mkdir -p "$work"
  echo "== fuzzing $target for ${seconds} s"
  # New inputs go to the working corpus; the committed seeds are only read.
  ASAN_OPTIONS="detect_leaks=1" "$root/$build/tests/fuzz/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$root/$build/artifacts/$target-" "$work" "$seeds" \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  log="$build/$target.log"
  if wait "${pids[$i]}"; then
    result="passed"
  else
    result="FAILED"
    status=1
    grep -E "ERROR|fuzz:|SUMMARY|Test unit written" "$log" || tail -n 40 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  echo "$target: $result, ${runs:-?} executions, ${rate:-?} executions per second (log: $log)"
done
exit "$status"
