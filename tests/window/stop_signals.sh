#!/usr/bin/env bash
# Ctrl-C or a kill ends the window as closing it does: one log line and exit status 0, in play and
# in the bot's demo alike.
source "$(dirname "$0")/common.bash"

# stop NAME SIGNAL ARGS...: starts the window, waits for its first frame, then sends the signal.
stop() {
  local name="$1" signal="$2"
  shift 2
  set +e
  "$here/../with_display.sh" bash -c '
    out="$1"; signal="$2"; shift 2
    "$@" >"$out.out" 2>"$out.err" &
    pid=$!
    # Signalled only once it is up (however slow the machine), not at some moment of its start.
    for _ in $(seq 1200); do grep -q "Start-up" "$out.err" && break; sleep 0.1; done
    grep -q "Start-up" "$out.err" || { echo "no first frame in two minutes"; kill -KILL "$pid"; exit 1; }
    sleep 0.5
    kill "-$signal" "$pid"
    wait "$pid"' stop "$work/$name" "$signal" "$game" "$@"
  local status=$?
  set -e
  [ "$status" -eq 0 ] || { echo "$name: exit $status after SIG$signal"; cat "$work/$name.err"; exit 1; }
  local said
  said=$(grep -c "closing the game as the window would" "$work/$name.err" || true)
  [ "$said" -eq 1 ] || { echo "$name: wanted one line saying why it closed, got $said"; cat "$work/$name.err"; exit 1; }
}

stop play INT --data-dir "$work/play"
grep -q "Interrupted" "$work/play.err" || { echo "play: SIGINT not named"; exit 1; }
stop demo TERM --autoplay --seed 3 --data-dir "$work/demo"
grep -q "Terminated" "$work/demo.err" || { echo "demo: SIGTERM not named"; exit 1; }
echo ok
