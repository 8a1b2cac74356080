#!/usr/bin/env bash
# Installs what is missing, builds Pinecrest, generates its data and starts it.
# With no X display (a server), it plays on a virtual display instead, saves
# screenshots of what it shows into the folder it names, and ends the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$root/build/pinecrest"
fi
shots="$root/build/screenshots"
echo "No X display: running Pinecrest on a virtual display; screenshots go to $shots"
exec "$root/scripts/virtual-display.sh" python3 "$root/scripts/headless_tour.py" "$root/build" "$shots"
