#!/usr/bin/env bash
# Builds everything into build/ (the tool directory is build/tools/) and runs
# the main job on the bundled example through the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
tools=build/tools
if [ -x "$tools/vornexe" ]; then
  work=$(mktemp -d)
  cp examples/*.pld "$work/"
  for design in "$work"/*.pld; do
    echo "== compiling $(basename "$design")"
    "$tools/vornexe" RUNCOMPILE "$tools/" "$design" lj "" "$tools/vorn.dl" </dev/null || true
    for lst in "${design%.pld}".lst; do [ -f "$lst" ] && { echo "== listing $(basename "$lst")"; cat "$lst"; }; done
  done
  # The JEDEC files are named after each design's NAME item.
  for jed in "$work"/*.jed; do
    [ -f "$jed" ] || continue
    echo "== JEDEC file $(basename "$jed")"
    tr -d '\002\003' <"$jed"; echo
  done
  rm -rf "$work"
else
  echo "built: $(ls "$tools")"
fi
