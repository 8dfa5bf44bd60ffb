#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs every Debian package the project needs to build, run and test,
# then the npm packages of the test that reads the Tiled exports with other
# people's loaders (tests/tool/loaders/, pinned by its package-lock.json)
# into the user's cache, outside the checkout.
# Idempotent and quiet: only packages that are missing are installed. While
# another apt-get or dpkg holds the package manager's lock it waits for it,
# up to ten minutes, instead of failing at once.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  libsdl1.2-dev libsdl-image1.2-dev libsdl1.2-compat
  libgtest-dev libbenchmark-dev
  libfreetype-dev libpng-dev libisal-dev zlib1g-dev fonts-dejavu-core
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick python3 tiled pngcheck time nodejs
  desktop-file-utils appstream groff-base man-db dpkg-dev file lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Debian's npm, unless the node installed brings its own (NodeSource's does,
# and refuses Debian's beside it).
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  wait_lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait_lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# The same folder as tests/tool/tiled_loaders_cli.py's. A copy of the lock
# file, written once they are in, tells that they are the pinned ones. When
# npm fails, only that test fails (naming what is missing): the build and
# every other test need none of it.
pinned="$(dirname "$0")/../tests/tool/loaders"
loaders="${XDG_CACHE_HOME:-$HOME/.cache}/mapeditor-test/node"
if ! cmp -s "$pinned/package-lock.json" "$loaders/installed-lock.json"; then
  echo "Installing the Tiled loaders of the tests into $loaders"
  mkdir -p "$loaders"
  rm -f "$loaders/installed-lock.json"
  cp "$pinned/package.json" "$pinned/package-lock.json" "$loaders/"
  if (cd "$loaders" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null); then
    cp "$pinned/package-lock.json" "$loaders/installed-lock.json"
  else
    echo "install-deps.sh: npm could not install the Tiled loaders; tool_tiled_loaders_cli will fail" >&2
  fi
fi
