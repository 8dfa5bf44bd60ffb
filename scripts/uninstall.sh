#!/bin/sh
# SPDX-License-Identifier: MIT
# Removes what "cmake --install" from a build folder wrote under PREFIX, and
# then the folders that install made, when they are empty: a folder that was
# there before, or that holds a file of yours, stays. It reads the record
# the install kept in BUILD_DIR/installs/ line by line, so a prefix with
# spaces or quotes in it is no danger to other files, and it removes nothing
# outside PREFIX. "cmake --build BUILD_DIR --target uninstall" runs it for
# the configured prefix (/usr/local by default).
#
# Usage: uninstall.sh PREFIX [BUILD_DIR]   (BUILD_DIR: build/ by default)
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ]; then
  echo "Usage: uninstall.sh PREFIX [BUILD_DIR]" >&2
  exit 2
fi
prefix=$(realpath -m -- "$1")
build=${2:-$(dirname -- "$0")/../build}
record=""
for candidate in "$build"/installs/*.txt; do
  [ -f "$candidate" ] || continue
  first=""
  IFS= read -r first <"$candidate" || true
  if [ "$first" = "prefix $prefix" ]; then record=$candidate; fi
done
if [ -z "$record" ]; then
  echo "uninstall: nothing was installed under $prefix from $build (no record of it in $build/installs/)" >&2
  exit 1
fi

# The prefix as the install spelt it, which the files in the record start with.
root=$(sed -n '2s/^root //p' "$record")
[ -n "$root" ] || root=$prefix
files=0
folders=0
failed=0
while IFS= read -r line; do
  case $line in
    "file "*) path=${line#file } ;;
    *) continue ;;
  esac
  case $path in
    "$root"/* | "$prefix"/*) ;;
    *) echo "uninstall: not under $prefix, left alone: $path" >&2; continue ;;
  esac
  if [ -f "$path" ] || [ -L "$path" ]; then
    if rm -f -- "$path"; then files=$((files + 1)); else failed=1; fi
  fi
done <"$record"

# The deepest folders first, so that a parent is empty when its turn comes.
kept=""
while IFS= read -r path; do
  [ -d "$path" ] || continue
  if rmdir -- "$path" 2>/dev/null; then
    folders=$((folders + 1))
  else
    kept="$kept
  $path"
  fi
done <<EOF_FOLDERS
$(sed -n 's/^folder //p' "$record" | LC_ALL=C sort -r)
EOF_FOLDERS

echo "uninstall: removed $files files and $folders folders from $prefix"
if [ -n "$kept" ]; then
  echo "uninstall: folders the install made that are not empty, kept:$kept"
fi
if [ "$failed" -ne 0 ]; then
  echo "uninstall: some files could not be removed; the record stays: $record" >&2
  exit 1
fi
rm -f -- "$record"
