#!/usr/bin/env bash
# Measures the ten levels with the level simulator's bot and redraws the plot:
#   scripts/level-table.sh [build folder] [deals]     (defaults: build, 200)
# Prints the Markdown table of docs/levels.md, writes docs/levels.csv and docs/levels.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
deals=${2:-200}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
"$root/scripts/build.sh" "$build" >/dev/null
"$build/levelsim" --data "$build" --seeds "$deals" --csv "$root/docs/levels.csv"
/usr/bin/python3 "$root/scripts/level_plot.py" "$root/docs/levels.csv" "$root/docs/levels.png"
