#!/usr/bin/env bash
# Window smoke test: under Xvfb with Mesa's software OpenGL, the splash and the main menu render
# to PNG files that are not blank, and a scripted windowed run quits on its own.
set -euo pipefail
cd "$(dirname "$0")/.."
heist=${1:-./build-release/heist}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
xvfb() { xvfb-run -a -s '-screen 0 1280x720x24' "$@"; }
for scene in 0 1; do
  xvfb "$heist" --screenshot "$out/scene$scene.png" --scene "$scene" --seconds 1 --data-dir "$out/data" >"$out/log$scene" 2>&1
  size=$(stat -c %s "$out/scene$scene.png")
  # A blank 1280x720 picture compresses to a few kilobytes; panels, pictures and text do not.
  if [ "$size" -lt 20000 ]; then
    echo "smoke: the screenshot of scene $scene looks blank ($size bytes)"; cat "$out/log$scene"; exit 1
  fi
  echo "smoke: scene $scene rendered ($size bytes, $(grep -o '[0-9]* draw calls' "$out/log$scene"))"
done
printf '1 click Canvas/SafeArea/PolicyPanel/Accept\n5 quit\n' >"$out/quit.script"
ALSOFT_DRIVERS=null timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' \
  "$heist" --script "$out/quit.script" --data-dir "$out/data2" >"$out/window.log" 2>&1
grep -q "click Canvas/SafeArea/PolicyPanel/Accept" "$out/window.log" || { echo "smoke: the windowed run missed its click"; cat "$out/window.log"; exit 1; }
echo "smoke: windowed run clicked and quit"
