#!/usr/bin/env bash
# The browser version of STARWRACK: installs what is missing, builds it into build-web/ and
# serves it at http://127.0.0.1:8000/ until interrupted. --no-serve only builds.
set -euo pipefail
cd "$(dirname "$0")"
serve=1
case "${1:-}" in
  --no-serve) serve=0 ;;
  "") ;;
  *)
    echo "usage: ./web.sh [--no-serve]" >&2
    exit 2
    ;;
esac
STARWRACK_WEB_TESTS=0 scripts/install-web-deps.sh
scripts/build-web.sh
if [ "$serve" = 1 ]; then
  echo "STARWRACK is at http://127.0.0.1:8000/ (Ctrl+C ends)"
  # Debian's own Python: the page needs nothing but its files, served as they are.
  exec /usr/bin/python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web
fi
