#!/usr/bin/env bash
# Builds the game's Debian packages with dpkg-buildpackage from a clean copy
# of this tree: scripts/package.sh [OUT_DIR] (OUT_DIR defaults to build-deb/).
# Writes there pinecrest_<version>_<arch>.deb, pinecrest-data_<version>_all.deb,
# the -dbgsym package, the source package (.dsc, .tar.xz) and the .changes.
# Needs no root: the packages are built with Rules-Requires-Root: no.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-deb"
case "${1:-}" in
  -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  ?*) out="$1" ;;
esac
mkdir -p "$out"
out=$(cd "$out" && pwd)
umask 022

version=$(cd "$root" && dpkg-parsechangelog -S Version)
# 1. A clean copy of the source: what git tracks (and new files it does not
# ignore), or without git everything but build folders.
src="$out/pinecrest-$version"
echo "== copying the source to $src"
rm -rf "$src"
mkdir -p "$src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
     tar --null -T - -cf -) | tar -xf - -C "$src"
else
  (cd "$root" && tar --exclude='./build*' --exclude='./obj-*' -cf - .) | tar -xf - -C "$src"
fi

# 2. The source and binary packages, as Debian builds them (its own
# build flags, debhelper, the program's -dbgsym package).
echo "== dpkg-buildpackage (source and binary packages) in $src"
(cd "$src" && dpkg-buildpackage -us -uc -F)
rm -rf "$src"

echo "== written to $out:"
(cd "$out" && ls -1 pinecrest*"_$version"*)
