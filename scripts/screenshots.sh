#!/usr/bin/env bash
# Regenerates the README's screenshots, docs/screenshots/{splash,menu,round,win}.png,
# by building the game and playing it on a virtual display of its own.
#   scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
"$root/scripts/build.sh" "$dir"
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
exec python3 "$root/tests/e2e/screenshots.py" --game "$dir" --out "$root/docs/screenshots"
