#!/usr/bin/env bash
# An installed game: cmake --install puts the binaries in bin/ and the assets in share/switchback,
# and the binary reads those assets (not the source tree's): the log names the server they set.
set -euo pipefail
game="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$(dirname "$game")

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/switchback share/switchback/settings.json share/switchback/rewards.json; do
  [ -e "$work/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ ! -e "$build/switchback-server" ] || [ -x "$work/prefix/bin/switchback-server" ] || { echo "the server is not installed"; exit 1; }

# The installed settings say where runs go: the log shows the installed file was read.
sed -i 's|"leaderboardServer": *"[^"]*"|"leaderboardServer": "http://127.0.0.1:9"|' "$work/prefix/share/switchback/settings.json"
cd "$work"
env -u SWITCHBACK_ASSETS_DIR "$work/prefix/bin/switchback" sim --frames 5 \
  --data-dir "$work/d1" >/dev/null 2>"$work/err1"
grep -q 'Runs are sent to the leaderboard server http://127.0.0.1:9$' "$work/err1" ||
  { echo "the installed assets were not used:"; cat "$work/err1"; exit 1; }
echo ok
