#!/usr/bin/env bash
# Runs a command against a PostgreSQL server of its own: a scratch cluster on a private port and
# socket folder, removed afterwards. SWITCHBACK_TEST_PG tells the command how to connect.
# Exits 77 (a skip) with a line saying why when PostgreSQL is not installed or will not start.
set -uo pipefail

bin=/usr/lib/postgresql/15/bin
if [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "with_postgres: PostgreSQL 15 is not installed (scripts/setup installs it): skipped"
  exit 77
fi

dir=$(mktemp -d /tmp/sb-pg-XXXXXX)
# PostgreSQL refuses to run as root: the cluster belongs to an unprivileged user then.
as=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=nobody
  chown "$user" "$dir"
  as=(runuser -u "$user" --)
fi
cleanup() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$dir"
}
trap cleanup EXIT

if ! "${as[@]}" "$bin/initdb" -D "$dir/data" -E UTF8 --locale=C.UTF-8 --auth=trust -U "$user" >"$dir/initdb.log" 2>&1; then
  echo "with_postgres: initdb failed: skipped"; tail -5 "$dir/initdb.log"
  exit 77
fi
# A port from the private range, derived from the folder name so parallel runs rarely meet.
port=$(( 20000 + $(printf '%d' "0x$(echo "$dir" | md5sum | cut -c1-4)") % 20000 ))
if ! "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
     -o "-p $port -k $dir -c listen_addresses='' -c fsync=off" start >/dev/null 2>&1; then
  echo "with_postgres: the server would not start: skipped"; tail -5 "$dir/server.log"
  exit 77
fi

export SWITCHBACK_TEST_PG="host=$dir port=$port user=$user dbname=postgres"
"$@"
