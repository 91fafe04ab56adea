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
  gnuplot-nox
)
bash "$(dirname "$0")/apt-install.sh" "${PACKAGES[@]}"
