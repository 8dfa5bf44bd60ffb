#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs every Debian package the project needs to build, run and test.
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
  xvfb xdotool imagemagick python3 tiled pngcheck time
  desktop-file-utils appstream groff-base man-db dpkg-dev file lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
wait_lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${wait_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
