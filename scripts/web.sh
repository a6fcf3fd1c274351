#!/usr/bin/env bash
# Builds the browser edition into build-web/web/ (the web preset):
#   scripts/web.sh build   the page and its WebAssembly program
#   scripts/web.sh test    that, then the page's tests in headless Chromium
#   scripts/web.sh bench   that, then the page's figures measured in headless Chromium
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web >&2
case "${1:-build}" in
  build) ;;
  test | bench)
    # puppeteer-core as the lockfile pins it
    [ -d tests/web/node_modules/puppeteer-core ] || (cd tests/web && npm ci --no-audit --no-fund >&2)
    if [ "$1" = test ]; then
      (cd tests/web && node --test --test-reporter=spec mme.test.js)
    else
      node bench/web_bench.js
    fi
    ;;
  *)
    echo "usage: scripts/web.sh build|test|bench" >&2
    exit 2
    ;;
esac
