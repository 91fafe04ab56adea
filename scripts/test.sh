#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test twice: a release build and
# an address + undefined-behaviour sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export ALSOFT_DRIVERS=null
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release
(cd build-release && ctest --output-on-failure -j "$(nproc)")
bash scripts/smoke.sh ./build-release/heist
# The sanitizer build is also the clang build (and the one the fuzzers need).
CC=clang CXX=clang++ bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DHEIST_SANITIZE=ON -DHEIST_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$(nproc)")
./build-release/heist validate content
