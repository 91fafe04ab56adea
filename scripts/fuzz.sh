#!/usr/bin/env bash
# Runs every libFuzzer harness under fuzz/ for SECONDS each (default 60) and fails on any
# finding: scripts/fuzz.sh [SECONDS]
#
# The harnesses are found, not listed: each fuzz/<dir>/CMakeLists.txt that calls
# heist_add_fuzzer(<name> ...) gives build/fuzz/fuzz_<name>, run on fuzz/<dir>/corpus (the
# seeds and every fixed crash: each is replayed first, as a regression case) with
# fuzz/<dir>/<name>.dict and the libFuzzer flags of fuzz/<dir>/<name>.options (one a line)
# when present. New inputs go to <build>/fuzz-work/<name>/corpus, never into the repository;
# a finding is written to <build>/fuzz-work/<name>/ and named at the end.
#
# The build is the clang sanitizer build with -DHEIST_FUZZ=ON, in build-asan or in
# $HEIST_FUZZ_BUILD; it is configured (or switched to fuzzing) when needed. Configure the
# sanitizer build with -DHEIST_FUZZ=ON from the start to spare a rebuild here.
# $HEIST_FUZZ_PARALLEL harnesses run at once (default 1); $HEIST_JOBS caps the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]   (seconds per harness, a whole number >= 1)" >&2
  exit 2
fi
build=${HEIST_FUZZ_BUILD:-build-asan}
parallel=${HEIST_FUZZ_PARALLEL:-1}
jobs=${HEIST_JOBS:-$(nproc)}

# Harnesses: "<dir> <name>" per line.
harnesses=()
for list in fuzz/*/CMakeLists.txt; do
  dir=$(dirname "$list")
  for name in $(sed -n 's/^[[:space:]]*heist_add_fuzzer([[:space:]]*\([A-Za-z0-9_]*\).*/\1/p' "$list"); do
    harnesses+=("$dir $name")
  done
done
if [ ${#harnesses[@]} -eq 0 ]; then
  echo "fuzz: no harnesses under fuzz/" >&2
  exit 1
fi

gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DHEIST_SANITIZE=ON -DHEIST_BENCH=OFF -DHEIST_FUZZ=ON >/dev/null
elif ! grep -q '^HEIST_FUZZ:BOOL=ON' "$build/CMakeCache.txt" ||
     ! grep -q '^HEIST_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -DHEIST_SANITIZE=ON -DHEIST_FUZZ=ON >/dev/null
fi
if ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt"; then
  echo "fuzz: $build is not a clang build; remove it or set HEIST_FUZZ_BUILD" >&2
  exit 1
fi
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_${h#* }"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

work="$build/fuzz-work"
# libFuzzer's own reports are the finding; the leak check is part of every run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

run_one() {
  local dir=$1 name=$2
  local out="$work/$name"
  mkdir -p "$out/corpus"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$out/")
  [ -f "$dir/$name.dict" ] && args+=(-dict="$dir/$name.dict")
  if [ -f "$dir/$name.options" ]; then
    while read -r flag; do
      [ -n "$flag" ] && [ "${flag#\#}" = "$flag" ] && args+=("$flag")
    done <"$dir/$name.options"
  fi
  local start=$SECONDS
  if "$build/fuzz/fuzz_$name" "${args[@]}" "$out/corpus" "$dir/corpus" >"$out/log" 2>&1; then
    local execs
    execs=$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$out/log" | tail -1)
    echo "fuzz: $name: ${execs:-?} executions in $((SECONDS - start)) s, no findings"
    return 0
  fi
  echo "fuzz: $name: FINDING (log: $out/log)" >&2
  grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$out/log" | head -5 >&2 || true
  ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* 2>/dev/null >&2 || true
  return 1
}

failed=0
pids=()
for h in "${harnesses[@]}"; do
  run_one ${h} &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ $failed -ne 0 ]; then
  echo "fuzz: findings; each artifact replays with $build/fuzz/fuzz_<name> <artifact>" >&2
  exit 1
fi
echo "fuzz: ${#harnesses[@]} harnesses, $seconds s each, no findings"
