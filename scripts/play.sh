#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Extra arguments go to heist.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The same build folder as the tests, benchmarks included, so the README's benchmark commands
# work whichever script ran first.
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release
exec ./build-release/heist "$@"
