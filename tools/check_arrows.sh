#!/usr/bin/env bash
# The folder graph, read from the #include lines of every C++ file, held against the layers below:
# a folder may include a folder of a lower layer, folders joined by + may include each other, and
# nothing else. Fails, naming the file and line, on an arrow that points up or sideways, and on two
# folders that include each other (a cycle the layers cannot show when both sit in one group) unless
# known_cycles lists the pair.
#   tools/check_arrows.sh [ROOT]          check (ROOT: the checkout, by default this script's)
#   tools/check_arrows.sh --graph [ROOT]  print the folder graph (arrows and how many includes)
set -euo pipefail

# Top to bottom. The game folders are one group (they reach each other through the scene's
# objects); sdk/ sits beside them and neither includes the other: game code sees only platform/.
layers=(
  "app bench fuzz tests tools"
  "frontend"
  "server replayer sim"
  "replay"
  "scene"
  "ads+audio+gameplay+progress+services+ui sdk"
  "platform signing"
  "engine"
)

# Pairs that still include each other; none now. Cycles are broken through an event or a wired
# reference: the music hears the score through an event the scene hands it, and a ball bought or
# refused in the shop raises an event the menus listen to.
known_cycles=""

graph=0
if [ "${1:-}" = "--graph" ]; then graph=1; shift; fi
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# "from to file:line" for every include whose path starts with another top-level folder.
arrows="$(grep -rnE --include='*.cpp' --include='*.h' --exclude-dir=build --exclude-dir=node_modules \
  --exclude-dir=.git '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/' . |
  sed -E 's|^\./(([^/]+)/[^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^/"]+)/.*|\2 \3 \1|' |
  awk '$1 != $2' || true)"

if [ "$graph" = 1 ]; then
  awk '{print $1 " -> " $2}' <<<"$arrows" | sort | uniq -c | awk '{print $2, $3, $4, "(" $1 ")"}'
  exit 0
fi

awk -v layering="$(printf '%s\n' "${layers[@]}")" -v known="$known_cycles" '
  BEGIN {
    n = split(layering, rows, "\n")
    for (i = 1; i <= n; i++) {
      m = split(rows[i], groups, " ")
      for (j = 1; j <= m; j++) {
        k = split(groups[j], names, "+")
        for (f = 1; f <= k; f++) { layer[names[f]] = i; group[names[f]] = i "." j }
      }
    }
  }
  {
    from = $1; to = $2; where = $3
    if (!(to in layer)) next  # not a folder of ours (a library path such as "nlohmann/json.hpp")
    if (!(from in layer)) { print "check_arrows: " from "/ is in no layer; add it to tools/check_arrows.sh"; bad = 1; next }
    seen[from SUBSEP to] = where
    if (layer[to] > layer[from] || group[to] == group[from]) next
    print where ": " from "/ -> " to "/ points " (layer[to] < layer[from] ? "up" : "sideways") " the layers"
    bad = 1
  }
  END {
    for (pair in seen) {
      split(pair, p, SUBSEP)
      if (p[1] < p[2] && ((p[2] SUBSEP p[1]) in seen) && index(";" known ";", ";" p[1] " " p[2] ";") == 0)
        { print seen[pair] " and " seen[p[2] SUBSEP p[1]] ": " p[1] "/ and " p[2] "/ include each other"; bad = 1 }
    }
    exit bad
  }' <<<"$arrows"
