#!/usr/bin/env bash
# The PostgreSQL password never needs the command line: against a scratch cluster that asks for
# one (scram-sha-256), the server connects with it from its config file, from PGPASSWORD or from
# PGPASSFILE, and is refused without it. Skipped (77) with a line saying why when PostgreSQL 15 is
# not installed or will not start.
#   postgres_password.sh SERVER
set -uo pipefail
server=$1
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/initdb" ] || { echo "postgres_password: PostgreSQL 15 is not installed: skipped"; exit 77; }

dir=$(mktemp -d /tmp/sb-pgpw-XXXXXX)
as=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then user=nobody; chown "$user" "$dir"; as=(runuser -u "$user" --); fi
cleanup() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$dir"
}
trap cleanup EXIT
echo 'a secret' >"$dir/password"
chmod 644 "$dir/password"
"${as[@]}" "$bin/initdb" -D "$dir/data" -U "$user" --auth=scram-sha-256 --pwfile="$dir/password" >"$dir/initdb.log" 2>&1 ||
  { echo "postgres_password: initdb failed: skipped"; exit 77; }
port=$(( 20000 + $(printf '%d' "0x$(echo "$dir" | md5sum | cut -c1-4)") % 20000 ))
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -w -t 30 -o "-p $port -k $dir -c listen_addresses=''" \
  start >/dev/null 2>&1 || { echo "postgres_password: the cluster would not start: skipped"; exit 77; }

conninfo="host=$dir port=$port user=$user dbname=postgres"
printf '{"postgres": "%s", "postgres-password": "a secret", "port": 0}\n' "$conninfo" >"$dir/with.json"
printf '{"postgres": "%s", "port": 0}\n' "$conninfo" >"$dir/without.json"
printf '%s:%s:postgres:%s:a secret\n' "$dir" "$port" "$user" >"$dir/pgpass"
chmod 600 "$dir/with.json" "$dir/without.json" "$dir/pgpass"

# Whether the server came to listen with this environment and config file.
listens() {
  env "$@" "$server" --config "$config" >"$dir/out" 2>"$dir/err" &
  local pid=$! said=no
  for _ in $(seq 600); do  # generous: a slow machine; a refused server ends it at once
    grep -q "listening on" "$dir/out" && { said=yes; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "$said"
}
failed=0
check() {  # NAME CONFIG EXPECTED ENV...
  local name=$1 expected=$3
  config=$dir/$2.json
  shift 3
  local got
  got=$(listens PGPASSWORD= PGPASSFILE=/nonexistent "$@")
  if [ "$got" != "$expected" ]; then echo "FAIL $name: listens=$got"; cat "$dir/err"; failed=1; else echo "ok $name"; fi
}
check "the config file's password" with yes
check "no password anywhere" without no
check "PGPASSWORD" without yes "PGPASSWORD=a secret"
check "PGPASSFILE" without yes "PGPASSFILE=$dir/pgpass"
exit $failed
