#!/usr/bin/env bash
# Configures and builds one build folder: build.sh DIR [cmake options...]
# BUILD_TARGETS, when set, names the targets to build instead of all.
# A failed configure or build ends it with cmake's status, its errors shown.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# Only the progress lines are dropped; the filter itself never fails the
# pipeline, so under pipefail its status is cmake's.
targets=()
for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" -j"$(nproc)" "${targets[@]}" 2>&1 |
  { grep -v -E '^\[ *[0-9]+%\]|^-- |Consolidate compiler generated dependencies' || true; }
