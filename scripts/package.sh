#!/usr/bin/env bash
# Builds the game's Debian package: scripts/package.sh [OUT_DIR] [--from BUILD_DIR]
# writes OUT_DIR/pinecrest_<version>_<arch>.deb (OUT_DIR defaults to build-deb/).
#   --from BUILD_DIR  package an existing build tree instead of making a
#                     hardened release build of its own (quicker; for tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-deb"
from=""
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) out="$1"; shift ;;
  esac
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
umask 022

# 1. The build: Debian's hardening flags, installed under /usr.
build="$from"
if [ -z "$build" ]; then
  build="$out/build"
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPINECREST_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi

# 2. The installed tree, as `cmake --install` lays it out under /usr.
stage="$out/stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
version=$(sed -n 's/^pinecrest (\([^)]*\)).*/\1/p;q' "$root/dist/changelog")
arch=$(dpkg --print-architecture)
doc="$stage/usr/share/doc/pinecrest"
mkdir -p "$doc"
install -m 644 "$root/dist/copyright" "$doc/copyright"
gzip -9n -c "$root/dist/changelog" >"$doc/changelog.gz"
gzip -9n -f "$stage/usr/share/man/man6/pinecrest.6"
chmod -R u=rwX,go=rX "$stage"
chmod 755 "$stage/usr/games/pinecrest"

# 3. The control files: Depends from the libraries the program links to.
mkdir -p "$stage/DEBIAN"
shlibs=$(mktemp -d)
trap 'rm -rf "$shlibs"' EXIT
mkdir -p "$shlibs/debian"
printf 'Source: pinecrest\n\nPackage: pinecrest\nArchitecture: any\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$stage/usr/games/pinecrest" 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<EOF
Package: pinecrest
Version: $version
Architecture: $arch
Maintainer: Pinecrest developers <pinecrest@example.org>
Installed-Size: $size
Depends: $depends
Section: games
Priority: optional
Description: puzzle game: turn blocks of gems to lead a princess to the door
 A princess stands on a 15 by 15 board of gems, walls and one exit door.
 Turn 2 by 2 blocks of gems with the mouse to carry her to the door before
 the clock runs out. Three equal gems in a line and squares of one colour
 vanish and give time back; every click costs time.
 .
 Ten levels at three difficulties, each gem colour with its own shape and
 brightness. Plays full screen or in a window, with music and sound effects.
EOF
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb="$out/pinecrest_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zgzip --build "$stage" "$deb" >/dev/null
echo "$deb"
