#!/bin/sh
# The metainfo's screenshots, made by the game itself, headless, from a fresh data folder: the
# main menu, the level map and the first level in play (flown by the autopilot).
# Usage: tools/screenshots.sh GAME OUT_DIR
set -eu
game=$1
out=$2
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
shot() {
  name=$1
  shift
  rm -rf "$scratch/data"
  "$game" --headless --data-dir "$scratch/data" --screenshot "$out/$name.png" "$@"
  echo "$out/$name.png"
}
shot menu --frames 120
shot map --scene MapLevel --frames 120
shot level --level 1 --autopilot --seed 3 --frames 900
