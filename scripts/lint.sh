#!/usr/bin/env bash
# Checks the sources: the C++ layout against .clang-format, clang-tidy's checks in
# .clang-tidy, and ESLint's on the page's JavaScript (tests/web/eslint.config.js). Prints every
# finding and exits non-zero on any; every check runs, so that one run shows all there is.
#   scripts/lint.sh           all three
#   scripts/lint.sh format    the layout only
#   scripts/lint.sh tidy      clang-tidy only
#   scripts/lint.sh js        ESLint only (as tests/web/package-lock.json pins it)
# The tools are those of the clang that scripts/deps.sh installs (Debian's, major version 14);
# another version formats and checks differently, so it is refused. clang-tidy reads the
# compile commands of a build folder of its own, build-lint/, which is configured, not built.
set -euo pipefail
cd "$(dirname "$0")/.."
major=14
what=${1:-all}
case "$what" in
  all | format | tidy | js) ;;
  *)
    echo "usage: scripts/lint.sh [format|tidy|js]" >&2
    exit 2
    ;;
esac

# The tool of that major version: its versioned name, or the plain one when it is that version.
find_tool() {
  local name=$1 candidate version found=""
  for candidate in "$name-$major" "$name"; do
    command -v "$candidate" >/dev/null || continue
    version=$("$candidate" --version | grep -oE 'version [0-9]+' | head -1 | cut -d' ' -f2)
    if [ "$version" = "$major" ]; then
      echo "$candidate"
      return
    fi
    found+=" $candidate is version ${version:-unknown};"
  done
  echo "lint.sh: needs $name $major, the version scripts/deps.sh installs;${found:- none found;}" \
    "install $name-$major" >&2
  return 1
}

jobs=${LINT_JOBS:-$(nproc)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()

check_format() {
  local format
  format=$(find_tool clang-format) || return 1
  git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'fuzz/*.cpp' 'fuzz/*.h' \
    'bench/*.cpp' 'bench/*.h' 'web/*.cpp' >"$scratch/format-files"
  if ! xargs -0 "$format" --dry-run --Werror <"$scratch/format-files" >"$scratch/format.txt" 2>&1
  then
    cat "$scratch/format.txt"
    echo "lint.sh: these files differ from .clang-format (clang-format -i FILE lays one out):"
    grep -oE '^[^:]+\.(cpp|h):' "$scratch/format.txt" | sort -u | sed "s|^$PWD/||; s|:$||; s|^|  |"
    return 1
  fi
  echo "lint.sh: every file is laid out as .clang-format says"
}

check_tidy() {
  local tidy build=build-lint
  tidy=$(find_tool clang-tidy) || return 1
  # The tests, fuzzers and benchmark are configured too, so that they are checked as well;
  # configuring writes the generated headers, and nothing needs building.
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DMME_CHECKS=ON -DMME_TESTS=ON -DMME_FUZZ=ON \
    -DMME_BENCH=ON >"$scratch/configure.txt" 2>&1 || {
    cat "$scratch/configure.txt"
    return 1
  }
  # Every tracked source this build compiles; the browser edition's own files compile only
  # with Emscripten.
  local f root skipped=""
  root=$(pwd -P)
  : >"$scratch/tidy-files"
  while IFS= read -r f; do
    if grep -qF "\"file\": \"$root/$f\"" "$build/compile_commands.json"; then
      echo "$f" >>"$scratch/tidy-files"
    else
      skipped+=" $f"
    fi
  done < <(git ls-files 'src/*.cpp' 'tests/*.cpp' 'fuzz/*.cpp' 'bench/*.cpp')
  if [ ! -s "$scratch/tidy-files" ]; then
    echo "lint.sh: $build/compile_commands.json names none of the sources" >&2
    return 1
  fi
  mkdir "$scratch/tidy" "$scratch/tidy-errors"
  # Each file's findings go to a file of their own, so that parallel runs do not mix them.
  local status=0
  xargs -P "$jobs" -I{} sh -c \
    'name=$(echo "$4" | tr / _); "$1" -p "$2" --quiet --warnings-as-errors="*" "$4" \
      >"$3/tidy/$name" 2>"$3/tidy-errors/$name"' _ "$tidy" "$build" "$scratch" {} \
    <"$scratch/tidy-files" || status=$?
  # A header's finding is reported by every file that includes it: each is printed once.
  cat "$scratch"/tidy/* | sed "s|$root/||g" |
    awk '/^[^ ]+:[0-9]+:[0-9]+: (warning|error): / { keep = !($0 in seen); seen[$0] = 1 }
         keep' >"$scratch/tidy.txt"
  if [ "$status" -ne 0 ] || [ -s "$scratch/tidy.txt" ]; then
    cat "$scratch/tidy.txt"
    [ -s "$scratch/tidy.txt" ] || cat "$scratch"/tidy-errors/*
    echo "lint.sh: clang-tidy found $(grep -cE '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' \
      "$scratch/tidy.txt") findings"
    return 1
  fi
  echo "lint.sh: clang-tidy finds nothing in $(wc -l <"$scratch/tidy-files") files" \
    "(not built here, so not checked:${skipped:- none})"
}

check_js() {
  scripts/node_modules.sh || return 1
  local files
  local js=('web/*.js' 'web/*.mjs' 'scripts/*.mjs' 'tests/web/*.js' 'bench/*.js')
  files=$(git ls-files "${js[@]}" | wc -l)
  git ls-files -z "${js[@]}" |
    xargs -0 tests/web/node_modules/.bin/eslint --config tests/web/eslint.config.js \
      --max-warnings 0 || return 1
  echo "lint.sh: ESLint finds nothing in $files files"
}

if [ "$what" = all ] || [ "$what" = format ]; then check_format || failed+=("the layout"); fi
if [ "$what" = all ] || [ "$what" = tidy ]; then check_tidy || failed+=("clang-tidy"); fi
if [ "$what" = all ] || [ "$what" = js ]; then check_js || failed+=("ESLint"); fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "lint.sh: FAILED: ${failed[*]}" >&2
  exit 1
fi
