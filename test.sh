#!/usr/bin/env bash
# Installs what is missing, builds STARWRACK and runs every test: once in the normal build,
# then again built with AddressSanitizer and UndefinedBehaviorSanitizer, warnings counting as
# errors in both; last the fuzz targets for a bounded time where clang is installed.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=$(nproc)

echo "== build/ (RelWithDebInfo)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARWRACK_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== build-asan/ (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSTARWRACK_SANITIZE=ON -DSTARWRACK_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs")

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
echo "== all tests passed"
