#!/usr/bin/env bash
# Compares the frame and replay benches of two release builds on a machine whose speed drifts:
# the two are run in turns, each on the same pinned core, so every round sees both at one speed.
# Usage: tools/bench_compare.sh BASE_BUILD [NEW_BUILD] [ROUNDS] [CORE]
#   BASE_BUILD, NEW_BUILD: release build folders (NEW_BUILD defaults to build/release); build an
#   older commit with `git worktree add ../base REV && cmake --preset release` in that tree.
# Prints one line per build and round: the medians of three repetitions of each bench.
set -euo pipefail
base="$1"
new="${2:-build/release}"
rounds="${3:-3}"
core="${4:-$(($(nproc) - 1))}"
for b in "$base" "$new"; do
  for bench in bench_game_frame bench_replay; do
    [ -x "$b/$bench" ] || { echo "no $b/$bench: build it first (cmake --build $b --target $bench)" >&2; exit 1; }
  done
done

medians() {  # BENCH [FILTER]: "name median" pairs on one line
  taskset -c "$core" "$1" --benchmark_filter="${2:-.}" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ {sub(/_median$/, "", $1); printf "%s %s %s  ", $1, $2, $3}'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), core $core"
for round in $(seq "$rounds"); do
  for b in "$base" "$new"; do
    echo "round $round  $b:  $(medians "$b/bench_game_frame")$(medians "$b/bench_replay" TwoMinute)"
  done
done
