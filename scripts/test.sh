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
set -uo pipefail
cd "$(dirname "$0")/.."

names=()
verdicts=()
times=()
failed=0

# stage NAME COMMAND...: runs one stage and records its result.
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  names+=("$name")
  times+=("$((SECONDS - start)) s")
  if [ "$status" -eq 0 ]; then
    verdicts+=("passed")
  else
    verdicts+=("FAILED (status $status)")
    failed=1
  fi
  echo "== $name: ${verdicts[-1]} in ${times[-1]}"
  return "$status"
}

# skipped NAME WHY: a stage that cannot run.
skipped() {
  names+=("$1")
  verdicts+=("not run: $2")
  times+=("-")
  failed=1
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

if stage "packages" ./scripts/install-deps.sh; then
  build_and_test "plain" build "ctest --output-on-failure -j2" --
  build_and_test "sanitizers" build-asan "ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2 -L 'unit|sanitized'" -- \
    -DMAPEDITOR_SANITIZE=ON -DMAPEDITOR_E2E=OFF -DMAPEDITOR_BENCH=OFF
  build_and_test "fuzzing" build-fuzz "ctest --output-on-failure" -- -DMAPEDITOR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
else
  skipped "every build" "the packages could not be installed"
fi

echo
echo "== summary"
for i in "${!names[@]}"; do
  printf '%-20s %-40s %s\n' "${names[$i]}" "${verdicts[$i]}" "${times[$i]}"
done
exit "$failed"
