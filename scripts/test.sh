#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test: the whole suite on a plain build (unit,
# artwork and end-to-end tests under a private Xvfb, the installed tree, the
# Debian package and the documents' command blocks), the unit tests again
# under AddressSanitizer + UndefinedBehaviorSanitizer, and a bounded run of
# the map, PNG and Tiled map readers' fuzzers.
#
# A failing stage does not stop the rest, so one failure hides no other
# result; the tests of a build that failed are not run. The summary at the
# end gives every stage's result and time, and the status is 1 when any
# stage failed.
#
# Where the minutes go: each tree builds only what its tests need, once.
# The plain one builds everything (Release, no debug information); the
# sanitizer one only the unit tests, at -O1 with line tables for its
# reports; the fuzzing one its targets at -O1. Once the plain build is done,
# the sanitizer and fuzzing trees build and run in the background, side by
# side, while the plain tests run, whose longest tests (one processor each)
# leave the other processor idle otherwise; their output follows the plain
# tests'.
set -uo pipefail
cd "$(dirname "$0")/.."

# Measured on fresh clones with ccache's cache empty, on a quiet machine and
# on one where another developer's builds and tests ran.
expected="about 5 to 6 minutes on a quiet machine with 2 cores, about 11 when other builds share the cores (10 to 11 minutes of processor time), less once ccache holds an earlier run's objects, and 290 MB of disk, more in ccache's cache"
echo "test.sh takes $expected."

# Under sudo the three build folders would become root's in the user's
# checkout: install-deps.sh asks for sudo itself when it needs it.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  echo "test.sh: run it as $SUDO_USER, without sudo: it asks for sudo itself to install packages" >&2
  exit 1
fi

# Each stage's result, one line each (name, verdict, time), also from the
# stages run in the background.
results=$(mktemp)
sanitizer_log=$(mktemp)
fuzzing_log=$(mktemp)
trap 'rm -f "$results" "$sanitizer_log" "$fuzzing_log"' EXIT
background=()

# stage NAME COMMAND...: runs one stage and records its result.
stage() {
  local name=$1 start=$SECONDS status=0 verdict=passed
  shift
  echo "== $name"
  "$@" || status=$?
  [ "$status" -eq 0 ] || verdict="FAILED (status $status)"
  printf '%s\t%s\t%s\n' "$name" "$verdict" "$((SECONDS - start)) s" >>"$results"
  echo "== $name: $verdict in $((SECONDS - start)) s"
  return "$status"
}

# skipped NAME WHY: a stage that cannot run.
skipped() {
  printf '%s\t%s\t%s\n' "$1" "not run: $2" "-" >>"$results"
  echo "== $1: not run: $2"
}

# build_and_test NAME DIR TEST_COMMAND -- CMAKE_OPTIONS...: the test command
# runs in DIR once the build has succeeded.
build_and_test() {
  local name=$1 dir=$2 tests=$3
  shift 4
  if stage "$name build" ./scripts/build.sh "$dir" "$@"; then
    stage "$name tests" bash -c "cd '$dir' && $tests"
  else
    skipped "$name tests" "the build failed"
  fi
}

# A fresh tree has no record of how long its tests take, and ctest would
# start the longest (the generator sweep, the build scripts' own test, the
# command-line tests) late, after the short ones: they would finish alone.
# Later runs keep ctest's own record. seed_test_costs DIR NAME SECONDS...
seed_test_costs() {
  local record=$1/Testing/Temporary/CTestCostData.txt
  shift
  [ -e "$record" ] && return
  mkdir -p "$(dirname "$record")"
  printf '%s 1 %s\n' "$@" >"$record"
  echo "---" >>"$record"
}

sanitizers() {
  seed_test_costs build-asan tool_cli_heavy 60 tool_cli_light 15 tool_tiled_cli 10 \
    Generate.EveryLayoutKeepsItsPromisesOnSmallMaps 12 Generate.RefusesWhatCannotBeMadeWithTheRealReason 10
  BUILD_TARGETS=unit_tests build_and_test "sanitizers" build-asan \
    "ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2 -L 'unit|sanitized'" -- \
    -DMAPEDITOR_SANITIZE=ON -DMAPEDITOR_E2E=OFF -DMAPEDITOR_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
}

fuzzing() {
  build_and_test "fuzzing" build-fuzz "ctest --output-on-failure" -- -DMAPEDITOR_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
}

# The sanitizer and fuzzing trees, side by side in the background, each
# with its own log.
start_background() {
  sanitizers >"$sanitizer_log" 2>&1 &
  background+=($!)
  fuzzing >"$fuzzing_log" 2>&1 &
  background+=($!)
}

start=$SECONDS
if stage "packages" ./scripts/install-deps.sh; then
  if stage "plain build" ./scripts/build.sh build; then
    echo "== sanitizers and fuzzing: building and testing in the background; their output follows the plain tests'"
    start_background
    seed_test_costs build \
      "GeneratorSweep/SmallestMaps.TwoToEightPlayersAtEveryWaterShare/pangaea" 45 \
      build_failure 40 tool_cli_heavy 40 editing_e2e_compat 37 editing_e2e 32 recovery_e2e_compat 28 \
      deb_package 27 doc_command_blocks 24 recovery_e2e 20 \
      "GeneratorSweep/SmallestMaps.TwoToEightPlayersAtEveryWaterShare/continents" 17 \
      launcher_e2e 13 tool_cli_light 9
    stage "plain tests" bash -c "cd build && ctest --output-on-failure -j2"
  else
    skipped "plain tests" "the build failed"
    start_background
  fi
  wait "${background[@]}"
  echo
  echo "== sanitizers and fuzzing: their output"
  cat "$sanitizer_log" "$fuzzing_log"
else
  skipped "every build" "the packages could not be installed"
fi

echo
disk=$(du -sm build build-asan build-fuzz 2>/dev/null | awk '{printf "%s%s/ %s MB", (NR > 1 ? ", " : ""), $2, $1}')
echo "== summary ($((SECONDS - start)) s in all; ${disk:-no build folder})"
failed=0
order=("packages" "plain build" "plain tests" "sanitizers build" "sanitizers tests" "fuzzing build"
       "fuzzing tests")
grep -q "^every build"$'\t' "$results" && order=("packages" "every build")
for name in "${order[@]}"; do
  found=0
  while IFS=$'\t' read -r stage_name verdict time; do
    [ "$stage_name" = "$name" ] || continue
    found=1
    printf '%-20s %-40s %s\n' "$stage_name" "$verdict" "$time"
    [ "$verdict" = passed ] || failed=1
  done <"$results"
  # A stage of the background that left no result (it was killed) fails too.
  if [ "$found" -eq 0 ]; then
    printf '%-20s %-40s %s\n' "$name" "FAILED (no result)" "-"
    failed=1
  fi
done
exit "$failed"
