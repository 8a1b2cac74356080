#!/usr/bin/env bash
# Runs a command on a fresh virtual X display (Xvfb, 800x600x24 unless
# PINECREST_SCREEN says otherwise) with sound sent to ALSA's null device,
# then stops the display.  Usage: scripts/virtual-display.sh COMMAND [ARG...]
set -uo pipefail
screen=${PINECREST_SCREEN:-800x600x24}

work=$(mktemp -d /tmp/pinecrest-display.XXXXXX)
cat > "$work/asound.conf" <<'ALSA'
pcm.!default { type null }
ctl.!default { type hw card 0 }
ALSA
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/asound.conf"

exec 3> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
cleanup() { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# Xvfb writes its display number once it accepts clients: wait for that (or
# for Xvfb to end), 90 s at most: a loaded machine may take seconds.
for _ in $(seq 1800); do
  [ -s "$work/displayfd" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/displayfd" ]; then
  echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1
fi
export DISPLAY=":$(head -n1 "$work/displayfd")"
"$@"
