#!/usr/bin/env bash
# A headless run's replay, played back in a hidden window, ends where it ended headless; the
# command line refuses a damaged replay with one line and exit status 1.
source "$(dirname "$0")/common.bash"

"$game" sim --seed 4 --clock 2024-05-06T07:08:09 --autoplay --frames 200 --data-dir "$work/sim" \
  --record "$work/run.replay" >/dev/null 2>&1
headless=$("$game" replay "$work/run.replay" 2>/dev/null)
if ! "$here/../with_display.sh" "$game" replay "$work/run.replay" --screenshot "$work/shot.png" \
  >"$work/out" 2>"$work/err"; then
  echo "window replay failed:"; cat "$work/err"; exit 1
fi
[ -s "$work/shot.png" ] || { echo "no screenshot written"; exit 1; }
windowed=$(tail -n 1 "$work/out")
[ "$windowed" = "$headless" ] || { echo "window: $windowed"; echo "headless: $headless"; exit 1; }
echo "$headless" | grep -q '"matchesRecording":true' || { echo "unexpected summary: $headless"; exit 1; }

head -c 300 "$work/run.replay" >"$work/cut.replay"
set +e
message=$("$game" replay "$work/cut.replay" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 1 ] || { echo "a cut-short replay gave status $status"; exit 1; }
[ "$(echo "$message" | wc -l)" -eq 1 ] || { echo "expected one line, got: $message"; exit 1; }
echo "$message" | grep -q 'refused: truncated' || { echo "unclear refusal: $message"; exit 1; }
echo ok
