#!/usr/bin/env bash
# The command line's screenshot mode writes a PNG of a bot run, and without a display the game
# says so in one line and points to the simulator.
source "$(dirname "$0")/common.bash"

if ! "$here/../with_display.sh" "$game" --screenshot "$work/shot.png" --frames 120 --autoplay --seed 4 \
  --size 360x640 --data-dir "$work/data" >"$work/out" 2>"$work/err"; then
  echo "screenshot run failed:"; cat "$work/err"; exit 1
fi
summary=$(tail -n 1 "$work/out")
[ -s "$work/shot.png" ] || { echo "no screenshot written"; cat "$work/err"; exit 1; }
head -c 8 "$work/shot.png" | od -An -c | grep -q 'P   N   G' || { echo "not a PNG"; exit 1; }
echo "$summary" | grep -q '"playState":"NORMAL"' || { echo "unexpected summary: $summary"; exit 1; }

set +e
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -ne 0 ] || { echo "started without a display"; exit 1; }
[ "$(echo "$message" | wc -l)" -eq 1 ] || { echo "expected one line, got: $message"; exit 1; }
echo "$message" | grep -q 'switchback sim' || { echo "no hint to the simulator: $message"; exit 1; }

"$game" --frames 3 >/dev/null 2>&1 && { echo "--frames without --screenshot accepted"; exit 1; }
"$game" --size 10 >/dev/null 2>&1 && { echo "bad --size accepted"; exit 1; }
echo ok
