#!/usr/bin/env bash
# Loopback load test of switchback-server: records one two-minute bot run, starts a server on a
# scratch SQLite file, sends N distinct copies of the run (each re-played in full) and prints
# verified submissions per second (against what the workers could do at best), read latency while
# verifying and the server's memory. With ATTACK 1 the server runs with its limits on and gets N
# honest runs with no attack and then under each abuse in turn, sent from other addresses; it
# prints the honest submissions' latency and verified runs per second under each.
#   tools/server_load_test.sh [BUILD_DIR (build/release)] [SUBMISSIONS (10000)] [WORKERS (nproc)] [ATTACK (0)]
set -euo pipefail
build=${1:-build/release}
submissions=${2:-10000}
workers=${3:-$(nproc)}
attack=${4:-0}
dir=$(mktemp -d /tmp/sb-load-XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT

# The installation that plays the run, with a key that is the same on every load test: the run
# (and so the load) is keyed to it and plays the same way each time.
mkdir -p "$dir/sim"
(umask 077; printf '%064d\n' 5 >"$dir/sim/signing_key")
"$build/switchback" sim --seed 5 --clock 2024-05-06T07:08:09 --bot human --until-dead --frames 20000 \
  --signed --data-dir "$dir/sim" --record "$dir/run.replay" >/dev/null 2>&1
[ -s "$dir/run.replay" ] || { echo "load test: the bot run was not recorded" >&2; exit 1; }
# A free port below the ephemeral range (32768 and up), where the load's own client connections
# cannot take it first.
port=
for candidate in $(shuf -i 20000-32000 -n 200); do
  # Nobody answers there: connecting is refused.
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "load test: no free port between 20000 and 32000" >&2; exit 1; }
if [ "$attack" = 1 ]; then
  # The limits as served, but for the daily share of the honest runs' key (one key plays every
  # load-test player).
  limits=(--key-bytes-per-day 0)
else
  limits=(--queue 512 --submit-rate 0 --read-rate 0)
fi
"$build/switchback-server" --port "$port" --db "$dir/runs.sqlite" --workers "$workers" \
  --http-threads 16 "${limits[@]}" >"$dir/server.log" 2>&1 &
server_pid=$!
listening=
for _ in $(seq 100); do
  grep -q listening "$dir/server.log" && { listening=1; break; }
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$listening" ]; then
  echo "load test: the server did not start listening on port $port:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
echo "server: $workers workers, pid $server_pid"
"$build/sb_server_load" --port "$port" --pid "$server_pid" --replay "$dir/run.replay" --key-dir "$dir/sim" \
  --submissions "$submissions" --workers "$workers" --attack "$attack" --db "$dir/runs.sqlite"
