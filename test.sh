#!/usr/bin/env bash
# Lints the sources first (scripts/lint.sh: the layout, clang-tidy, ESLint), so that a finding
# fails before any build. Builds and runs every test twice, plainly and under AddressSanitizer
# + UndefinedBehaviorSanitizer (with LeakSanitizer), both with the invariant checks on; then the model and the formats with
# their tests for a 32-bit target; then builds a plain Release with clang
# as a packager would (no preset; warnings still fail it here) and runs its tests; then runs each
# fuzz target for a short bounded time, after the browser edition's tests in headless Chromium.
# The last line says what passed. Each configuration has a build folder of its own (build/,
# build-sanitize/, build-m32/, build-release/, build-web/, build-fuzz/), none of them run.sh's
# build-run/.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/jobs.sh
scripts/deps.sh test
passed=()
report() {
  local status=$? summary=""
  for step in "${passed[@]}"; do summary+="${summary:+, }$step"; done
  if [ "$status" -eq 0 ]; then
    echo "test.sh: all passed: $summary"
  else
    echo "test.sh: FAILED (status $status); passed before it: ${summary:-nothing}" >&2
  fi
}
trap report EXIT

scripts/lint.sh
passed+=("the lint (clang-format, clang-tidy and ESLint)")

for preset in default sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  passed+=("the $preset tests")
done

# The model and the formats for a 32-bit target, where a long and a size_t have 32 bits.
cmake --preset m32 >/dev/null
cmake --build --preset m32
ctest --preset m32
passed+=("the model and formats tests for a 32-bit target (g++ -m32)")

release=build-release
cmake -B "$release" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DMME_WERROR=ON >/dev/null
cmake --build "$release"
ctest --test-dir "$release" --output-on-failure
passed+=("the plain Release build (clang) and its tests")

scripts/web.sh test
passed+=("the browser edition in headless Chromium")

scripts/fuzz.sh 30
passed+=("fuzzing every target, side by side, 30 s each on average")
