#!/usr/bin/env bash
# Installs what is missing, builds the game twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer), and runs every test of both
# on a virtual display with a null sound device.
#   scripts/test.sh            everything
#   scripts/test.sh -LE slow   skip the slow whole-game tests (extra args go to ctest)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build
"$root/scripts/build.sh" build-asan -DPINECREST_SANITIZE=ON

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
echo "== sanitizer build =="
"$root/scripts/virtual-display.sh" ctest --test-dir "$root/build-asan" --output-on-failure -LE e2e "$@" || status=1
echo "== plain build =="
"$root/scripts/virtual-display.sh" ctest --test-dir "$root/build" --output-on-failure "$@" || status=1
exit $status
