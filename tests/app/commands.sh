#!/usr/bin/env bash
# The command line's headless commands finish, and bad input ends with one clear line and exit 2.
set -euo pipefail
game="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect_status() {  # expected-status description command...
  local want="$1" what="$2"
  shift 2
  set +e
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  set -e
  [ "$got" -eq "$want" ] || { echo "$what: exit $got, wanted $want"; cat "$work/err"; exit 1; }
}

expect_status 0 "sim --help" "$game" sim --help
grep -q -- '--bot KIND' "$work/out" || { echo "sim --help lists no --bot"; exit 1; }
expect_status 0 "--help" "$game" --help
grep -q -- '--until-dead' "$work/out" || { echo "--help lists no simulator options"; exit 1; }

# The human bot misses now and then, so a run to the end finishes.
expect_status 0 "human bot until dead" timeout 300 "$game" sim --bot human --until-dead --seed 2 --data-dir "$work/d1"
grep -q '"isDead":true' "$work/out" || { echo "run did not end: $(cat "$work/out")"; exit 1; }

for bad in "--taps $work" "--dt-file $work" "--dt 1e-300" "--dt 2" "--trace /dev/full --frames 200 --autoplay" \
  "--trace $work/missing/trace.jsonl" "--bot sometimes"; do
  # shellcheck disable=SC2086
  expect_status 2 "sim $bad" "$game" sim $bad --data-dir "$work/d2"
  [ "$(grep -c '^switchback sim: ' "$work/err")" -eq 1 ] || { echo "sim $bad: expected one error line, got:"; cat "$work/err"; exit 1; }
  [ ! -s "$work/out" ] || { echo "sim $bad: printed a summary"; exit 1; }
done
expect_status 0 "submit --help" "$game" submit --help
grep -q -- '--data-dir' "$work/out" || { echo "submit --help lists no --data-dir"; exit 1; }
expect_submit_error() {  # expected-status arguments...
  local want="$1"
  shift
  expect_status "$want" "submit $*" "$game" submit "$@"
  [ "$(grep -c '^switchback submit: ' "$work/err")" -eq 1 ] || { echo "submit $*: expected one error line, got:"; cat "$work/err"; exit 1; }
}
expect_submit_error 2
expect_submit_error 2 --bogus
expect_submit_error 2 "$work/run.replay" --server
expect_submit_error 1 "$work/run.replay" --server ftp://example.org --data-dir "$work/d3"
expect_submit_error 1 "$work/missing.replay" --server http://127.0.0.1:9 --data-dir "$work/d3"
echo ok
