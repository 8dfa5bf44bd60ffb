#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A broken tree must fail the test command: a deliberate compile error and a
# deliberate configure error, each in a temporary copy of the sources, must
# make scripts/test.sh end non-zero with the error shown and no test run.
# It goes on to the other builds all the same, and its summary names every
# build as failed and its tests as not run.
# Usage: build_failure_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy_tree() {
  local to=$1
  mkdir -p "$to"
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$to")
}

# expect_failure NAME FILE TEXT_TO_APPEND MESSAGE_EXPECTED
expect_failure() {
  local name=$1 file=$2 text=$3 expected=$4
  local tree="$work/$name"
  copy_tree "$tree"
  printf '%s\n' "$text" >>"$tree/$file"
  local status=0
  "$tree/scripts/test.sh" >"$work/$name.log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL $name: scripts/test.sh exited 0 on a broken tree"
    tail -20 "$work/$name.log"
    return 1
  fi
  if ! grep -q -- "$expected" "$work/$name.log"; then
    echo "FAIL $name: the error ($expected) is not in the output"
    tail -20 "$work/$name.log"
    return 1
  fi
  if grep -q -E '^Test project|tests passed' "$work/$name.log"; then
    echo "FAIL $name: tests ran after the failed build"
    return 1
  fi
  local build
  for build in plain sanitizers fuzzing; do
    if ! grep -q -E "^$build build +FAILED" "$work/$name.log" ||
       ! grep -q -E "^$build tests +not run: the build failed" "$work/$name.log"; then
      echo "FAIL $name: the summary does not give the $build build as failed and its tests as not run"
      sed -n '/^== summary/,$p' "$work/$name.log"
      return 1
    fi
  done
  echo "PASS $name (status $status)"
}

failed=0
# In the ground layer, which every build compiles first: each tree stops at once.
expect_failure compile_error files/safe_file.cpp 'int deliberateCompileError = ;' \
  'error: expected primary-expression' || failed=1
# In map/, which every build reads (the fuzzing one stops before the end of the top file).
expect_failure configure_error map/CMakeLists.txt 'message(FATAL_ERROR "deliberate configure error")' \
  'deliberate configure error' || failed=1
exit "$failed"
