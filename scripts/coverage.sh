#!/usr/bin/env bash
# Runs every seed corpus, and every input in fuzz/regressions/, once through its fuzz
# target built with clang's source-based coverage, then prints llvm-cov's table of the
# sources in src/: regions, functions, lines and branches covered, one row a file. The
# profile stays in build-coverage/profile.profdata for `llvm-cov show`.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
# Every object must name the sources by the same absolute paths, or llvm-cov counts a
# header once for each spelling: no ccache rewriting of paths to relative ones.
unset CCACHE_BASEDIR
cmake --preset coverage >/dev/null
cmake --build --preset coverage >/dev/null
profiles=build-coverage/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
targets=(fuzz_menu_text:menu_text fuzz_image_dump:image fuzz_term_decoder:term_input
  fuzz_frame_writer:frames fuzz_dos_names:dos_names fuzz_editor:editor fuzz_tryout:image
  fuzz_menu_source:menu_source fuzz_source_tokenizer:source_tokenizer)
objects=()
for pair in "${targets[@]}"; do
  target=${pair%%:*}
  corpus=${pair##*:}
  bin=build-coverage/bin/$target
  export LLVM_PROFILE_FILE="$profiles/$target-%p.profraw"
  # A directory is a corpus run once; files are run one by one, so each kind on its own.
  "$bin" -runs=0 "fuzz/corpus/$corpus" >"$profiles/$target.log" 2>&1 ||
    { tail -n 40 "$profiles/$target.log"; exit 1; }
  if compgen -G "fuzz/regressions/*" >/dev/null; then
    "$bin" fuzz/regressions/* >>"$profiles/$target.log" 2>&1 ||
      { tail -n 40 "$profiles/$target.log"; exit 1; }
  fi
  objects+=(-object "$bin")
done
llvm-profdata merge -sparse "$profiles"/*.profraw -o build-coverage/profile.profdata
# The first -object is llvm-cov's positional binary.
llvm-cov report "${objects[1]}" "${objects[@]:2}" -instr-profile=build-coverage/profile.profdata \
  -ignore-filename-regex='(^|/)(fuzz|tests|usr)/'
