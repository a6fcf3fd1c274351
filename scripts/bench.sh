#!/usr/bin/env bash
# Builds the benchmark (optimised, no tests) and prints every figure in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
scripts/deps.sh build
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
exec build-bench/bin/mme_bench
