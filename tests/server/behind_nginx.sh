#!/usr/bin/env bash
# switchback-server behind nginx as the README sets it up: TLS on loopback with a certificate made
# here, HTTP/1.1 to the server, the client's address in X-Forwarded-For. Players reading through
# nginx from two addresses are rate-limited apart by a server that trusts the proxy, and as one
# client by a server that does not. Skipped (77) with a line saying why only when nginx cannot run
# here; with CI set that fails instead. With GAME, the game's own client sends a signed run through
# the front over TLS, and refuses to when it does not trust the certificate.
#   behind_nginx.sh SERVER [GAME]
set -uo pipefail
server=$1
game=${2:-}

skip() {
  if [ -n "${CI:-}" ]; then echo "behind_nginx: $1"; exit 1; fi
  echo "behind_nginx: $1: skipped"; exit 77
}
fail() { echo "behind_nginx: FAIL: $1"; tail -n 20 "$dir"/*.log; exit 1; }

command -v curl >/dev/null && command -v openssl >/dev/null || skip "curl or openssl is not installed"

dir=$(mktemp -d /tmp/sb-nginx-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

source "$(dirname "$0")/../../tools/start_server.bash"
# A server of its own, named for its store and logs.
start_named() {
  local name=$1 started=0
  shift
  start_server "$dir/$name.out" "$dir/$name.log" "$server" --db "$dir/$name.sqlite" --read-rate 0.001 \
    --read-burst 3 "$@" || started=1
  pids+=("$server_pid")
  [ "$started" = 0 ] || fail "$name did not start listening"
}
start_named trusting --trusted-proxy 127.0.0.1
trusting=$port
start_named wary
wary=$port

front=$("$(dirname "$0")/../../tools/nginx_front.sh" "$dir" "$trusting" "$wary" 2>"$dir/front.log")
case $? in
  0) read -r nginx_pid base <<<"$front"; pids+=("$nginx_pid") ;;
  77) skip "$(cat "$dir/front.log")" ;;
  *) fail "$(cat "$dir/front.log")" ;;
esac

# The status of a read through nginx from a source address of 127/8.
read_from() {
  curl -sk --interface "$1" -o /dev/null -w '%{http_code}' -H "X-Forwarded-For: ${3:-}" "https://127.0.0.1:$2/api/top"
}
expect() {
  [ "$1" = "$2" ] || fail "$3: $1, not $2"
}

for i in 1 2 3; do expect "$(read_from 127.0.0.2 "$base")" 200 "read $i of 127.0.0.2"; done
expect "$(read_from 127.0.0.2 "$base")" 429 "127.0.0.2 past its burst"
expect "$(read_from 127.0.0.2 "$base" 198.51.100.9)" 429 "127.0.0.2 naming another address"
expect "$(read_from 127.0.0.3 "$base")" 200 "127.0.0.3 after 127.0.0.2 spent its share"
grep -q "^127.0.0.3 GET /api/top 200" "$dir/trusting.log" || fail "the request log does not name 127.0.0.3"

# Without --trusted-proxy every player is nginx's address: the second is refused with the first.
for i in 1 2 3; do expect "$(read_from 127.0.0.2 "$((base + 1))")" 200 "read $i of 127.0.0.2 (no proxy trusted)"; done
expect "$(read_from 127.0.0.3 "$((base + 1))")" 429 "127.0.0.3 when no proxy is trusted"
echo "behind_nginx: two players through nginx with TLS are limited apart"

[ -n "$game" ] || exit 0
mkdir -p "$dir/player"
"$game" sim --signed --bot human --seed 3 --until-dead --frames 20000 --data-dir "$dir/player" \
  --record "$dir/run.replay" >/dev/null 2>"$dir/sim.log" || fail "no run recorded"
# send ENV...: the game's submit through the front, under env's arguments.
send() { env "$@" "$game" submit "$dir/run.replay" --server "https://127.0.0.1:$base" --data-dir "$dir/player" --name Ann 2>&1; }
answer=$(send -u SSL_CERT_FILE -u SSL_CERT_DIR)
case $answer in
  *"not one this machine trusts"*) ;;
  *) fail "a run was sent to, or not refused for, a server whose certificate nobody vouches for: $answer" ;;
esac
answer=$(send SSL_CERT_FILE="$dir/cert.pem")
case $answer in
  *'"httpStatus":202'*) ;;
  *) fail "the game's signed run over TLS: $answer" ;;
esac
echo "behind_nginx: the game sends its runs over TLS, to a certificate it trusts only"
