#!/usr/bin/env bash
# clang-tidy on the sources a change touches: the .cpp files changed since the commit named in
# .ci/tidy-base (where the whole tree last passed), or every source when that file or
# .clang-tidy changed since, or with --all. Fails on any finding. The compile commands come
# from a clang configuration of its own, file by file (the real builds compile in unity
# batches); nothing is built for it.
#   scripts/tidy.sh [--all]
set -euo pipefail
cd "$(dirname "$0")/.."
all=${1:-}
build=build-tidy
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEIST_UNITY=OFF \
  -DHEIST_BENCH=OFF -DHEIST_SANITIZE=ON >/dev/null
# Generated headers the sources include (the source revision); nothing else is built.
cmake --build "$build" --target heist_revision >/dev/null
sources() {
  git ls-files -- '*.cpp' | grep -E '^(platform|app|progress|mission|frontend|npc|camera|interactions|ads|analytics|debugpanel)/' || true
}
base=$(cat .ci/tidy-base 2>/dev/null || true)
if [ -z "$all" ] && [ -n "$base" ] && git merge-base --is-ancestor "$base" HEAD 2>/dev/null &&
   ! git diff --name-only "$base" HEAD -- .clang-tidy | grep -q .; then
  files=$(comm -12 <(sources | sort) <(git diff --name-only "$base" HEAD -- '*.cpp' | sort))
  echo "tidy: sources changed since ${base:0:10}: $(echo "$files" | grep -c . || true)"
else
  files=$(sources)
  echo "tidy: every source ($(echo "$files" | grep -c .))"
fi
[ -z "$files" ] && { echo "tidy: nothing to check"; exit 0; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# shellcheck disable=SC2086
run-clang-tidy -p "$build" -j "$(nproc)" -quiet $(echo "$files" | sed "s|^|$PWD/|") >"$out" 2>&1 || true
if grep -qE '(warning|error):' "$out"; then
  grep -E -A3 '(warning|error):' "$out" | sed 's/\x1b\[[0-9;]*m//g' | head -200
  echo "tidy: findings above"
  exit 1
fi
echo "tidy: clean"
