#!/usr/bin/env bash
# Runs Debian's ClickHouse on loopback for the game's analytics, with our own config
# (tools/analytics/clickhouse/) and its data in a folder of our own.
#
#   scripts/clickhouse.sh start|stop|status [DIR]
#
# DIR defaults to $HEIST_CLICKHOUSE_DIR, else build-clickhouse/ in the repository. The HTTP
# interface answers on http://127.0.0.1:${HEIST_CLICKHOUSE_PORT:-18123}/ (the native port is
# that plus 876, e.g. 18999). Install the server with `apt-get install clickhouse-server`
# (scripts/clickhouse-tests.sh does it when missing).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:-}
dir=${2:-${HEIST_CLICKHOUSE_DIR:-$repo/build-clickhouse}}
port=${HEIST_CLICKHOUSE_PORT:-18123}
url="http://127.0.0.1:$port/"

answers() { curl -sf --max-time 2 "${url}?query=SELECT%201" >/dev/null 2>&1; }
running_pid() {
  [ -f "$dir/server.pid" ] || return 1
  local pid
  pid=$(cat "$dir/server.pid")
  kill -0 "$pid" 2>/dev/null && echo "$pid"
}

case "$cmd" in
  start)
    server=$(command -v clickhouse-server || echo /usr/sbin/clickhouse-server)
    [ -x "$server" ] || { echo "clickhouse: clickhouse-server is not installed (apt-get install clickhouse-server)" >&2; exit 1; }
    if pid=$(running_pid); then
      echo "clickhouse: already running (pid $pid) on $url"; exit 0
    fi
    if answers; then
      echo "clickhouse: something else answers on $url; set HEIST_CLICKHOUSE_PORT" >&2; exit 1
    fi
    mkdir -p "$dir/data" "$dir/tmp" "$dir/log"
    sed -e "s|@DIR@|$dir|g" -e "s|@HTTP_PORT@|$port|g" -e "s|@TCP_PORT@|$((port + 876))|g" \
      "$repo/tools/analytics/clickhouse/config.xml" >"$dir/config.xml"
    cp "$repo/tools/analytics/clickhouse/users.xml" "$dir/users.xml"
    cd "$dir"
    # setsid execs the server in place, so $! is the server's own pid.
    setsid "$server" --config-file="$dir/config.xml" >"$dir/log/console.log" 2>&1 </dev/null &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 150); do
      if answers; then echo "clickhouse: running (pid $(cat "$dir/server.pid")) on $url, data in $dir"; exit 0; fi
      running_pid >/dev/null || break
      sleep 0.2
    done
    echo "clickhouse: the server did not come up; its log:" >&2
    tail -n 20 "$dir/log/console.log" "$dir/log/clickhouse-server.err.log" 2>/dev/null >&2 || true
    exit 1
    ;;
  stop)
    if ! pid=$(running_pid); then
      rm -f "$dir/server.pid"; echo "clickhouse: not running"; exit 0
    fi
    kill "$pid"
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || { rm -f "$dir/server.pid"; echo "clickhouse: stopped"; exit 0; }
      sleep 0.2
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
    echo "clickhouse: killed (it did not stop within 20 s)"
    ;;
  status)
    if pid=$(running_pid) && answers; then echo "clickhouse: running (pid $pid) on $url"; else echo "clickhouse: not running"; exit 1; fi
    ;;
  *)
    echo "usage: scripts/clickhouse.sh start|stop|status [DIR]" >&2; exit 2
    ;;
esac
