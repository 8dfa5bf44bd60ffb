#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds one build folder: build.sh DIR [cmake options...]
# BUILD_TARGETS, when set, names the targets to build instead of all.
# cmake's [ NN%] lines show the progress; a line at the start of each step
# and one with its time at the end show where the minutes go. A failed
# configure or build ends it with cmake's status, its errors shown.
#
# Each library and test program is compiled a few files at a time, as one
# unit (CMake's unity build): a third less processor time than file by file,
# as headers are read once per unit. Names in a file's anonymous namespace
# must therefore differ from those of the other files of its folder.
#
# Release (-O3, no debug information) unless the options say otherwise:
# run.sh, test.sh and the README's install share build/ and so build it
# once. With ccache installed, compiled objects are kept in its cache, named
# relative to the checkout, so that another clone or a rebuild reuses them.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
start=$SECONDS
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # The sanitizer tree's line tables would otherwise tie its objects to
  # this folder: they name the folder they were compiled in, which nothing
  # here reads.
  CCACHE_BASEDIR=$(pwd -P) CCACHE_NOHASHDIR=true
  export CCACHE_BASEDIR CCACHE_NOHASHDIR
fi
echo "-- configuring $dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON "${launcher[@]}" "$@" >/dev/null
targets=()
for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
echo "-- building $dir${BUILD_TARGETS:+ ($BUILD_TARGETS)} on $(nproc) cores"
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
echo "-- built $dir in $((SECONDS - start)) s"
