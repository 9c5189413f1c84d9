#!/usr/bin/env bash
# Installs what is missing, builds STARWRACK into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"
STARWRACK_FUZZ=0 scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target starwrack -j "$(nproc)"
exec build/starwrack
