#!/usr/bin/env bash
# Runs one fuzz target: tools/fuzz.sh BINARY --runs N | --seconds S
# It starts from the seeds in fuzz/corpus/<name>/ and keeps what it finds in a corpus folder beside
# the binary (never in the source tree); a crash leaves its input there too and fails the run.
set -euo pipefail
binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" mode="$2" amount="$3"
name=$(basename "$binary")
name=${name#fuzz_}
here=$(cd "$(dirname "$0")/.." && pwd)
work="$(dirname "$binary")/corpus/$name"
mkdir -p "$work"
seeds="$here/fuzz/corpus/$name"
[ -d "$seeds" ] || seeds=""
case "$mode" in
  --runs) limit=(-runs="$amount") ;;
  --seconds) limit=(-max_total_time="$amount") ;;
  *) echo "usage: $0 BINARY --runs N | --seconds S" >&2; exit 2 ;;
esac
cd "$(dirname "$binary")"
exec "$binary" "${limit[@]}" -seed=1 -max_len=4096 -print_final_stats=1 "$work" ${seeds:+"$seeds"}
