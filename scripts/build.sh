#!/usr/bin/env bash
# Configures and builds one build folder: build.sh DIR [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# The filter itself never fails, so pipefail hands on the build's own status.
cmake --build "$dir" -j"$(nproc)" 2>&1 | { grep -v -E '^\[ *[0-9]+%\]|^-- |Consolidate compiler generated dependencies' || true; }
