#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing STARWRACK needs.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config lld
  libsdl2-dev libsdl2-mixer-dev libgl-dev libegl-dev
  libbox2d-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick libx11-dev openbox
  hershey-fonts-data sox
  desktop-file-utils appstream dpkg-dev groff-base lintian
)
# The tests' sanitizer build and the fuzz targets it makes need clang and its runtime; playing
# does not (play.sh asks without them).
if [ "${STARWRACK_FUZZ:-1}" = "1" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
