# Sourced by the window scripts: the game binary from $1, a scratch folder removed at exit.
set -euo pipefail
game="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")
# In the sanitizer build, the leak check at exit has to stop Mesa's rasteriser threads, which it
# cannot always do; leaks are the unit tests' business, these check the command line.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
