#!/usr/bin/env bash
# The frame-time benchmark with one command: builds, then runs the game's four
# scenes and the floor program on a virtual display with Mesa's llvmpipe, prints
# the figures (each as a ratio to the floor's) and the logic micro-benchmarks,
# and writes build/bench/figures.txt and build/bench/frametimes.png.
#   scripts/bench.sh [BUILD_DIR [BEFORE_BUILD_DIR]]   (PINECREST_BENCH_SECONDS sets a run's length)
# With BEFORE_BUILD_DIR (a build of an older commit) its game runs beside this
# one's, scene by scene, in the same run. PINECREST_BENCH_CORES (a list such as
# "2,3") runs the programs, the display and the busy process on those cores
# alone, the renderer with as many threads: a machine of that many cores on a
# larger one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
before=${2:-}
"$root/scripts/build.sh" "$build" >/dev/null
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
pin=()
if [ -n "${PINECREST_BENCH_CORES:-}" ]; then
  pin=(taskset -c "$PINECREST_BENCH_CORES")
  LP_NUM_THREADS=$("${pin[@]}" nproc)
  export LP_NUM_THREADS
fi
echo "machine: $("${pin[@]}" nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -sr)"
"${pin[@]}" "$root/scripts/virtual-display.sh" python3 "$root/bench/bench.py" "$build" "$build/bench" ${before:+"$before"}
if [ -x "$build/pinecrest-logic-bench" ]; then
  "${pin[@]}" "$build/pinecrest-logic-bench" --benchmark_min_time=0.2
fi
