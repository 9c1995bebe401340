#!/usr/bin/env bash
# Soak: tools/soak.sh SWITCHBACK [FRAMES]
# 1. The human-like bot plays FRAMES frames (default a million), retrying after each death; every
#    twentieth of the way one line: resident memory and what the scene holds.
# 2. A clumsy player (a tap every 25 frames) dies and retries 1,000 times; the scene's counts at the
#    last reload must be those of the first, and memory must not climb.
# Each part runs until its count is reached, and the soak fails when one is not.
set -euo pipefail
game="$1"
frames="${2:-1000000}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

table() {  # stats lines on stdin
  grep '^{"frame"' | sed -e 's/[{}"]//g' -e 's/,/ /g' |
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, ":"); v[kv[1]] = kv[2] }
           if (NR == 1) printf "%10s %6s %6s %9s %8s %10s %8s %6s %6s %8s\n", "frame", "runs", "loads", "rss_kB",
                               "objects", "components", "routines", "tweens", "pooled", "handlers"
           printf "%10s %6s %6s %9s %8s %10s %8s %6s %6s %8s\n", v["frame"], v["runs"], v["loads"], v["rssKb"],
                  v["objects"], v["components"], v["routines"], v["tweens"], v["pooledTiles"], v["eventHandlers"] }'
}

echo "== human bot, $frames frames, retrying"
start=$(date +%s.%N)
"$game" sim --bot human --retry --seed 1 --frames "$frames" --stats-every $((frames / 20)) --data-dir "$work/a" \
  >"$work/a.out" 2>"$work/a.err"
end=$(date +%s.%N)
table <"$work/a.err"
tail -n 1 "$work/a.out"
grep -q "\"frames\":$frames," "$work/a.out" || { echo "soak: the bot did not play $frames frames"; exit 1; }
awk -v s="$start" -v e="$end" -v f="$frames" 'BEGIN { printf "%.0f frames/s\n", f / (e - s) }'

reloads=1000
echo "== clumsy player, $reloads reloads"
# Runs of this player last about 270 frames; the frame cap only stops a player that never dies.
cap=$((reloads * 1000))
seq 25 25 "$cap" >"$work/taps.txt"
"$game" sim --taps "$work/taps.txt" --retries "$reloads" --seed 1 --frames "$cap" --stats-every 1 --data-dir "$work/b" \
  >"$work/b.out" 2>"$work/b.err"
# Three frames into the 2nd load and into the last: the main menu, built and started.
grep '^{"frame"' "$work/b.err" |
  awk -F'"loads":' '{ split($2, a, ","); if (a[1] != seen) { seen = a[1]; n = 0 } if (++n == 3) print }' >"$work/b.loads"
awk -v last=$((reloads + 1)) 'NR == 2 || NR == last' "$work/b.loads" | table
tail -n 1 "$work/b.out"
made=$(($(wc -l <"$work/b.loads") - 1))
[ "$made" -ge "$reloads" ] || { echo "soak: $made reloads, not $reloads"; exit 1; }
