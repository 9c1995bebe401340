#!/usr/bin/env bash
# The window plays as its installation: the data folder's signing key (which keys every run played
# there) is made at start-up, owner-only, kept from one start to the next, and never logged.
source "$(dirname "$0")/common.bash"

# start NAME: the window on $work/data until its first frame, then closed with SIGTERM.
start() {
  "$here/../with_display.sh" bash -c '
    out="$1"; shift
    "$@" >"$out.out" 2>"$out.err" &
    pid=$!
    # Closed only once it is up (however slow the machine), not at some moment of its start.
    for _ in $(seq 1200); do grep -q "Start-up" "$out.err" && break; sleep 0.1; done
    grep -q "Start-up" "$out.err" || { echo "no first frame in two minutes"; kill -KILL "$pid"; exit 1; }
    kill -TERM "$pid"
    wait "$pid"' start "$work/$1" "$game" --data-dir "$work/data"
}

start first
key="$work/data/signing_key"
[ -f "$key" ] || { echo "no signing key made at start-up"; cat "$work/first.err"; exit 1; }
[ "$(stat -c %a "$key")" = 600 ] || { echo "the key is readable by others: $(stat -c %a "$key")"; exit 1; }
made=$(cat "$key")
start second
[ "$(cat "$key")" = "$made" ] || { echo "the key was replaced at the next start"; exit 1; }
if grep -qF "$made" "$work/first.err" "$work/first.out" "$work/second.err" "$work/second.out"; then
  echo "the key reached the log"; exit 1
fi
echo ok
