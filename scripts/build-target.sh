#!/usr/bin/env bash
# Configures a build directory and builds one target: scripts/build-target.sh DIR TARGET [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
target=$2
shift 2
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${gen[@]}" "$@" >/dev/null
else
  cmake -S . -B "$dir" "$@" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" --target "$target"
