# Sourced by the scripts that need a leaderboard server of their own.
#
# start_server OUT ERR SERVER [ARGS...]: runs SERVER --port 0 ARGS in the background (a free port
# of its own, so scripts side by side never collide), its output to OUT and its errors to ERR
# (give OUT twice for both in one file), and reads its port from the line it prints once it
# listens. Sets server_pid and port. Returns 1, port empty, when no such line comes: the server
# stopped, or a minute passed (generous: a slow machine under load).
start_server() {
  local out=$1 err=$2
  shift 2
  if [ "$err" = "$out" ]; then
    "$1" --port 0 "${@:2}" >"$out" 2>&1 &
  else
    "$1" --port 0 "${@:2}" >"$out" 2>"$err" &
  fi
  server_pid=$!
  port=
  for _ in $(seq 600); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$out")
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
