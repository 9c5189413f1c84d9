#!/usr/bin/env bash
# scripts/build-web-deps.sh stops with its cause whatever the compiler it finds does: here an
# emcc that writes its version a line at a time (as Debian's does) and a deps folder without the
# libraries' sources, which must be said, not swallowed by a closed pipe.
#   build_web_deps_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/deps"
cat >"$work/bin/emcc" <<'FAKE'
#!/usr/bin/env bash
if [ "${1:-}" = "--version" ]; then
  echo "emcc (fake) 1.0"
  # The rest comes after a reader of the first line alone has left.
  sleep 0.3
  for i in $(seq 200); do echo "line $i of the licence"; done
  exit 0
fi
exit 1
FAKE
chmod +x "$work/bin/emcc"
cp "$work/bin/emcc" "$work/bin/em++"
cp "$work/bin/emcc" "$work/bin/emar"

status=0
PATH="$work/bin:$PATH" STARWRACK_WEB_DEPS="$work/deps" \
  "$source_dir/scripts/build-web-deps.sh" >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: build-web-deps.sh succeeded without the libraries' sources"
  exit 1
fi
if ! grep -q "the source of SDL2 .* is missing; run scripts/install-web-deps.sh" "$work/err"; then
  echo "FAIL: build-web-deps.sh stopped (exit $status) without saying that the sources are missing."
  echo "Its output:"; cat "$work/out"
  echo "Its errors:"; cat "$work/err"
  exit 1
fi
echo "build-web-deps.sh stopped with its cause: $(head -n 1 "$work/err")"
