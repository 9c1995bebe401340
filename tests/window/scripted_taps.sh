#!/usr/bin/env bash
# A screenshot scripted with clicks at window pixels opens the shop, and the same seed, clock and
# taps give the same picture.
source "$(dirname "$0")/common.bash"
printf '# the shop button of a 540x960 window\n20 270 870\n' >"$work/taps.txt"

shot() {  # name
  if ! "$here/../with_display.sh" "$game" --screenshot "$work/$1.png" --frames 60 --taps "$work/taps.txt" --seed 3 \
    --clock 2026-12-24T12:00:00 --data-dir "$work/$1" >"$work/$1.out" 2>"$work/$1.err"; then
    echo "screenshot $1 failed:"; cat "$work/$1.err"; exit 1
  fi
}
shot a
shot b
grep -q '"playState":"MAINMENU"' "$work/a.out" || { echo "a click on the shop started a run: $(tail -n 1 "$work/a.out")"; exit 1; }
cmp -s "$work/a.png" "$work/b.png" || { echo "same seed, clock and taps drew different pictures"; exit 1; }
# A click on no button leaves the menu as it was: the shop click is what changed the picture.
printf '20 10 500\n' >"$work/taps.txt"
shot c
cmp -s "$work/a.png" "$work/c.png" && { echo "the click on the shop changed nothing"; exit 1; }
echo ok
