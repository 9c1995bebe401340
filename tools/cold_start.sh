#!/usr/bin/env bash
# Cold start to the first drawn frame, as the window logs it: runs a one-frame screenshot N times
# (default 9) with a fresh data folder and prints each start-up line and the median total.
# Usage: tools/cold_start.sh [BINARY] [N]   (under tests/with_display.sh when there is no display)
set -euo pipefail
bin=${1:-build/release/switchback}
runs=${2:-9}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for _ in $(seq "$runs"); do
  rm -rf "$scratch/data"
  "$bin" --screenshot "$scratch/shot.png" --frames 1 --data-dir "$scratch/data" 2>&1 >/dev/null |
    grep -o 'Start-up: .*' || { echo "no start-up line from $bin" >&2; exit 1; }
done | tee "$scratch/lines"
grep -o 'after [0-9]* ms' "$scratch/lines" | awk '{print $2}' | sort -n |
  awk '{v[NR]=$1} END {print "median first frame after " v[int((NR+1)/2)] " ms of " NR " runs"}'
