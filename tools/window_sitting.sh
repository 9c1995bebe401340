#!/usr/bin/env bash
# A sitting at the window as a quick player has it: a leaderboard server on a scratch SQLite file,
# the game in a window (under a private Xvfb when there is no display) with that server in the
# user's settings, and clicks 0.15 to 0.7 s apart for SECONDS: three in four on the Play button's
# place (they close the daily reward window, press Play, tap during runs and press Retry), one in
# four high up where an advert's Skip and Close sit (they answer adverts, and tap in a run). Then a SIGTERM (a run under way is kept as a fall), and the runs are sent on a second,
# short launch. Prints the runs the server verified out of those it was sent, and each refusal.
#   tools/window_sitting.sh [BUILD_DIR (build/release)] [SECONDS (75)] [KEEP_DIR]
# KEEP_DIR, when given, keeps the data folder, the server's store and both logs.
set -euo pipefail
build=${1:-build/release}
seconds=${2:-75}
keep=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/sb-sitting-XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$dir"/. "$keep"/; fi
  rm -rf "$dir"
}
trap cleanup EXIT

source "$here/start_server.bash"
start_server "$dir/server.log" "$dir/server.log" "$build/switchback-server" --db "$dir/runs.sqlite" --workers 2 \
  --submit-rate 0 --read-rate 0 || { echo "sitting: the server did not start:" >&2; cat "$dir/server.log" >&2; exit 1; }

mkdir -p "$dir/config/switchback" "$dir/data"
printf '{"leaderboardServer": "http://127.0.0.1:%s"}\n' "$port" >"$dir/config/switchback/settings.json"
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache"

"$here/../tests/with_display.sh" bash -c '
  set -u
  game="$1"; dir="$2"; seconds="$3"
  "$game" >"$dir/game.out" 2>"$dir/game.log" &
  pid=$!
  for _ in $(seq 300); do grep -q "Start-up" "$dir/game.log" && break; sleep 0.1; done
  window=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  end=$(( $(date +%s) + seconds ))
  while [ "$(date +%s)" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
    if [ "$(shuf -i 1-4 -n 1)" = 1 ]; then y=200; else y=745; fi
    xdotool mousemove --window "$window" 270 "$y" click 1
    sleep "0.$(shuf -i 15-70 -n 1)"
  done
  kill -TERM "$pid"
  wait "$pid"
  # The second launch sends what the first could not before it closed.
  "$game" >>"$dir/game.out" 2>>"$dir/game.log" &
  pid=$!
  for _ in $(seq 600); do [ "$(grep -c "Start-up" "$dir/game.log")" -ge 2 ] && break; sleep 0.1; done
  for _ in $(seq 100); do
    [ "$(cat "$dir/data/switchback/pending_runs.json" 2>/dev/null)" = "[]" ] && break
    sleep 0.2
  done
  kill -TERM "$pid"
  wait "$pid"' sitting "$build/switchback" "$dir" "$seconds"

# Every run sent is decided before counting: nothing left queued.
for _ in $(seq 600); do
  queued=$(sqlite3 "$dir/runs.sqlite" "SELECT COUNT(*) FROM submissions WHERE status = 'queued'" 2>/dev/null || echo 1)
  [ "$queued" = 0 ] && break
  sleep 0.1
done
sent=$(sqlite3 "$dir/runs.sqlite" "SELECT COUNT(*) FROM submissions")
verified=$(sqlite3 "$dir/runs.sqlite" "SELECT COUNT(*) FROM submissions WHERE status = 'verified'")
waiting=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' \
  "$dir/data/switchback/pending_runs.json" 2>/dev/null || echo "?")
echo "runs verified: $verified of $sent sent ($waiting still waiting in the game)"
sqlite3 "$dir/runs.sqlite" "SELECT status || ': ' || reason FROM submissions WHERE status <> 'verified'" |
  sort | uniq -c
