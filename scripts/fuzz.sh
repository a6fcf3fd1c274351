#!/usr/bin/env bash
# Runs each fuzz target for SECONDS (default 300) from its seed corpus, with the dictionary
# fuzz/CORPUS.dict where there is one (the words and sequences of its input; a third field
# names another), and every input
# in fuzz/regressions/ through every target. New inputs go to a scratch directory, never into
# the repository. Exits non-zero when a target crashes, hangs or trips a sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
targets=(fuzz_menu_text:menu_text fuzz_image_dump:image fuzz_term_decoder:term_input
  fuzz_frame_writer:frames fuzz_dos_names:dos_names fuzz_editor:editor fuzz_tryout:image
  fuzz_menu_source:menu_source fuzz_source_tokenizer:source_tokenizer:menu_source
  fuzz_web_host:web_events fuzz_kept_work:kept_work)
for pair in "${targets[@]}"; do
  IFS=: read -r target corpus words <<<"$pair"
  words=${words:-$corpus}
  bin=build-fuzz/bin/$target
  dict=()
  [ -f "fuzz/$words.dict" ] && dict=(-dict="fuzz/$words.dict")
  if compgen -G "fuzz/regressions/*" >/dev/null; then
    "$bin" -runs=0 fuzz/regressions/* 2>"$scratch/$target.regressions.log" ||
      { cat "$scratch/$target.regressions.log"; exit 1; }
  fi
  mkdir -p "$scratch/$corpus"
  cp "fuzz/corpus/$corpus"/* "$scratch/$corpus/"
  echo "fuzzing $target for ${seconds}s"
  "$bin" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$scratch/" "$scratch/$corpus" "fuzz/corpus/$corpus" \
    2>"$scratch/$target.log" || {
    tail -n 60 "$scratch/$target.log"
    mkdir -p build-fuzz/artifacts
    cp "$scratch"/crash-* "$scratch"/timeout-* "$scratch"/leak-* build-fuzz/artifacts/ 2>/dev/null || true
    echo "$target failed; the input is in build-fuzz/artifacts/" >&2
    exit 1
  }
  grep -E 'stat::number_of_executed_units|cov:' "$scratch/$target.log" | tail -n 2
done
