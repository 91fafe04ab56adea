#!/usr/bin/env bash
# Screenshots of the ten missions at their objectives: each mission started on a scratch save,
# through its loading screen, cut-scene and objective dialog as a player clicks them, the
# player put at the mission's Level/ObjectiveView, and the picture taken a moment later.
#   bash tools/missions/screenshots.sh [BUILD_DIR] [OUT_DIR]
# Needs a windowed build; without a display it runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-release}
out=${2:-docs/screenshots/missions}
mkdir -p "$out"
names=("Night Shift" "Corner Store" "Cash Point" "Glass Case" "Hot Wheels" "Warehouse"
  "The Mansion" "Office Tower" "The Gallery" "The Vault")
files=(night_shift corner_store cash_point glass_case hot_wheels warehouse the_mansion
  office_tower the_gallery the_vault)
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s '-screen 0 1280x720x24' "$@"; fi
}
# What the player has in hand at the objective, so the HUD reads as it would there.
extra() {
  case $1 in
    0) echo "0 set Tool0 int 1" ;;
    2) echo "10.1 call Missions/Cash Point LevelModel_Handler.ShowsecondaryObjectives 1" ;;
    6) echo "0 set Tool1 int 1" ;;
    9) echo "0 set Tool3 int 1"
       echo "10.2 call Missions/The Vault/Level/VaultDoor UseDoor.PickUpItem Player" ;;
  esac
}
for i in "${!names[@]}"; do
  name=${names[$i]}
  template=content/templates/missions/${files[$i]}.yaml
  png=$(printf '%s/%d_%s.png' "$out" "$i" "${files[$i]}")
  data=$(mktemp -d)
  script=$(mktemp)
  {
    echo "0 set SelectedLevel int $i"
    echo "0 set TotalLevelsUnlocked int 9"
    echo "0 load gameplay"
    # The loading screen stays 3 s; a cut-scene shows its skip button halfway through.
    if grep -q 'containsCutScene: true' "$template"; then
      cut=$(sed -n 's/.*cutSceneDuration: *\([0-9.]*\).*/\1/p' "$template" | head -n 1)
      skip=$(awk -v c="$cut" 'BEGIN { print 3 + c / 2 + 0.3 }')
      echo "$skip click Canvas/SkipButton"
      echo "$(awk -v s="$skip" 'BEGIN { print s + 0.2 }') click Canvas/ObjectiveDialog/StartButton"
    else
      echo "3.6 click Canvas/ObjectiveDialog/StartButton"
    fi
    echo "10 call Player PlayerMover.MoveToObject Missions/$name/Level/ObjectiveView"
    extra "$i"
  } >"$script"
  run "$build/heist" --screenshot "$png" --seconds 11.5 --size 1280x720 --data-dir "$data" \
    --script "$script" >/dev/null || { echo "failed: $name"; exit 1; }
  rm -rf "$data" "$script"
  echo "$png: $(( $(stat -c %s "$png") / 1024 )) KB"
done
