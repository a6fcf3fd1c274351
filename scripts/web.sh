#!/usr/bin/env bash
# Builds the browser edition into build-web/web/ (the web preset):
#   scripts/web.sh build   the page and its WebAssembly program
#   scripts/web.sh test    that, then the page's tests in headless Chromium
#   scripts/web.sh bench   that, then the page's figures measured in headless Chromium
set -euo pipefail
cd "$(dirname "$0")/.."
# Runs "$@" for at most $1 seconds; past that, says what took too long.
within() {
  local seconds=$1 what=$2
  shift 2
  local rc=0
  timeout --kill-after=10 "$seconds" "$@" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "web.sh: $what took more than $seconds s: stopped" >&2
  fi
  return "$rc"
}
case "${1:-build}" in
  build | test | bench) ;;
  *)
    echo "usage: scripts/web.sh build|test|bench" >&2
    exit 2
    ;;
esac
scripts/deps.sh web
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web >&2
[ "${1:-build}" = build ] && exit 0
# puppeteer-core as the lockfile pins it
scripts/node_modules.sh
if [ "$1" = test ]; then
  # Every wait in the tests has its own deadline; this one is for a browser that hangs.
  (cd tests/web && within 900 "the Chromium tests" node --test ./*.test.js)
else
  within 600 "the benchmark" node bench/web_bench.js
fi
