#!/usr/bin/env bash
# Builds everything into build/ (the tool directory is build/tools/) and runs
# the bundled examples through the launcher: each design is compiled (with
# its listing, JEDEC file and absolute file) and then simulated with its .si.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
tools=build/tools
if [ -x "$tools/vornexe" ]; then
  work=$(mktemp -d)
  cp examples/*.pld examples/*.si "$work/"
  for design in "$work"/*.pld; do
    echo "== compiling $(basename "$design")"
    "$tools/vornexe" RUNCOMPILE "$tools/" "$design" lja "" "$tools/vorn.dl" </dev/null || true
    for lst in "${design%.pld}".lst; do [ -f "$lst" ] && { echo "== listing $(basename "$lst")"; cat "$lst"; }; done
  done
  # The JEDEC files are named after each design's NAME item.
  for jed in "$work"/*.jed; do
    [ -f "$jed" ] || continue
    echo "== JEDEC file $(basename "$jed")"
    tr -d '\002\003' <"$jed"; echo
  done
  # Each design's test vectors against the compiled design.
  for design in "$work"/*.pld; do
    [ -f "${design%.pld}.si" ] && [ -f "${design%.pld}.abs" ] || continue
    echo "== simulating $(basename "$design")"
    "$tools/vornexe" RUNSIMULATE "$tools/" "$design" l "" "$tools/vorn.dl" </dev/null || true
    so="${design%.pld}.so"
    [ -f "$so" ] && { echo "== simulation listing $(basename "$so")"; cat "$so"; }
  done
  rm -rf "$work"
else
  echo "built: $(ls "$tools")"
fi
