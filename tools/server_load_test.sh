#!/usr/bin/env bash
# Loopback load test of switchback-server: records one two-minute bot run, starts a server on a
# scratch SQLite file, sends N distinct copies of the run (each re-played in full) and prints
# verified submissions per second, read latency while verifying and the server's memory.
#   tools/server_load_test.sh [BUILD_DIR (build/release)] [SUBMISSIONS (10000)] [WORKERS (nproc)]
set -euo pipefail
build=${1:-build/release}
submissions=${2:-10000}
workers=${3:-$(nproc)}
dir=$(mktemp -d /tmp/sb-load-XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT

"$build/switchback" sim --seed 5 --clock 2024-05-06T07:08:09 --autoplay --frames 7200 \
  --data-dir "$dir/sim" --record "$dir/run.replay" >/dev/null 2>&1
# Below the ephemeral range, where the kernel picks client ports: one of the test's own
# connections could otherwise hold the port the server is about to bind.
low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range)
top=$(( low < 20000 ? low : 20000 ))
port=$(( 10000 + RANDOM % (top - 10000 - 100) ))
"$build/switchback-server" --port "$port" --db "$dir/runs.sqlite" --workers "$workers" --queue 512 \
  --http-threads 16 --submit-rate 0 --read-rate 0 >"$dir/server.log" 2>&1 &
server_pid=$!
listening=
for _ in $(seq 200); do
  if grep -q listening "$dir/server.log"; then listening=yes; break; fi
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$listening" ]; then
  echo "the server did not start on port $port:"; tail -5 "$dir/server.log"
  exit 1
fi
echo "server: $workers workers, pid $server_pid"
"$build/sb_server_load" --port "$port" --pid "$server_pid" --replay "$dir/run.replay" --submissions "$submissions"
