#!/usr/bin/env bash
# Regenerates the game's 18 pictures (assets/Graphics), 9 sounds (assets/Sounds) and its icon at
# the desktop's sizes (assets/Icons) from the generator in tools/assetgen, writes a contact sheet of the pictures to out/contact-sheet.png
# and prints the length, peak and loudness of every sound.
#
# The same run gives the same bytes: the generator draws its randomness from fixed seeds and
# writes PNGs without time stamps; lame encodes the same samples the same way.
# Building, playing and testing the game never need this script or its tools.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ zlib1g-dev lame sox libsox-fmt-mp3)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq || true
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=out/assetgen
mkdir -p "$work/wav" assets/Graphics assets/Sounds assets/Icons
g++ -std=c++20 -O2 -Wall -Wextra -o "$work/assetgen" tools/assetgen/*.cpp -lz

"$work/assetgen" images assets/Graphics
"$work/assetgen" icons assets/Icons
"$work/assetgen" sounds "$work/wav"

# The music in stereo at 160 kbit/s, the effects in mono at 112 kbit/s. lame's info frame
# records the encoder delay and padding, so decoders that honour it (mpg123 does) give back
# exactly the samples written: the music loops without a gap.
encode() {
  lame --quiet --noreplaygain -q 2 --cbr "$@"
}
encode -b 160 -m j "$work/wav/Music2.wav" assets/Sounds/Music2.mp3
for name in LaserShot1 Explo1 LaserShot2 Boo1 PowerUp1 ShieldsUp1 Frequence1 Warning; do
  encode -b 112 -m m "$work/wav/$name.wav" "assets/Sounds/$name.mp3"
done

"$work/assetgen" sheet assets/Graphics out/contact-sheet.png
echo "Contact sheet: out/contact-sheet.png"

printf '%-16s %9s %12s %12s %8s\n' sound seconds "peak dBFS" "RMS dBFS" KiB
for f in assets/Sounds/*.mp3; do
  stats=$(sox "$f" -n stat 2>&1)
  len=$(awk '/Length \(seconds\)/ {print $3}' <<<"$stats")
  max=$(awk '/Maximum amplitude/ {print $3}' <<<"$stats")
  min=$(awk '/Minimum amplitude/ {print $3}' <<<"$stats")
  rms=$(awk '/RMS +amplitude/ {print $3}' <<<"$stats")
  awk -v n="$(basename "$f" .mp3)" -v l="$len" -v a="$max" -v b="$min" -v r="$rms" -v k="$(($(stat -c %s "$f") / 1024))" \
    'BEGIN { p = (a > -b ? a : -b); printf "%-16s %9.3f %12.2f %12.2f %8d\n", n, l, 20*log(p)/log(10), 20*log(r)/log(10), k }'
done
