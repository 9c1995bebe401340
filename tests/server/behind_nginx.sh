#!/usr/bin/env bash
# switchback-server behind nginx as the README sets it up: TLS on loopback with a certificate made
# here, HTTP/1.1 to the server, the client's address in X-Forwarded-For. Players reading through
# nginx from two addresses are rate-limited apart by a server that trusts the proxy, and as one
# client by a server that does not. Skipped (77) with a line saying why only when nginx cannot run
# here; with CI set that fails instead.
#   behind_nginx.sh SERVER
set -uo pipefail
server=$1

skip() {
  if [ -n "${CI:-}" ]; then echo "behind_nginx: $1"; exit 1; fi
  echo "behind_nginx: $1: skipped"; exit 77
}
fail() { echo "behind_nginx: FAIL: $1"; tail -n 20 "$dir"/*.log; exit 1; }

nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || skip "nginx is not installed (scripts/setup installs it)"
command -v curl >/dev/null && command -v openssl >/dev/null || skip "curl or openssl is not installed"

dir=$(mktemp -d /tmp/sb-nginx-XXXXXX)
chmod 755 "$dir"  # nginx's workers (nobody, under root) keep their temporary files here
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>"$dir/openssl.log" || fail "openssl could not make a certificate"

# A server on a free port of its own; its port from the line it prints.
start_server() {
  local name=$1; shift
  "$server" --port 0 --db "$dir/$name.sqlite" --read-rate 0.001 --read-burst 3 "$@" \
    >"$dir/$name.out" 2>"$dir/$name.log" &
  pids+=($!)
  for _ in $(seq 100); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$dir/$name.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  fail "$name did not start listening"
}
start_server trusting --trusted-proxy 127.0.0.1
trusting=$port
start_server wary
wary=$port

# nginx's own config, prefix, pid and logs, in the foreground: no service manager needed.
front() {
  cat <<CONF
    server {
        listen 127.0.0.1:$1 ssl;
        ssl_certificate $dir/cert.pem;
        ssl_certificate_key $dir/key.pem;
        location / {
            proxy_pass http://127.0.0.1:$2;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host \$host;
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
        }
    }
CONF
}
for attempt in 1 2 3 4 5; do
  base=$(( 20000 + RANDOM % 20000 ))
  cat >"$dir/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/nginx.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path $dir/body;
    proxy_temp_path $dir/proxy;
    fastcgi_temp_path $dir/fastcgi;
    uwsgi_temp_path $dir/uwsgi;
    scgi_temp_path $dir/scgi;
$(front "$base" "$trusting")
$(front "$((base + 1))" "$wary")
}
CONF
  "$nginx" -p "$dir" -c "$dir/nginx.conf" -e "$dir/nginx.log" &
  nginx_pid=$!
  for _ in $(seq 50); do
    if curl -sk -o /dev/null "https://127.0.0.1:$base/api/health"; then break 2; fi
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$nginx_pid" 2>/dev/null
  wait "$nginx_pid" 2>/dev/null
  grep -q "Address already in use" "$dir/nginx.log" || skip "nginx would not start: $(tail -n 1 "$dir/nginx.log")"
done
pids+=("$nginx_pid")
kill -0 "$nginx_pid" 2>/dev/null || fail "nginx found no free port"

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
