#!/usr/bin/env bash
# Installs what the build needs, checks the formatting, then builds and runs every test twice:
# a release build (g++) and an address + undefined-behaviour sanitizer build (clang, which also
# carries clang-tidy and the fuzzers). Each step prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export ALSOFT_DRIVERS=null
# Builds in other folders reuse what the first one compiled (same flags, other folders).
export CCACHE_NOHASHDIR=1
start=$SECONDS
step() {
  local name=$1
  shift
  local t=$SECONDS
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - t)) s (total $((SECONDS - start)) s)"
}
release_tests() { (cd build-release && ctest --output-on-failure -j "$(nproc)"); }
asan_tests() {
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$(nproc)")
}
# One folder left out: the game still builds and runs without it (feature gates follow the
# targets the build has).
skip_build() {
  bash scripts/build-target.sh build-skip heist -DCMAKE_BUILD_TYPE=Release -DHEIST_BENCH=OFF \
    -DHEIST_SKIP=platform/device
  ./build-skip/heist --headless --seconds 1 --data-dir "$(mktemp -d)" | tail -n 1
}

step format bash scripts/check-format.sh
step "release build" bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release
step "release tests" release_tests
step "window smoke test" bash scripts/smoke.sh ./build-release/heist
step "content" ./build-release/heist validate content
step "missions" ./build-release/heist check-missions content
# The walkthrough bot plays the career from a fresh save (each mission recorded), then every
# recording is played back headless: a state that differs names its tick. Two more seeds after.
bot_replays=build-release/bot-replays
bot_career() {
  rm -rf "$bot_replays"
  ./build-release/heist bot --all --record "$bot_replays"
}
bot_verify() {
  local f
  for f in "$bot_replays"/mission-*.replay; do
    printf '%s: ' "$(basename "$f")"
    ./build-release/heist replay "$f" --verify | tail -n 1
  done
}
bot_seeds() {
  local seed
  for seed in 7 99; do ./build-release/heist bot --all --seed "$seed"; done
}
step "bot career" bot_career
step "bot replays" bot_verify
step "bot seeds" bot_seeds
# The sanitizer build is also the clang build (and the one the fuzzers need).
step "sanitizer build" env CC=clang CXX=clang++ bash scripts/build.sh build-asan \
  -DCMAKE_BUILD_TYPE=Debug -DHEIST_SANITIZE=ON -DHEIST_BENCH=OFF -DHEIST_FUZZ=ON
step "sanitizer tests" asan_tests
step "clang-tidy" bash scripts/tidy.sh
# A short pass of every fuzzer (about a minute in all); findings fail the run.
step "fuzzing" bash scripts/fuzz.sh 8
# The analytics delivery tests against a real ClickHouse on loopback.
step "analytics delivery" bash scripts/clickhouse-tests.sh build-release build-asan
step "one folder skipped" skip_build
echo "== all checks passed in $((SECONDS - start)) s"
