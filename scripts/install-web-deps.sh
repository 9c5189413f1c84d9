#!/usr/bin/env bash
# Installs what building the browser version of STARWRACK needs, all from Debian: the Emscripten
# compiler, and the source packages of the libraries the game links (listed with their pinned
# versions in cmake/web/deps.txt), unpacked into the browser libraries' folder (src/<name>-<version>/)
# for scripts/build-web-deps.sh. Emscripten's own ports would download these libraries from the
# internet; building Debian's sources keeps the browser game on the same code as the desktop one.
#
# That folder is the user's cache, ~/.cache/starwrack/web-deps (or STARWRACK_WEB_DEPS), not the
# checkout: like the packages apt installs, the libraries are the same for every checkout of the
# same pinned versions, so a second clone neither downloads nor compiles them again.
# Safe to run again, and beside another checkout's run: what is already installed or unpacked is
# left alone, and the folder is taken by one run at a time.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps_dir="${STARWRACK_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/starwrack/web-deps}"
src_dir="$deps_dir/src"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# emscripten brings emcc with its clang, lld, binaryen and node; dpkg-dev unpacks the source
# packages (dpkg-source); cmake and python3 drive the game's own build and serve the page.
# The browser tests drive Debian's own Chromium, headless, through its chromedriver and
# python3-selenium: no browser is downloaded; they compare its frames with the desktop game's
# through python3-pil and python3-numpy. STARWRACK_WEB_TESTS=0 leaves them out (web.sh, which
# only builds and serves the page).
packages=(emscripten dpkg-dev cmake python3)
if [ "${STARWRACK_WEB_TESTS:-1}" != 0 ]; then
  packages+=(chromium chromium-driver python3-selenium python3-pil python3-numpy)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# apt-get source needs a deb-src line for bookworm's main archive. Written once, in a file of
# its own, so that the system's own source list stays as it was.
src_list=/etc/apt/sources.list.d/starwrack-bookworm-src.sources
have_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]].*[[:space:]]bookworm[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/
}
updated=0
if ! have_src; then
  echo "Adding bookworm's source archive to apt ($src_list)"
  printf '%s\n' \
    "# Added by STARWRACK's scripts/install-web-deps.sh: the source packages the browser build compiles." \
    "Types: deb-src" \
    "URIs: http://deb.debian.org/debian" \
    "Suites: bookworm" \
    "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$updated" = 0 ]; then
    "${sudo_cmd[@]}" apt-get update -qq || true
    updated=1
  fi
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Each source package is fetched at its pinned version and unpacked (Debian's patches applied)
# under a name the build script can find without knowing Debian's naming.
mkdir -p "$src_dir"
# Another checkout's run may be unpacking the same sources: one at a time.
exec 9>"$deps_dir/.lock"
flock 9
while read -r name version package debian_version; do
  case "$name" in '' | '#'*) continue ;; esac
  dest="$src_dir/$name-$version"
  stamp="$dest/.debian-version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$debian_version" ]; then
    continue
  fi
  echo "Fetching the source of $package $debian_version"
  rm -rf "$dest"
  download="$src_dir/.download-$name"
  rm -rf "$download"
  mkdir -p "$download"
  # apt downloads as its own unprivileged user where that user may write.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown _apt "$download"
  fi
  fetch() { (cd "$download" && apt-get source -qq --download-only "$package=$debian_version" </dev/null); }
  if ! fetch; then
    if [ "$updated" = 1 ]; then
      echo "install-web-deps: cannot fetch the source of $package $debian_version" >&2
      exit 1
    fi
    # An apt list older than the pin: read the archive's lists once more and try again.
    "${sudo_cmd[@]}" apt-get update -qq
    updated=1
    fetch
  fi
  # apt has checked every file against the archive's signed index; dpkg-source's own check of the
  # maintainer's signature needs keyrings that few machines have, and only warns without them,
  # so its output is shown only when unpacking fails.
  dsc=("$download"/*.dsc)
  if ! log="$(dpkg-source -x "${dsc[0]}" "$dest" </dev/null 2>&1)"; then
    echo "$log" >&2
    exit 1
  fi
  # dpkg-source leaves a copy of the upstream tarball beside the folder it unpacked.
  find "$src_dir" -maxdepth 1 -type f -name '*.orig.tar.*' -delete
  echo "$debian_version" >"$stamp"
  rm -rf "$download"
done <"$root/cmake/web/deps.txt"
