#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the editor, mapeditor-tool (with its drawing library) and the
# artwork, not the tests or benchmarks, which test.sh builds, and starts the
# editor full-screen in workspace/, a git-ignored folder that keeps the maps
# you save across rebuilds. A workspace without a map gets island.map, a
# generated one to start from.
set -euo pipefail
cd "$(dirname "$0")/.."
# Under sudo the build and the workspace would become root's, and the editor
# would run as root: install-deps.sh asks for sudo itself when it needs it.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  echo "run.sh: run it as $SUDO_USER, without sudo: it asks for sudo itself to install packages" >&2
  exit 1
fi
./scripts/install-deps.sh
BUILD_TARGETS="mapeditor mapeditor-tool assets" ./scripts/build.sh build
mkdir -p workspace
cp -r build/assets/. workspace/
rm -f workspace/.stamp
shopt -s nullglob
maps=(workspace/*.map)
if [ ${#maps[@]} -eq 0 ]; then
  # Four players' islands round a mountain island with snow: every level of ground.
  build/tool/mapeditor-tool generate workspace/island.map --size 64x64 --players 4 --seed 5 --layout islands >/dev/null
  echo "run.sh: made workspace/island.map, a map to start from (64 x 64, four players' islands):" \
       "in the editor, press L, type island.map and press Return"
fi
cd workspace
if [ -z "${DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "Built. No X display here (DISPLAY is not set): start build/editor/mapeditor from workspace/ on a desktop." >&2
  exit 1
fi
# The editor notes where it kept unsaved changes, said once it has ended.
notes=$(mktemp -d)
status=0
MAPEDITOR_KEPT_NOTE=$notes/kept ../build/editor/mapeditor || status=$?
[ ! -s "$notes/kept" ] || echo "Unsaved changes kept in $(cat "$notes/kept"); 'cd workspace && ../build/editor/mapeditor --recover' lists them" >&2
rm -rf "$notes"
exit "$status"
