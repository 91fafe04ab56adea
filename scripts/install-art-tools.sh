#!/usr/bin/env bash
# Installs the Debian 12 packages that tools/art's generators use (not needed to build or test:
# the generated files are committed under content/). Sudo when not root.
set -euo pipefail
PACKAGES=(python3 python3-numpy python3-pil espeak-ng sox libsox-fmt-base ffmpeg)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
