#!/usr/bin/env bash
# Builds Pinecrest and generates its data tree: build/ (or the folder given),
# with an optional sanitizer build: scripts/build.sh build-asan -DPINECREST_SANITIZE=ON
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
