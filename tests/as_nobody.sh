#!/usr/bin/env bash
# Runs one Google Test program, filtered, as the unprivileged user nobody: root writes into
# read-only folders, so a test of what a refused write does is skipped under root (as CI runs)
# unless it runs here as another user. Fails unless every selected test ran and passed.
#   tests/as_nobody.sh PROGRAM --gtest_filter=PATTERN
set -uo pipefail
program="$1"; shift

run=("$program" "$@")
if [ "$(id -u)" -eq 0 ]; then
  if ! command -v setpriv >/dev/null; then echo "SKIP: running as root and setpriv (util-linux) is missing"; exit 77; fi
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  # A checkout in a folder closed to other users (root's home): the program runs from a copy.
  if ! "${as_nobody[@]}" test -x "$program"; then
    copy="$(mktemp -d)"; trap 'rm -rf "$copy"' EXIT
    chmod 755 "$copy" && cp "$program" "$copy/" || exit 1
    run[0]="$copy/$(basename "$program")"
  fi
  run=("${as_nobody[@]}" "${run[@]}")
fi
# nobody has no home: the test's temporary folders go to /tmp, as they do for root.
output="$(TMPDIR=/tmp HOME=/tmp "${run[@]}" 2>&1)"; status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || exit "$status"
if grep -q '^\[  SKIPPED \]' <<<"$output" || ! grep -q '^\[       OK \]' <<<"$output"; then
  echo "as_nobody: the selected tests did not all run"
  exit 1
fi
