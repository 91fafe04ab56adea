#!/usr/bin/env bash
# Installs the Debian 12 packages the game builds and runs with (sudo when not root).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format clang-tidy libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev librecast-dev libsqlite3-dev libyaml-cpp-dev libglm-dev
  libsdl2-dev libopenal-dev libstb-dev libepoxy-dev libtinygltf-dev fonts-dejavu-core
  libgl1-mesa-dri xvfb xauth libbackward-cpp-dev libdw-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libpugixml-dev libavcodec-dev libavformat-dev libswscale-dev libswresample-dev ffmpeg
)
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
