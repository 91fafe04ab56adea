#!/usr/bin/env bash
# The tests that need a ClickHouse server (ctest label "clickhouse"), against one of our own on
# loopback: installs clickhouse-server, clickhouse-client and curl when missing, starts the
# server in a scratch folder (scripts/clickhouse.sh), runs the tests of each build folder
# given, stops the server and prints the times.
#
#   scripts/clickhouse-tests.sh [BUILD_DIR...]     (default: build-release)
#
# The server listens on 127.0.0.1:${HEIST_CLICKHOUSE_TEST_PORT:-18124}, beside a developer's own
# on 18123.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build-release)

packages=(clickhouse-server clickhouse-client curl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "clickhouse-tests: installing ${missing[*]}"
  t=$SECONDS
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "clickhouse-tests: installed in $((SECONDS - t)) s"
fi

port=${HEIST_CLICKHOUSE_TEST_PORT:-18124}
dir=$(mktemp -d)
trap 'HEIST_CLICKHOUSE_PORT=$port bash scripts/clickhouse.sh stop "$dir" >/dev/null || true; rm -rf "$dir"' EXIT
t=$SECONDS
HEIST_CLICKHOUSE_PORT=$port bash scripts/clickhouse.sh start "$dir"
echo "clickhouse-tests: server up in $((SECONDS - t)) s"
for build in "${builds[@]}"; do
  t=$SECONDS
  (cd "$build" && HEIST_TEST_CLICKHOUSE="http://127.0.0.1:$port" ALSOFT_DRIVERS=null \
    ASAN_OPTIONS=detect_leaks=1 ctest -L clickhouse --no-tests=error --output-on-failure -j 2)
  echo "clickhouse-tests: $build in $((SECONDS - t)) s"
done
echo "clickhouse-tests: passed in $((SECONDS - start)) s"
