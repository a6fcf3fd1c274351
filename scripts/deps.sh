#!/usr/bin/env bash
# Installs the Debian packages that are missing for one purpose:
#   scripts/deps.sh build   what building mme needs: the compiler, CMake and make
#   scripts/deps.sh test    that, and what the tests, the 32-bit build, the fuzzers, the man
#                           page lint and scripts/lint.sh need (node with npm for ESLint)
#   scripts/deps.sh web     what the browser edition needs: Emscripten, the console font,
#                           node with npm, and Chromium for its tests
set -euo pipefail
build=(g++ cmake make)
# g++-multilib builds for a 32-bit target; GoogleTest is then built from libgtest-dev's sources.
# clang-format and clang-tidy are Debian's version of clang, the one scripts/lint.sh asks for.
# mkfs.ext4 and mount make the ext4 image of the power-cut test (run as root); dosfstools and
# mtools make and read back the disk images of the FAT tests: oracles only.
tests=(libgtest-dev libvterm-dev pkg-config clang libclang-rt-dev clang-format clang-tidy groff
  g++-multilib e2fsprogs mount dosfstools mtools)
web=(cmake make emscripten console-data chromium)
case "${1:-}" in
  build) needed=("${build[@]}") ;;
  test) needed=("${build[@]}" "${tests[@]}") ;;
  web) needed=("${web[@]}") ;;
  *)
    echo "usage: scripts/deps.sh build|test|web" >&2
    exit 2
    ;;
esac
# node and npm may come from elsewhere than Debian's packages
if [ "$1" != build ]; then
  command -v node >/dev/null || needed+=(nodejs)
  command -v npm >/dev/null || needed+=(npm)
fi
missing=()
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
