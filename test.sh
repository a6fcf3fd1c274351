#!/usr/bin/env bash
# Builds and runs every test, once plainly and once under AddressSanitizer + UndefinedBehaviorSanitizer
# (with LeakSanitizer), then runs each fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
for preset in default sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
scripts/fuzz.sh 30
