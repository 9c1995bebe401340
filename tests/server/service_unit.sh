#!/usr/bin/env bash
# packaging/switchback-server.service as systemd reads it: `systemd-analyze verify` works offline
# (no systemd running as PID 1 needed) and must say nothing. It checks that ExecStart's binary
# exists, so a copy points at the built one. Skipped (77) when systemd-analyze is not installed;
# with CI set that fails instead.
#   service_unit.sh SOURCE_DIR SERVER
set -uo pipefail
unit=$1/packaging/switchback-server.service
server=$2
if ! command -v systemd-analyze >/dev/null; then
  if [ -n "${CI:-}" ]; then echo "service_unit: systemd-analyze is not installed"; exit 1; fi
  echo "service_unit: systemd-analyze is not installed (scripts/setup installs systemd): skipped"; exit 77
fi
dir=$(mktemp -d /tmp/sb-unit-XXXXXX)
trap 'rm -rf "$dir"' EXIT
grep -q '^ExecStart=/usr/local/bin/switchback-server ' "$unit" || { echo "service_unit: ExecStart is not the installed server"; exit 1; }
sed "s|^ExecStart=/usr/local/bin/switchback-server |ExecStart=$server |" "$unit" >"$dir/switchback-server.service"
said=$(systemd-analyze verify --man=no "$dir/switchback-server.service" 2>&1)
rc=$?
if [ $rc -ne 0 ] || [ -n "$said" ]; then
  echo "service_unit: systemd-analyze verify (exit $rc):"; echo "$said"; exit 1
fi
echo "service_unit: systemd-analyze verify says nothing"
