#!/usr/bin/env bash
# The command line as a new user tries it: help and version on every command, headless commands
# that finish, and bad input that ends with one clear line (exit 2 for usage, 1 for a bad folder)
# before anything is played or written.
set -euo pipefail
game="$1"
server="$(dirname "$game")/switchback-server"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# check STATUS STREAM PATTERN PROGRAM ARGS...: the exit status, and a line of stdout or stderr
# (STREAM out or err) matching the extended regular expression. A failing command says why on
# exactly one line of its own (the game's log may come before it) and prints nothing on stdout.
check() {
  local want="$1" stream="$2" pattern="$3"
  shift 3
  local what="${*#"$work/"}"
  set +e
  "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  set -e
  [ "$got" -eq "$want" ] || { fail "$what: exit $got, wanted $want: $(head -n 3 "$work/err")"; return 0; }
  grep -Eq -- "$pattern" "$work/$stream" || { fail "$what: no line matching \"$pattern\" in std$stream: $(head -n 3 "$work/$stream")"; return 0; }
  if [ "$want" -ne 0 ]; then
    [ "$(grep -c '^switchback' "$work/err")" -eq 1 ] || fail "$what: wanted one error line, got: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$what: printed on stdout: $(head -n 1 "$work/out")"
  fi
}

touch "$work/a-file"
printf '20 270 610\n' >"$work/claim.txt"  # the daily reward's claim button of a 540x960 window
printf '10\n30\n' >"$work/bare.txt"        # taps on the path, no pixels

#     status stream pattern                                 command
check 0 out '^Usage: switchback'                            "$game" --help
check 0 out '--until-dead'                                  "$game" -h
check 0 out '^switchback [0-9]+\.[0-9]+\.[0-9]+$'           "$game" --version
check 0 out '--bot KIND'                                    "$game" sim --help
check 0 out '--size WxH'                                    "$game" sim -h
check 0 out '^usage: switchback replay FILE'                "$game" replay --help
check 0 out '^usage: switchback replay FILE'                "$game" replay -h
check 0 out '^usage: switchback analytics'                  "$game" analytics --help
check 0 out '^usage: switchback notifications'              "$game" notifications -h
check 0 out '^usage: switchback catalogue'                  "$game" catalogue --help
if [ -x "$server" ]; then  # built where its libraries are installed
  check 0 out '^Usage: switchback-server'                   "$server" --help
  check 0 out '^Usage: switchback-server'                   "$server" -h
  check 0 out '^switchback-server [0-9]+\.[0-9]+\.[0-9]+$'  "$server" --version
fi
check 2 err 'no replay file given'                          "$game" replay
check 2 err '--screenshot needs a PNG file name'            "$game" replay "$work/run.replay" --screenshot
check 2 err '--screenshot needs a PNG file name'            "$game" --screenshot --frames 5
check 2 err 'folder .*missing.* does not exist'             "$game" --screenshot "$work/missing/shot.png" --frames 5
check 2 err 'folder .*missing.* does not exist'             "$game" replay "$work/run.replay" --screenshot "$work/missing/shot.png"
check 1 err '^switchback: --data-dir .*a-file is not a folder$'      "$game" --data-dir "$work/a-file"
check 1 err '^switchback sim: --data-dir .*a-file is not a folder$'  "$game" sim --data-dir "$work/a-file"
check 1 err '^switchback sim: --cache-dir .*a-file is not a folder$' "$game" sim --cache-dir "$work/a-file"
check 1 err '^switchback analytics: --data-dir .*is not a folder$'   "$game" analytics --data-dir "$work/a-file"
check 1 err '^switchback notifications: --data-dir .*not a folder$'  "$game" notifications --data-dir "$work/a-file"
check 2 err '^switchback sim: --taps: .* is not a regular file'       "$game" sim --taps "$work" --data-dir "$work/d2"
check 2 err '^switchback sim: --dt-file'                    "$game" sim --dt-file "$work" --data-dir "$work/d2"
check 2 err '^switchback sim: --dt needs'                   "$game" sim --dt 1e-300 --data-dir "$work/d2"
check 2 err '^switchback sim: --dt needs'                   "$game" sim --dt 2 --data-dir "$work/d2"
check 2 err '^switchback sim: cannot write the trace'       "$game" sim --trace /dev/full --frames 200 --autoplay --data-dir "$work/d2"
check 2 err '^switchback sim: cannot open the trace'        "$game" sim --trace "$work/missing/trace.jsonl" --data-dir "$work/d2"
check 2 err '^switchback sim: --bot needs perfect or human' "$game" sim --bot sometimes --data-dir "$work/d2"
check 2 err '^switchback sim: --size needs WIDTHxHEIGHT'    "$game" sim --size 10x10 --data-dir "$work/d2"
# Taps are window pixels in sim as in --screenshot, and bare frames press Play in both.
check 0 out '"balance":10[,}]'                              "$game" sim --frames 40 --taps "$work/claim.txt" --data-dir "$work/fresh"
check 0 out '"playState":"(NORMAL|GAMEOVER)"'               "$game" sim --frames 40 --taps "$work/bare.txt" --data-dir "$work/d3"
# The human bot misses now and then, so a run to the end finishes.
check 0 out '"isDead":true'                                 timeout 300 "$game" sim --bot human --until-dead --seed 2 --data-dir "$work/d1"

check 0 out '--data-dir'                                      "$game" submit --help
check 2 err '^switchback submit: '                          "$game" submit
check 2 err '^switchback submit: '                          "$game" submit --bogus
check 2 err '^switchback submit: '                          "$game" submit "$work/run.replay" --server
check 1 err '^switchback submit: '                          "$game" submit "$work/run.replay" --server ftp://example.org --data-dir "$work/d3"
check 1 err '^switchback submit: '                          "$game" submit "$work/missing.replay" --server http://127.0.0.1:9 --data-dir "$work/d3"
check 0 out '^  --version +[a-z]'                           "$game" --help
check 0 out 'taps with --screenshot'                         "$game" --help
check 2 err '^switchback replay: --jobs needs a number'     "$game" replay "$work/run.replay" --jobs
mkfifo "$work/pipe"
check 1 err 'refused: it is not a regular file'             "$game" replay "$work/pipe"
# Commands that only read a data folder say it is missing, and never make an empty one.
check 1 err '^switchback analytics: --data-dir .*nowhere does not exist$' "$game" analytics --data-dir "$work/nowhere"
check 1 err '^switchback submit: --data-dir .*nowhere does not exist$'    "$game" submit "$work/run.replay" --server http://127.0.0.1:9 --data-dir "$work/nowhere"
[ ! -e "$work/nowhere" ] || fail "a reading command made the missing data folder"
mkdir -p "$work/logs/empty" "$work/logs/folder/analytics.jsonl" "$work/logs/pipe" "$work/logs/huge"
mkfifo "$work/logs/pipe/analytics.jsonl"
truncate -s 400M "$work/logs/huge/analytics.jsonl"
check 1 err '^switchback analytics: the log .* cannot be read'  "$game" analytics --data-dir "$work/logs/empty"
check 1 err '^switchback analytics: the log .* not a regular'   "$game" analytics --data-dir "$work/logs/folder"
check 1 err '^switchback analytics: the log .* not a regular'   "$game" analytics --data-dir "$work/logs/pipe"
check 1 err '^switchback analytics: the log .* larger than'     "$game" analytics --data-dir "$work/logs/huge"

# ran STATUS STREAM PATTERN PROGRAM ARGS...: the status and a matching line, for commands that
# print their answer and fail all the same (a re-play that does not match, a server that is away).
ran() {
  local want="$1" stream="$2" pattern="$3"
  shift 3
  set +e
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  set -e
  [ "$got" -eq "$want" ] || { fail "${*#"$work/"}: exit $got, wanted $want: $(head -n 3 "$work/err")"; return 0; }
  grep -Eq -- "$pattern" "$work/$stream" || fail "${*#"$work/"}: no line matching \"$pattern\" in std$stream: $(head -n 3 "$work/$stream")"
}
"$game" sim --autoplay --frames 120 --record "$work/run.replay" --data-dir "$work/d4" >/dev/null 2>&1
ran 0 out '"matchesRecording":true'                         "$game" replay "$work/run.replay"
# The recorded end changed and the checksum made good again (gzip's trailer is the same CRC-32).
size=$(stat -c %s "$work/run.replay")
head -c $((size - 4)) "$work/run.replay" >"$work/body"
printf '\177' | dd of="$work/body" bs=1 seek=$((size - 24)) conv=notrunc status=none
{ cat "$work/body"; gzip -c "$work/body" | tail -c 8 | head -c 4; } >"$work/changed.replay"
ran 1 out '"matchesRecording":false'                        "$game" replay "$work/changed.replay"
ran 1 err 'changed.replay: the re-play does not end as the recording did' "$game" replay "$work/run.replay" "$work/changed.replay"
# submit reads a pipe, and the user's settings file as the window does: both reach the (absent) server.
ran 1 out 'no answer from the server'                       bash -c 'cat "$1" | "$2" submit - --server http://127.0.0.1:9 --data-dir "$3"' _ "$work/run.replay" "$game" "$work/d4"
mkdir -p "$work/config/switchback"
echo '{"leaderboardServer": "http://127.0.0.1:9"}' >"$work/config/switchback/settings.json"
ran 1 out 'no answer from the server'                       env XDG_CONFIG_HOME="$work/config" "$game" submit "$work/run.replay" --data-dir "$work/d4"
ran 1 err 'longer than a replay holds'                      "$game" sim --frames 432001 --record "$work/long.replay" --data-dir "$work/d4"
[ ! -e "$work/long.replay" ] || fail "sim wrote a replay cut at its limit"

check 0 out 'export FILE'                                   "$game" key --help
check 2 err '^switchback key: say export or import'         "$game" key
check 2 err '^switchback key: no key file given'            "$game" key export --data-dir "$work/d3"
check 2 err '^switchback key: unknown argument'             "$game" key rotate "$work/k"
check 1 err '^switchback key: .*no-such.key cannot be read' "$game" key import "$work/no-such.key" --data-dir "$work/d3"
check 1 err '^switchback key: .* does not hold a key'        "$game" key import "$work/claim.txt" --data-dir "$work/d3"
check 0 out 'readable by you alone'                         "$game" key export "$work/d3.key" --data-dir "$work/d3"
check 1 err 'exists already'                                "$game" key export "$work/d3.key" --data-dir "$work/d3"
check 0 out 'now signs with the key'                        "$game" key import "$work/d3.key" --data-dir "$work/d5"
[ "$(stat -c %a "$work/d3.key")" = 600 ] || fail "the exported key is not owner-only"
cmp -s "$work/d3/signing_key" "$work/d5/signing_key" || fail "the imported key is not the exported one"
[ ! -e "$work/missing" ] || fail "a refused --screenshot made its folder"
[ "$failures" -eq 0 ] || exit 1
echo ok
