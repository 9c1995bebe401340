#!/usr/bin/env bash
# `switchback watch` against a real server: a verified run, fetched by its place on the board and
# by its id, re-plays to the score the server ranked; a place the board does not have says so.
set -euo pipefail
game="$1"
server="$(dirname "$game")/switchback-server"
[ -x "$server" ] || { echo "no switchback-server beside the game: nothing to watch"; exit 0; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

"$server" --port 0 --db "$work/runs.sqlite" >"$work/server.out" 2>"$work/server.err" &
pid=$!
# Waits are generous and end as soon as the thing happens: a slow machine under load is no failure.
for _ in $(seq 600); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.1; done
url=$(grep -o 'http://[0-9.]*:[0-9]*' "$work/server.out") || { echo "FAIL the server did not start: $(cat "$work/server.err")"; exit 1; }
"$game" sim --signed --data-dir "$work/player" --bot human --until-dead --seed 5 --record "$work/run.replay" >/dev/null 2>&1
id=$("$game" submit "$work/run.replay" --server "$url" --data-dir "$work/player" --name Ann |
     sed -n 's/.*"id":"\([0-9a-f]*\)".*/\1/p')
score() { sed -n 's/^{"version":"[^"]*","score":\([0-9]*\),.*"matchesRecording":true.*/\1/p'; }
recorded=$("$game" replay "$work/run.replay" 2>/dev/null | score)
# On the board once verified.
for _ in $(seq 1200); do "$game" watch 1 --server "$url" --headless >/dev/null 2>&1 && break; sleep 0.1; done

failures=0
for which in 1 "$id"; do
  got=$("$game" watch "$which" --server "$url" --headless 2>"$work/err" | score)
  [ -n "$got" ] && [ "$got" = "$recorded" ] ||
    { echo "FAIL watch $which: score \"$got\", recorded $recorded: $(cat "$work/err")"; failures=$((failures + 1)); }
done
if "$game" watch 2 --server "$url" --headless >"$work/out" 2>"$work/err"; then
  echo "FAIL watch 2 played a run the board does not have"; failures=$((failures + 1))
fi
grep -q '^switchback watch: the board has no place 2$' "$work/err" || { echo "FAIL watch 2 said: $(cat "$work/err")"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "watched run $id to its recorded score $recorded"
exit "$failures"
