#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer in build-fuzz/ and runs each for a
# bounded time (STARWRACK_FUZZ_SECONDS, 30 by default), starting from its committed seed corpus.
# Where clang or its fuzzer runtime is missing it says so and does nothing. A crash, a leak or a
# failed check fails the run; the input that caused it is kept in build-fuzz/artifacts/ and
# belongs in the normal tests as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."
# The targets work in a folder of their own: every path handed to them is absolute.
root="$PWD"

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

echo "== build-fuzz/ (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARWRACK_FUZZ=ON \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
targets=()
for src in tests/fuzz/*Fuzz.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
status=0
for target in "${targets[@]}"; do
  seeds="$root/tests/fuzz/corpus/$target"
  work="$root/build-fuzz/corpus/$target"
  mkdir -p "$work"
  log="build-fuzz/$target.log"
  echo "== fuzzing $target for ${seconds} s"
  # New inputs go to the working corpus; the committed seeds are only read.
  if ASAN_OPTIONS="detect_leaks=1" "$root/build-fuzz/tests/fuzz/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$root/build-fuzz/artifacts/$target-" "$work" "$seeds" >"$log" 2>&1; then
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
