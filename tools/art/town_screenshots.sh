#!/usr/bin/env bash
# Screenshots of the town's looks (content/scenes/town_looks.yaml) at 1280x720, the default
# quality, each on a scratch save:
#   town_day.png, town_night.png  the square from the player's eye at 15:30 and 23:00
#   guard_lamp.png                a guard under a street lamp at night, with its shadow
#   shop_interior.png             inside the corner store at night
#   hill_car.png                  the car on the hill road in the afternoon
#   bash tools/art/town_screenshots.sh [BUILD_DIR] [OUT_DIR]
# Needs a windowed build; without a display it runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-release}
out=${2:-docs/screenshots}
mkdir -p "$out"
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s '-screen 0 1280x720x24' "$@"; fi
}
shot() {  # file camera hour
  local data script
  data=$(mktemp -d)
  script=$(mktemp)
  {
    echo "0 call Town/Lighting/Sky Environment.setTimeOfDay $3"
    if [ "$2" != Eye ]; then
      echo "0 call Cameras/Eye ObjectSwitch.Hide"
      echo "0 call Cameras/$2 ObjectSwitch.Show"
    fi
  } >"$script"
  run "$build/heist" --screenshot "$out/$1" --scene town_looks --seconds 2.5 --size 1280x720 \
    --data-dir "$data" --script "$script" >/dev/null || { echo "failed: $1"; exit 1; }
  rm -rf "$data" "$script"
  echo "$out/$1: $(( $(stat -c %s "$out/$1") / 1024 )) KB"
}
shot town_day.png Eye 15.5
shot town_night.png Eye 23
shot guard_lamp.png Lamp 23
shot shop_interior.png Shop 22
shot hill_car.png Hill 16.5
