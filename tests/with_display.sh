#!/usr/bin/env bash
# Runs a command with an X display: the one we have, or a private Xvfb when there is none (CI).
set -euo pipefail
if [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
