#!/usr/bin/env bash
# What the browser build needs, on top of the desktop's: Debian's wasm32-wasi toolchain, the
# single-file font rasteriser, Box2D's source (from Debian's source package, fetched with a
# sources list of our own under build/, so the system's apt set-up is untouched) and, with
# `--browser`, the headless chromium for the browser test. The npm packages of web/ (the WASI
# shim the page uses, playwright-core for the test) come from web/package-lock.json.
# Usage: tools/web_deps.sh [--browser]
set -euo pipefail
cd "$(dirname "$0")/.."
extra=(clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
       libstb-dev dpkg-dev python3)
browser=0
[ "${1:-}" = "--browser" ] && browser=1
[ $browser -eq 1 ] && extra+=(chromium)
command -v npm >/dev/null || extra+=(nodejs npm)
tools/deps.sh "${extra[@]}"

# Box2D's source: build/web-src/box2d-2.4.1/ (the upstream tarball of Debian's package).
src=build/web-src
if [ ! -f "$src/box2d-2.4.1/include/box2d/box2d.h" ]; then
  apt_dir="$PWD/$src/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$apt_dir/cache/archives/partial"
  # The machine's own Debian mirror, as a deb-src line for bookworm.
  mirror=$( (grep -hE '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
               /etc/apt/sources.list.d/*.list 2>/dev/null || true) | grep -oE 'https?://[^ ]*/debian/?( |$)' \
             | head -n 1 | tr -d ' ')
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  echo "deb-src $mirror bookworm main" > "$apt_dir/sources.list"
  opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
        -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update
  (cd "$src" && apt-get "${opts[@]}" source --download-only box2d=2.4.1-3)
  rm -rf "$src/box2d-2.4.1"
  tar -xzf "$src/box2d_2.4.1.orig.tar.gz" -C "$src"
  [ -f "$src/box2d-2.4.1/include/box2d/box2d.h" ] || { echo "box2d source has an unexpected layout" >&2; exit 1; }
fi

if [ ! -d web/node_modules/@bjorn3/browser_wasi_shim ] || [ ! -d web/node_modules/playwright-core ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
