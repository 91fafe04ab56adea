#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the project's .clang-format (lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(git ls-files -- '*.cpp' '*.h' | xargs -P "$(nproc)" -I{} sh -c \
  'clang-format --dry-run -Werror "{}" >/dev/null 2>&1 || echo "{}"')
if [ -n "$bad" ]; then
  echo "format: these files differ from .clang-format (run clang-format -i on them):"
  echo "$bad"
  exit 1
fi
echo "format: clean"
