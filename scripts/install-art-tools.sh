#!/usr/bin/env bash
# Installs the Debian 12 packages that tools/art's generators use (not needed to build or test:
# the generated files are committed under content/). Sudo when not root.
set -euo pipefail
PACKAGES=(python3 python3-numpy python3-pil espeak-ng sox libsox-fmt-base ffmpeg)
bash "$(dirname "$0")/apt-install.sh" "${PACKAGES[@]}"
