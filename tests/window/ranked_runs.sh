#!/usr/bin/env bash
# Every run a person plays in the window is ranked: the real window under a private X display,
# driven by real input events (xdotool), against a real leaderboard server on a scratch store.
# Quick clicks on the Play button's place (they close the daily reward window, press Play, tap and
# press Retry) and, one in four, on the place high up where an advert's Skip and Close sit (they
# answer the adverts, and tap in a run), the daily window opened and closed, the shop's video
# skipped once and watched to its end once, a resize, and a SIGTERM mid-run; then a second launch
# sends what the first left waiting. At least 20 runs are sent and the server verifies each.
#   tests/window/ranked_runs.sh GAME BUILD_DIR   (the server and its replayer are in BUILD_DIR)
source "$(dirname "$0")/common.bash"
build="$2"
command -v xdotool >/dev/null || { echo "xdotool is missing: run scripts/setup"; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing: run scripts/setup"; exit 1; }

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  server_pid=
  rm -rf "$work"
}
trap stop_server EXIT
source "$here/../../tools/start_server.bash"
start_server "$work/server.log" "$work/server.log" "$build/switchback-server" --db "$work/runs.sqlite" \
  --workers 2 --submit-rate 0 --read-rate 0 || { echo "the server did not start:"; cat "$work/server.log"; exit 1; }

mkdir -p "$work/config/switchback"
printf '{"leaderboardServer": "http://127.0.0.1:%s"}\n' "$port" >"$work/config/switchback/settings.json"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
queue="$work/data/switchback/pending_runs.json"

"$here/../with_display.sh" bash -c '
  set -u
  game="$1"; work="$2"; queue="$3"
  log="$work/game.log"
  ended() { grep -c "reported to" "$log" 2>/dev/null || true; }  # one line a run that ended
  # click X Y [PAUSE]: a press and release at a window pixel, then a pause (seconds).
  click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep "${3:-0.3}"; }
  quick() {  # N: quick clicks, 0.15 to 0.7 s apart, on the Play button place or the advert answer place
    for _ in $(seq "$1"); do
      if [ "$(shuf -i 1-4 -n 1)" = 1 ]; then y=200; else y=745; fi
      click 270 "$y" "0.$(shuf -i 15-70 -n 1)"
    done
  }
  # Waits (generously: a slow machine) for the run under way to end by itself and its game-over panel.
  settle() {
    local before; before=$(ended)
    for _ in $(seq 300); do [ "$(ended)" -gt "$before" ] && break; sleep 0.1; done
    sleep 2
  }
  "$game" >"$work/game.out" 2>"$log" &
  pid=$!
  for _ in $(seq 600); do grep -q "Start-up" "$log" && break; sleep 0.1; done
  window=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  [ -n "$window" ] || { echo "no window"; exit 1; }
  quick 25
  settle; click 270 745 7; click 270 200 2  # Retry, and its advert (if it comes) closed; the menu of a new load
  click 440 115 1; click 480 190 1       # the daily reward window opened and closed again
  click 270 845 2.5                      # the shop; its videos fill within a second
  click 100 745 1.5; click 270 200 1     # a video, skipped
  click 100 745 7; click 270 200 1.5     # another, watched to its end and closed
  click 270 745 1                        # the shop closed
  quick 20
  xdotool windowsize "$window" 600 900; sleep 1
  quick 20
  xdotool windowsize "$window" 540 960; sleep 1
  # More quick runs until enough have ended, however slow the machine (at most about five minutes).
  for _ in $(seq 30); do [ "$(ended)" -ge 24 ] && break; quick 12; done
  settle; click 270 745 7; click 270 200 2  # Retry (and its advert), so the last run begins from a quick start
  click 270 745 0.5; click 270 745 0.3   # Play, then a tap: a run under way ...
  kill -TERM "$pid"                      # ... ended by a kill, kept as the fall it is recorded as
  wait "$pid" || { echo "the game exited with $? after SIGTERM"; exit 1; }
  # The second launch sends what was left waiting. It is told to go once it is up, whether or not the
  # first launch sent everything on its way out.
  "$game" >>"$work/game.out" 2>>"$log" &
  pid=$!
  for _ in $(seq 600); do [ "$(grep -c "Start-up" "$log")" -ge 2 ] && break; sleep 0.1; done
  for _ in $(seq 600); do [ "$(tr -d "[:space:]" <"$queue" 2>/dev/null)" = "[]" ] && break; sleep 0.2; done
  kill -TERM "$pid"
  wait "$pid"' ranked "$game" "$work" "$queue" || { echo "the sitting failed"; tail -n 20 "$work/game.log"; exit 1; }

for _ in $(seq 1200); do
  [ "$(sqlite3 "$work/runs.sqlite" "SELECT COUNT(*) FROM submissions WHERE status = 'queued'")" = 0 ] && break
  sleep 0.1
done
sent=$(sqlite3 "$work/runs.sqlite" "SELECT COUNT(*) FROM submissions")
verified=$(sqlite3 "$work/runs.sqlite" "SELECT COUNT(*) FROM submissions WHERE status = 'verified'")
left=$(tr -d '[:space:]' <"$queue" 2>/dev/null)
echo "runs verified: $verified of $sent sent"
fail=
[ "$sent" -ge 20 ] || { echo "only $sent runs were sent"; fail=1; }
[ "$verified" = "$sent" ] || { sqlite3 "$work/runs.sqlite" "SELECT status || ': ' || reason FROM submissions WHERE status <> 'verified'"; fail=1; }
[ "$left" = "[]" ] || { echo "runs still waiting in the game: $left" | cut -c1-200; fail=1; }
grep -q "Terminated: closing the game" "$work/game.log" || { echo "the SIGTERM was not heard"; fail=1; }
[ -z "$fail" ] || { tail -n 30 "$work/server.log"; exit 1; }
echo ok
