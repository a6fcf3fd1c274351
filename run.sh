#!/usr/bin/env bash
# Builds mme and starts it in this terminal; arguments go to mme (see --help).
# Drive C: is the directory this script was started from.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(
  cd "$root"
  scripts/deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default >/dev/null
)
exec "$root/build/bin/mme" "$@"
