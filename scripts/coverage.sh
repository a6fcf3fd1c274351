#!/usr/bin/env bash
# Measures what the tests and the fuzzers reach together: builds everything with clang's
# source-based coverage (the coverage preset: the test suite, mme, mmetool and every fuzz
# target), runs the whole test suite, then every seed corpus and every input in
# fuzz/regressions/ once through its fuzz target, and prints llvm-cov's table of the sources
# in src/ (one row a file), then the lines covered per layer and in all. The profile stays in
# build-coverage/profile.profdata for `llvm-cov show`.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
# Every object must name the sources by the same absolute paths, or llvm-cov counts a
# header once for each spelling: no ccache rewriting of paths to relative ones.
unset CCACHE_BASEDIR
cmake --preset coverage >/dev/null
cmake --build --preset coverage >/dev/null
build=build-coverage
profiles=$PWD/$build/profiles
rm -rf "$profiles"
mkdir -p "$profiles"

# The test suite, with the programs it starts (mme on a pty, mmetool): each process writes
# a profile of its own, counted as it runs (%c), so that a program the test ends with a
# signal is counted too.
export LLVM_PROFILE_FILE="$profiles/tests-%p%c.profraw"
# Under a file size limit the counted-as-it-runs profile cannot grow: that test writes its
# profile at exit instead.
limited=MmetoolFilesTest.OutputsAreReplacedWholeOrNotAtAll
ctest --preset coverage -E "$limited" >"$profiles/tests.log" 2>&1 ||
  { tail -n 40 "$profiles/tests.log"; exit 1; }
LLVM_PROFILE_FILE="$profiles/tests-%p.profraw" ctest --preset coverage -R "$limited" \
  >>"$profiles/tests.log" 2>&1 || { tail -n 40 "$profiles/tests.log"; exit 1; }
objects=(-object "$build/bin/mme_tests" -object "$build/bin/mme" -object "$build/bin/mmetool")

targets=(fuzz_menu_text:menu_text fuzz_image_dump:image fuzz_term_decoder:term_input
  fuzz_frame_writer:frames fuzz_dos_names:dos_names fuzz_fat_image:fat_image fuzz_editor:editor
  fuzz_tryout:image fuzz_menu_source:menu_source fuzz_source_tokenizer:source_tokenizer
  fuzz_web_host:web_events fuzz_kept_work:kept_work)
for pair in "${targets[@]}"; do
  target=${pair%%:*}
  corpus=${pair##*:}
  bin=$build/bin/$target
  export LLVM_PROFILE_FILE="$profiles/$target-%p%c.profraw"
  # A directory is a corpus run once; files are run one by one, so each kind on its own.
  "$bin" -runs=0 "fuzz/corpus/$corpus" >"$profiles/$target.log" 2>&1 ||
    { tail -n 40 "$profiles/$target.log"; exit 1; }
  if compgen -G "fuzz/regressions/*" >/dev/null; then
    "$bin" fuzz/regressions/* >>"$profiles/$target.log" 2>&1 ||
      { tail -n 40 "$profiles/$target.log"; exit 1; }
  fi
  objects+=(-object "$bin")
done
# A test that kills mme (a crash on purpose) leaves a profile cut short: merged without it.
llvm-profdata merge -sparse -failure-mode=all "$profiles"/*.profraw -o "$build/profile.profdata"
# The first -object is llvm-cov's positional binary.
llvm-cov report "${objects[1]}" "${objects[@]:2}" -instr-profile="$build/profile.profdata" \
  -ignore-filename-regex='(^|/)(fuzz|tests|bench|usr)/' | tee "$build/report.txt"

# Lines per layer: the folder under src/ (llvm-cov names a file from the folder the sources
# share, so src/ itself is left out), then the total.
echo
echo "Lines covered per layer"
summary=$(awk '
  $1 ~ /\// && $8 ~ /^[0-9]+$/ {
    path = $1; sub(/^.*src\//, "", path); layer = path; sub(/\/.*/, "", layer)
    lines[layer] += $8; missed[layer] += $9
  }
  END { for (l in lines) print l, lines[l], missed[l] }' "$build/report.txt" | sort)
line() { awk -v name="$1" -v n="$2" -v m="$3" \
  'BEGIN { printf "  %-8s %6d lines %6d missed %6.1f %%\n", name, n, m, n ? 100 * (n - m) / n : 100 }'; }
total=0
total_missed=0
while read -r layer n m; do
  line "$layer" "$n" "$m"
  total=$((total + n))
  total_missed=$((total_missed + m))
done <<<"$summary"
line total "$total" "$total_missed"
