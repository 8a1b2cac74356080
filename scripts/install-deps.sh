#!/usr/bin/env bash
# Installs what Pinecrest needs to build, generate its data, run and test on
# Debian 12. Installs only what is missing; needs root (or sudo).
set -euo pipefail

packages=(
  # build and game libraries
  g++ cmake make pkg-config
  liballegro4-dev liballeggl4-dev libdumb1-dev libaldmb1-dev libgl-dev libglu1-mesa-dev
  libx11-dev libxxf86vm-dev
  # data generator
  libcairo2-dev libfreetype-dev fonts-dejavu-core fonts-lobster
  # running without a desktop, and the tests
  xvfb libgl1-mesa-dri xauth x11-utils xdotool imagemagick mesa-utils libgtest-dev libbenchmark-dev
  python3 sox xserver-xorg-core xserver-xorg-video-dummy
  # killall, a process namespace and xrandr for the desktop-mode test (tests/e2e/test_desktop_mode.py)
  psmisc util-linux x11-xserver-utils
  # the fuzzers (libFuzzer)
  clang libclang-rt-14-dev
  # the Debian packages and their checks (scripts/package.sh, debian/,
  # tests/e2e/test_package.py)
  dpkg-dev debhelper lintian desktop-file-utils appstream
  # the level table's plot (scripts/level-table.sh, docs/levels.png)
  python3-matplotlib
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
