#!/usr/bin/env bash
# Builds everything (artwork included) and starts the editor full-screen in
# workspace/, a git-ignored folder that keeps the maps you save across rebuilds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build
mkdir -p workspace
cp -r build/assets/. workspace/
rm -f workspace/.stamp
cd workspace
exec ../build/editor/mapeditor
