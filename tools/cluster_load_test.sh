#!/usr/bin/env bash
# Loopback load test of switchback-server as a service: three servers on one scratch PostgreSQL.
#   1. SUBMISSIONS distinct runs (each re-played in full) while one server is killed with SIGKILL
#      about every ten seconds and started again: acknowledged runs lost, runs whose verdict was
#      recorded twice, verified runs per second per worker, read latency, server memory.
#   2. The same service, not killed, with 1,000 and then 100,000 runs stored: throughput of each.
#   tools/cluster_load_test.sh [BUILD_DIR (build/release)] [SUBMISSIONS (20000)] [WORKERS per server (2)]
set -uo pipefail
build=${1:-build/release}
submissions=${2:-20000}
workers=${3:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${SWITCHBACK_TEST_PG:-}" ]; then
  exec "$here/tests/server/with_postgres.sh" "$0" "$@"
fi
psql=$(command -v psql || echo /usr/lib/postgresql/15/bin/psql)
for tool in switchback switchback-server sb_cluster_load; do
  [ -x "$build/$tool" ] || { echo "$build/$tool is not built"; exit 1; }
done
dir=$(mktemp -d /tmp/sb-cluster-XXXXXX)
chmod 755 "$dir"
servers=3
cleanup() {
  touch "$dir/stop"
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# Below the ephemeral range (where the kernel picks client ports, so a restarted server could find
# its port taken by a connection) and below the scratch PostgreSQL's ports.
low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range)
top=$(( low < 20000 ? low : 20000 ))
base=$(( 10000 + RANDOM % (top - 10000 - 100) ))
ports=$(seq -s, "$base" $((base + servers - 1)))

sql() { "$psql" "$SWITCHBACK_TEST_PG" -v ON_ERROR_STOP=1 -q -c "SET client_min_messages = warning; $1" >/dev/null; }

# Starts server i on its port and waits for it to listen; a server that does not is the end of the test.
start_server() {
  local i=$1 conninfo=$2 log="$dir/server$1.log"
  local before; before=$(grep -c listening "$log" 2>/dev/null)
  "$build/switchback-server" --port $((base + i)) --postgres "$conninfo" --workers "$workers" --queue 50000 \
    --submit-rate 0 --read-rate 0 >>"$log" 2>&1 &
  echo $! >"$dir/server$i.pid"
  for _ in $(seq 200); do
    [ "$(grep -c listening "$log")" -gt "${before:-0}" ] && return 0
    kill -0 "$(cat "$dir/server$i.pid")" 2>/dev/null || break
    sleep 0.05
  done
  echo "server $i did not start on port $((base + i)):"; tail -5 "$log"
  touch "$dir/failed"
  return 1
}

# Runs the servers until $dir/stop appears, killing one every KILL_EVERY seconds (0: never) and
# sampling their memory each second.
supervise() {
  local conninfo=$1 kill_every=$2 tick=0
  for i in $(seq 0 $((servers - 1))); do start_server "$i" "$conninfo" || return 1; done
  touch "$dir/ready"
  while [ ! -f "$dir/stop" ]; do
    sleep 1
    tick=$((tick + 1))
    for i in $(seq 0 $((servers - 1))); do
      ps -o rss= -p "$(cat "$dir/server$i.pid")" >>"$dir/rss.log" 2>/dev/null
    done
    if [ "$kill_every" -gt 0 ] && [ $((tick % kill_every)) -eq 0 ]; then
      local victim=$((RANDOM % servers)) pid
      pid=$(cat "$dir/server$victim.pid")
      kill -9 "$pid"; wait "$pid" 2>/dev/null
      echo "killed server $victim (pid $pid) at ${tick} s" >>"$dir/kills.log"
      start_server "$victim" "$conninfo" || return 1
    fi
  done
  for i in $(seq 0 $((servers - 1))); do kill "$(cat "$dir/server$i.pid")" 2>/dev/null; done
  wait
}

# Runs a phase: the servers under supervision and the load tool against them.
phase() {
  local conninfo=$1 kill_every=$2; shift 2
  rm -f "$dir/ready" "$dir/stop" "$dir/failed"
  supervise "$conninfo" "$kill_every" &
  local sup=$!
  while [ ! -f "$dir/ready" ] && [ ! -f "$dir/failed" ]; do sleep 0.1; done
  if [ -f "$dir/failed" ]; then wait "$sup"; exit 1; fi
  "$build/sb_cluster_load" --ports "$ports" --replay "$dir/run.replay" --workers "$workers" \
    --key-dir "$dir/sim" "$@" | tee "$dir/phase.out"
  touch "$dir/stop"
  wait "$sup"
  [ -f "$dir/failed" ] && exit 1
  return 0
}

schema() {
  sql "DROP SCHEMA IF EXISTS $1 CASCADE; CREATE SCHEMA $1"
  echo "$SWITCHBACK_TEST_PG options='-csearch_path=$1'"
}

# Stored runs numbered from $2 to $3, as if verified long ago: the board and the queue's tables grow.
preload() {
  sql "SET search_path = $1;
    INSERT INTO runs (replay_hash, player, score, diamonds, frames, version, submitted_at, seq)
      SELECT md5('stored' || g) || md5('again' || g), 'stored-' || (g % 20000), (g * 7919) % 5000, 0, 7200,
             'stored', 1700000000, (SELECT value FROM counters WHERE name = 'seq') + g - $2 + 1
      FROM generate_series($2, $3) g;
    INSERT INTO submissions (id, player, public_key, status, bytes_hash, version, replay, submitted_at, seq)
      SELECT replay_hash, player, 'stored', 'verified', replay_hash, version, '', submitted_at, seq
      FROM runs WHERE version = 'stored' ON CONFLICT (id) DO NOTHING;
    INSERT INTO best_scores (player, score, diamonds, replay_hash, seq)
      SELECT DISTINCT ON (player) player, score, diamonds, replay_hash, seq FROM runs
      ORDER BY player, score DESC, seq
      ON CONFLICT (player) DO UPDATE SET score = excluded.score, replay_hash = excluded.replay_hash,
        seq = excluded.seq WHERE excluded.score > best_scores.score;
    UPDATE counters SET value = (SELECT MAX(seq) FROM runs) WHERE name = 'seq';
    ANALYZE"
}

# The installation that plays the run, with a key that is the same on every load test: the run
# (and so the load) is keyed to it and plays the same way each time.
mkdir -p "$dir/sim"
(umask 077; printf '%064d\n' 5 >"$dir/sim/signing_key")
"$build/switchback" sim --seed 5 --clock 2024-05-06T07:08:09 --autoplay --bot human --until-dead --frames 20000 \
  --signed --data-dir "$dir/sim" --record "$dir/run.replay" >/dev/null 2>&1 || { echo "cannot record a run"; exit 1; }
echo "== $servers servers on ports $ports, $workers workers each; one killed with SIGKILL every 10 s =="
phase "$(schema load_kill)" 10 --submissions "$submissions" --tag kill
echo "kills: $(cat "$dir/kills.log" 2>/dev/null | wc -l)"
twice=$(cat "$dir"/server*.log | grep -E '^run [0-9a-f]{64} verified -?[0-9]+$' | awk '{print $2}' | sort | uniq -d | wc -l)
echo "runs whose verdict was recorded twice: $twice"
echo "server RSS: max $(sort -n "$dir/rss.log" | tail -1) KiB, last $(tail -1 "$dir/rss.log") KiB"
rm -f "$dir"/server*.log "$dir/rss.log"

echo "== throughput with 1,000 and with 100,000 runs stored (no kills) =="
conninfo=$(schema load_size)
# The schema is made by the servers: start them once on it and let them stop.
phase "$conninfo" 0 --submissions 1 --tag warm >/dev/null
preload load_size 1 1000
phase "$conninfo" 0 --submissions 2000 --tag small
small=$(awk '/^rate/ {print $2}' "$dir/phase.out")
preload load_size 1001 100000
phase "$conninfo" 0 --submissions 2000 --tag large
large=$(awk '/^rate/ {print $2}' "$dir/phase.out")
echo "throughput at 100,000 stored runs against 1,000: $(awk -v a="$large" -v b="$small" 'BEGIN {printf "%.2f", a / b}') ($large vs $small per second)"
