#!/usr/bin/env bash
# Pictures of the game being played: the walkthrough bot plays the career once with every run
# recorded, and each recording is played back to the moment of a picture (heist replay FILE
# --screenshot PNG --seconds S). Then the town from the player's eye at mission 0's start, in
# first and in third person.
#   bash tools/bot/screenshots.sh [BUILD_DIR] [OUT_DIR]
# The moments are game seconds of each mission's run (from the splash); when the bot's route
# changes, look at the pictures and move them.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-release}
out=${2:-docs/screenshots/play}
mkdir -p "$out"
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s '-screen 0 1280x720x24' "$@"; fi
}
records=$(mktemp -d)
trap 'rm -rf "$records"' EXIT
"$build/heist" bot --all --record "$records" | tail -n 1
# mission, seconds, picture
shots=(
  "0 13.05 buy_tool"        # the heist shop's tool bought
  "0 23.9 door_opened"      # the hacked back door swung open
  "1 17.8 loot_in_sight"    # the corner store's goods marked
  "1 52.2 sell_loot"        # the pawn shop with the goods held
  "4 36 drive_car"          # the collector's car on the road
  "4 46.8 deliver_car"      # at the garage, the get-out button up
)
for s in "${shots[@]}"; do
  read -r mission seconds name <<<"$s"
  run "$build/heist" replay "$records/mission-$mission.replay" --screenshot "$out/$name.png" \
    --seconds "$seconds" | tail -n 1
done
# The town at mission 0's start: the objective dismissed, a look round, then V for the third
# person.
town() {
  local view=$1 png=$2 script data
  script=$(mktemp)
  data=$(mktemp -d)
  {
    echo "3.5 click Canvas/ObjectiveDialog/StartButton"
    echo "4 axis Mouse X -40"
    echo "4.01 axis Mouse X 0"
    if [ "$view" = third ]; then
      echo "4.5 button Camera down"
      echo "4.55 button Camera up"
    fi
  } >"$script"
  run "$build/heist" --screenshot "$png" --scene gameplay --seconds 8 --script "$script" \
    --data-dir "$data" | tail -n 1
  rm -rf "$script" "$data"
}
town first "$out/town_first_person.png"
town third "$out/town_third_person.png"
