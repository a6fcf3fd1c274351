#!/usr/bin/env bash
# Builds mme and mmetool (optimised, no tests) into build-run/bin/, a folder of their own
# that test.sh's builds never touch, and starts mme in this terminal; arguments go to mme
# (see --help). Drive C: is the directory this script was started from.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(
  cd "$root"
  scripts/deps.sh build
  cmake --preset run >/dev/null
  echo "building mme in build-run/ ..." >&2
  cmake --build --preset run >&2
)
exec "$root/build-run/bin/mme" "$@"
