#!/bin/sh
# The Debian package's test (`make test-package`): lintian finds no error in it; unpacked into a
# scratch folder (dpkg -x, since a test does not install into the system) it holds the game in
# usr/games, its data in usr/share/games/stardrift (the fonts links to the system's DejaVu fonts,
# which it depends on), the desktop entry, the metainfo, five icon sizes, the manual page, the
# copyright and the changelog, the binary holds no path of the checkout, and the desktop files
# validate; the unpacked game starts headless
# from usr/games on its own data and reaches the main menu, and without its data it stops.
# Usage: tools/package_test.sh BUILD_DIR (where `make deb` left the package)
set -eu
build=$1
deb=$(ls "$build"/stardrift_*.deb)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

echo "== lintian $deb"
lintian --tag-display-limit 0 "$deb" > "$scratch/lintian.txt" 2>&1 || true
cat "$scratch/lintian.txt"
if grep -q '^E: ' "$scratch/lintian.txt"; then fail "lintian reports errors"; fi

echo "== the package's fields"
dpkg-deb --field "$deb" Package Version Section Depends
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "not in section games"
dpkg-deb --field "$deb" Depends | grep -q libsdl2 || fail "Depends does not name SDL"
dpkg-deb --field "$deb" Depends | grep -q fonts-dejavu-core || fail "Depends does not name the system's fonts"

echo "== unpacked"
root="$scratch/root"
dpkg -x "$deb" "$root"
# The fonts are relative links to fonts-dejavu-core's files; that package's two fonts go into the
# scratch tree where installing it would put them.
mkdir -p "$root/usr/share/fonts/truetype/dejavu"
for font in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  link="$root/usr/share/games/stardrift/fonts/$font"
  [ -L "$link" ] || fail "fonts/$font is not a link"
  [ "$(readlink -m "$link")" = "$root/usr/share/fonts/truetype/dejavu/$font" ] \
    || fail "fonts/$font does not lead to the system's font"
  cp "/usr/share/fonts/truetype/dejavu/$font" "$root/usr/share/fonts/truetype/dejavu/"
done
id=io.github.stardrift.Stardrift
for f in usr/games/stardrift usr/share/games/stardrift/levels/level60.txt \
         usr/share/games/stardrift/fonts/DejaVuSans.ttf usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml usr/share/man/man6/stardrift.6.gz \
         usr/share/doc/stardrift/copyright usr/share/doc/stardrift/changelog.gz; do
  [ -f "$root/$f" ] || fail "$f is missing"
done
for size in 48 64 128 256 512; do
  [ -f "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" ] || fail "the $size px icon is missing"
done
[ ! -e "$root/usr/bin" ] || fail "usr/bin is not the games layout"
# The same sources make the same game in any folder: no path of the checkout is in it.
if grep -q "$(cd "$(dirname "$0")/.." && pwd)/" "$root/usr/games/stardrift"; then
  fail "the binary holds a path of the checkout"
fi
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"

echo "== started headless from usr/games"
mkdir "$scratch/data"
"$root/usr/games/stardrift" --headless --frames 5 --data-dir "$scratch/data" --report "$scratch/r.json" \
  || fail "the unpacked game did not run"
grep -q '"scene": "Main Menu"' "$scratch/r.json" || fail "the unpacked game did not reach the main menu"
# Without its data it stops, and says where the data should have been.
mv "$root/usr/share/games/stardrift" "$scratch/moved"
if "$root/usr/games/stardrift" --headless --frames 5 --data-dir "$scratch/data" 2> "$scratch/err.txt"; then
  fail "the game ran without its data"
fi
grep -q "the installed data should be in $root/usr/share/games/stardrift" "$scratch/err.txt" \
  || { cat "$scratch/err.txt"; fail "no message about the missing data"; }
echo "package test: passed"
