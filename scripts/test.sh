#!/usr/bin/env bash
# Installs what is missing, builds the game twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer), and runs every test of both
# with a null sound device. Every test starts X servers of its own, so the two
# builds' tests run at the same time, each build's side by side
# (PINECREST_TEST_JOBS at a time, 3 unless set); the sanitizer run's lines
# are marked "[asan]".
#   scripts/test.sh            everything
#   scripts/test.sh -L quick   the module tests only (both builds)
#   scripts/test.sh -LE slow   skip the slow tests (extra args go to ctest)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build
"$root/scripts/build.sh" build-asan -DPINECREST_SANITIZE=ON

# Leak detection is off: the libraries leak at exit by design, and any leak
# report fails a test program that passed. Measured on screenwipe_test with
# detect_leaks=1 (all its tests passing, exit status 1): 800 bytes in 6 blocks,
# none ours: 640 in libX11's XGetVisualInfo (a visual list the display setup
# never frees), 40 in ALSA's snd_output_stdio_attach (the sound driver's), 112
# in libubsan itself and 8 in a library unloaded by exit (an unknown module,
# which a suppression cannot name). Our own memory is still checked by the
# sanitizer's other checks and by the soak's resident-memory figures.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=${PINECREST_TEST_JOBS:-3}
started=$(date +%s)

# The sanitizer build runs the module tests (benchmarks measure the plain
# build, whole-game tests drive the plain game).
asan_status=$(mktemp)
( ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE 'e2e|benchmark' "$@" \
    && echo passed > "$asan_status" || echo FAILED > "$asan_status" ) 2>&1 | sed -u 's/^/[asan] /' &
asan=$!

plain=passed
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" "$@" || plain=FAILED
wait "$asan"
sanitizer=$(cat "$asan_status")
rm -f "$asan_status"
echo "== the tests took $(( $(date +%s) - started )) s: plain build $plain, sanitizer build $sanitizer =="
[ "$plain" = passed ] && [ "$sanitizer" = passed ]
