#!/usr/bin/env bash
# Builds mme and mmetool (optimised, no tests) into build-run/bin/, a folder of their own
# that test.sh's builds never touch, and starts mme in this terminal; arguments go to mme
# (see --help). Drive C: is the directory this script was started from.
#   ./run.sh --web [PORT]   builds the browser edition into build-web/web/ and serves it on
#                           127.0.0.1 (port 8080 by default), compressed, until Ctrl+C
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --web ]; then
  port=${2:-8080}
  "$root/scripts/web.sh" build
  # node came with Emscripten (scripts/deps.sh web)
  exec node "$root/scripts/serve_web.mjs" "$root/build-web/web" "$port"
fi
(
  cd "$root"
  scripts/deps.sh build
  cmake --preset run >/dev/null
  echo "building mme in build-run/ ..." >&2
  cmake --build --preset run >&2
)
exec "$root/build-run/bin/mme" "$@"
