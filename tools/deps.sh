#!/usr/bin/env bash
# Installs the Debian packages the project needs, but only those that are missing.
# Usage: tools/deps.sh [extra-package ...]
set -euo pipefail
pkgs=(cmake make g++ pkg-config libglm-dev libbox2d-dev
      libsdl2-dev libsdl2-ttf-dev libpng-dev libx11-dev
      libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth help2man "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
