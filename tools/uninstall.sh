#!/bin/sh
# Removes exactly what `make install` put under DESTDIR/PREFIX: the files the install rules of
# the build tree name (found by installing into a scratch folder), then the folders of ours (the
# data's and the documents', named after the game) that are left empty.
# Usage: tools/uninstall.sh BUILD_DIR PREFIX [DESTDIR]
set -eu
build=$1
prefix=$2
destdir=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$destdir$prefix"
( cd "$scratch$prefix" && find . -type f -o -type l ) | while read -r f; do
  target="$root/${f#./}"
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f "$target"
    echo "removed $target"
  fi
done
# Our own folders, deepest first, only when nothing else is left in them.
( cd "$scratch$prefix" && find . -type d -path '*/stardrift*' | sort -r ) | while read -r d; do
  rmdir "$root/${d#./}" 2>/dev/null || true
done
