#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Extra arguments go to heist.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DHEIST_BENCH=OFF
exec ./build-release/heist "$@"
