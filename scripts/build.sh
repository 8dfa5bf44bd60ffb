#!/usr/bin/env bash
# Configures and builds one build folder: build.sh DIR [cmake options...]
# A failed configure or build ends it with cmake's status, its errors shown.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# Only the progress lines are dropped; the filter itself never fails the
# pipeline, so under pipefail its status is cmake's.
cmake --build "$dir" -j"$(nproc)" 2>&1 |
  { grep -v -E '^\[ *[0-9]+%\]|^-- |Consolidate compiler generated dependencies' || true; }
