#!/usr/bin/env bash
# Reads per second and their latency, straight to switchback-server and through nginx with TLS
# in front of it (tools/nginx_front.sh), on loopback: what the proxy costs. wrk drives both with
# kept-alive connections; the server's read limit is off.
#   tools/proxy_bench.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [PATH]   (build/release, 10, 64, /api/top)
set -uo pipefail
build=${1:-build/release}
seconds=${2:-10}
connections=${3:-64}
path=${4:-/api/top}
command -v wrk >/dev/null || { echo "proxy_bench: wrk is not installed (scripts/setup installs it)"; exit 1; }

dir=$(mktemp -d /tmp/sb-proxy-bench-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

source "$(dirname "$0")/start_server.bash"
started=0
start_server "$dir/server.out" /dev/null "$build/switchback-server" --db "$dir/runs.sqlite" --read-rate 0 \
  --trusted-proxy 127.0.0.1 --per-address 100000 --per-network 100000 || started=1
pids+=("$server_pid")
[ "$started" = 0 ] || { echo "proxy_bench: the server did not start"; exit 1; }
front=$("$(dirname "$0")/nginx_front.sh" "$dir" "$port") || exit 1
read -r nginx_pid base <<<"$front"
pids+=("$nginx_pid")

# "requests/s p50 p99" of one wrk run.
measure() {
  wrk -t 2 -c "$connections" -d "${seconds}s" --latency "$1" | awk '
    /^Requests\/sec:/ { rps = $2 }
    /^ +50%/ { p50 = $2 }
    /^ +99%/ { p99 = $2 }
    END { printf "%12.0f %10s %10s\n", rps, p50, p99 }'
}
echo "GET $path, $connections connections, ${seconds} s each, $(nproc) cores"
printf "%-22s %12s %10s %10s\n" "" "requests/s" "p50" "p99"
printf "%-22s %s\n" "direct (HTTP)" "$(measure "http://127.0.0.1:$port$path")"
printf "%-22s %s\n" "through nginx (TLS)" "$(measure "https://127.0.0.1:$base$path")"
