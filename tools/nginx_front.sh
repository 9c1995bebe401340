#!/usr/bin/env bash
# nginx with TLS on loopback in front of switchback-servers, as the README's recipe sets it up:
# a certificate made here (openssl), HTTP/1.1 with kept-alive connections to each server, the
# client's address in X-Forwarded-For. nginx runs in the foreground with its own config, prefix,
# pid and logs in DIR, so it needs no service manager and no root.
#   nginx_front.sh DIR PORT...   one TLS front per server port, on BASE, BASE+1, ...
# Prints "PID BASE" once the first front answers; exits 77 when nginx cannot run here.
set -uo pipefail
dir=$1; shift
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is not installed (scripts/setup installs it)" >&2; exit 77; }
chmod 755 "$dir"  # nginx's workers (nobody, when started by root) keep their temporary files here

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>"$dir/openssl.log" || { echo "openssl made no certificate" >&2; exit 1; }

fronts() {
  local port=$1; shift
  for upstream in "$@"; do
    cat <<CONF
    upstream server_$port { server 127.0.0.1:$upstream; keepalive 32; }
    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate $dir/cert.pem;
        ssl_certificate_key $dir/key.pem;
        location / {
            proxy_pass http://server_$port;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host \$host;
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
            proxy_set_header X-Forwarded-Proto \$scheme;
        }
    }
CONF
    port=$((port + 1))
  done
}

for attempt in 1 2 3 4 5; do
  base=$(( 20000 + RANDOM % 20000 ))
  cat >"$dir/nginx.conf" <<CONF
daemon off;
worker_processes 2;
pid $dir/nginx.pid;
error_log $dir/nginx.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_max_body_size 8m;
    client_body_temp_path $dir/body;
    proxy_temp_path $dir/proxy;
    fastcgi_temp_path $dir/fastcgi;
    uwsgi_temp_path $dir/uwsgi;
    scgi_temp_path $dir/scgi;
$(fronts "$base" "$@")
}
CONF
  "$nginx" -p "$dir" -c "$dir/nginx.conf" -e "$dir/nginx.log" </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 600); do  # generous, ended at once when nginx answers or dies
    if curl -sk -o /dev/null "https://127.0.0.1:$base/api/health"; then echo "$pid $base"; exit 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  grep -q "Address already in use" "$dir/nginx.log" || { echo "nginx would not start: $(tail -n 1 "$dir/nginx.log")" >&2; exit 77; }
done
echo "nginx found no free port" >&2
exit 1
