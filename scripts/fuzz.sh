#!/usr/bin/env bash
# Runs each fuzz target for about SECONDS (default 300) from its seed corpus, with the
# dictionary fuzz/CORPUS.dict where there is one (the words and sequences of its input; a
# third field names another), and every input in fuzz/regressions/ through every target. The
# targets run side by side, as many at once as the machine has cores. Each target's share of
# the time is its weight (the fourth field, 1 unless given) over the mean weight: more for
# those whose coverage still grows in a run of SECONDS, less for those a run never moves, so
# that the time goes where faults are found. New inputs go to a scratch directory, never
# into the repository. Exits non-zero when a target crashes, hangs or trips a sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
seconds=${1:-300}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# target:corpus[:dictionary[:weight]]. The weights follow what a minute of each did on this
# tree: the editor, the source reader and the terminal's decoder still found new edges at its
# end; the tokenizer, the frame writer and the page's events had all but stopped.
targets=(fuzz_menu_text:menu_text fuzz_image_dump:image fuzz_term_decoder:term_input::1.5
  fuzz_frame_writer:frames::0.75 fuzz_dos_names:dos_names fuzz_fat_image:fat_image::1.5
  fuzz_editor:editor::1.5 fuzz_tryout:image fuzz_menu_source:menu_source::1.5
  fuzz_source_tokenizer:source_tokenizer:menu_source:0.5 fuzz_web_host:web_events::0.75
  fuzz_kept_work:kept_work::0.5)

total_weight=0
for pair in "${targets[@]}"; do
  IFS=: read -r _ _ _ weight <<<"$pair"
  total_weight=$(awk -v t="$total_weight" -v w="${weight:-1}" 'BEGIN { print t + w }')
done

# Runs one target; its log is $scratch/TARGET.log, its summary $scratch/TARGET.summary.
fuzz_one() {
  local target=$1 corpus=$2 words=${3:-$2} weight=${4:-1}
  local bin=build-fuzz/bin/$target time dict=()
  time=$(awk -v s="$seconds" -v w="$weight" -v t="$total_weight" -v n="${#targets[@]}" \
    'BEGIN { v = int(s * w * n / t + 0.5); print v < 1 ? 1 : v }')
  [ -f "fuzz/$words.dict" ] && dict=(-dict="fuzz/$words.dict")
  if compgen -G "fuzz/regressions/*" >/dev/null; then
    "$bin" -runs=0 fuzz/regressions/* 2>"$scratch/$target.log" || return 1
  fi
  mkdir -p "$scratch/$target.corpus"
  cp "fuzz/corpus/$corpus"/* "$scratch/$target.corpus/"
  "$bin" "${dict[@]}" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$scratch/$target." "$scratch/$target.corpus" \
    "fuzz/corpus/$corpus" 2>>"$scratch/$target.log" || return 1
  # Coverage when the seed corpus was read, and at the end: a run that moves it finds more.
  {
    echo "$target, ${time}s: $(grep -m1 -o 'INITED cov: [0-9]*' "$scratch/$target.log" || true)," \
      "$(grep -o 'DONE *cov: [0-9]*' "$scratch/$target.log" | tail -n 1 || true)"
    grep -E 'stat::number_of_executed_units' "$scratch/$target.log" | tail -n 1
  } >"$scratch/$target.summary"
}

jobs=$(nproc)
running=0
for pair in "${targets[@]}"; do
  IFS=: read -r target corpus words weight <<<"$pair"
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  (if fuzz_one "$target" "$corpus" "$words" "$weight"; then echo 0; else echo 1; fi \
    >"$scratch/$target.status") &
  running=$((running + 1))
done
wait
failed=()
for pair in "${targets[@]}"; do
  target=${pair%%:*}
  if [ "$(cat "$scratch/$target.status")" = 0 ]; then
    cat "$scratch/$target.summary"
  else
    tail -n 60 "$scratch/$target.log"
    mkdir -p build-fuzz/artifacts
    cp "$scratch/$target".{crash,timeout,leak,oom}-* build-fuzz/artifacts/ 2>/dev/null || true
    echo "$target failed; the input is in build-fuzz/artifacts/" >&2
    failed+=("$target")
  fi
done
[ ${#failed[@]} -eq 0 ]
