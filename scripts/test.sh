#!/usr/bin/env bash
# Builds and runs every test: the whole suite on a plain build (unit,
# artwork and end-to-end tests under a private Xvfb, the installed tree and
# the Debian package), the unit tests again
# under AddressSanitizer + UndefinedBehaviorSanitizer, and a bounded run of
# the map, PNG and Tiled map readers' fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

echo "== plain build"
./scripts/build.sh build
(cd build && ctest --output-on-failure -j2)

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
./scripts/build.sh build-asan -DMAPEDITOR_SANITIZE=ON -DMAPEDITOR_E2E=OFF -DMAPEDITOR_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2 -L unit)

echo "== fuzzing the map, PNG and Tiled map readers"
./scripts/build.sh build-fuzz -DMAPEDITOR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
(cd build-fuzz && ctest --output-on-failure)
