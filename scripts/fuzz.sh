#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (in build-fuzz/) and
# fuzzes each for PINECREST_FUZZ_SECONDS seconds (default 20), starting from
# the seed corpus in tests/fuzz/corpus/. Needs an X display for the text
# target (scripts/virtual-display.sh scripts/fuzz.sh) and the data tree of
# build/ for the game's font. Prints each target's executions; a crash, a
# sanitizer report or a failed check stops with the input saved in build-fuzz/.
#   scripts/fuzz.sh [TARGET...]     (level image save besttimes settings wav xm glprint)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${PINECREST_FUZZ_SECONDS:-20}
out="$root/build-fuzz"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(level image save besttimes settings wav xm glprint)

unset CMAKE_CXX_COMPILER_LAUNCHER # a shared compiler cache once fed clang a torn file
CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export PINECREST_FUZZ_DATA="$root/build" # the data tree, for the game's font
status=0
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus" "$out/crashes"
  # Each input is written to a file: in memory (/dev/shm) when there is one.
  scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "$out")/pinecrest-fuzz.XXXXXX")
  log="$out/$target.log"
  if TMPDIR="$scratch" "$out/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$out/crashes/$target-" \
       "$corpus" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
    result="ok"
  else
    result="FAILED (see $log)"
    status=1
  fi
  rm -rf "$scratch"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  echo "fuzz_$target: ${runs:-?} executions in ${seconds} s, corpus $(ls "$corpus" | wc -l) files: $result"
done
exit $status
