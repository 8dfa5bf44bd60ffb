#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the end-to-end tests (the editor and the launcher under Xvfb) several
# times in a row while stress-ng keeps the processors busy, to show that they
# wait on what the editor shows and not on its speed. Not part of test.sh:
# it takes several minutes per run.
#
# Usage: e2e-under-load.sh [RUNS] [CPU_WORKERS]   (default 5 runs, 4 workers)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
workers=${2:-4}

./scripts/install-deps.sh
if ! command -v stress-ng >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: stress-ng"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends stress-ng >/dev/null
fi
./scripts/build.sh build

# The load ends with this script, and after three hours whatever happens.
stress-ng --cpu "$workers" --timeout 3h --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
sleep 2  # the workers up to speed before the first run

results=()
failed=0
for run in $(seq "$runs"); do
  echo "== run $run of $runs under stress-ng --cpu $workers (load $(cut -d' ' -f1 /proc/loadavg))"
  start=$SECONDS
  status=0
  (cd build && ctest -L e2e --output-on-failure) || status=$?
  verdict=passed
  if [ "$status" -ne 0 ]; then
    verdict=FAILED
    failed=$((failed + 1))
  fi
  results+=("run $run: $verdict in $((SECONDS - start)) s, load $(cut -d' ' -f1 /proc/loadavg)")
done

echo "== end-to-end tests under load"
printf '%s\n' "${results[@]}"
echo "$((runs - failed)) of $runs runs passed"
[ "$failed" -eq 0 ]
