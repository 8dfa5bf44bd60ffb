#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the editor and its artwork (not the tests or benchmarks, which
# test.sh builds) and starts it full-screen in workspace/, a git-ignored
# folder that keeps the maps you save across rebuilds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_TARGETS="mapeditor assets" ./scripts/build.sh build
mkdir -p workspace
cp -r build/assets/. workspace/
rm -f workspace/.stamp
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
