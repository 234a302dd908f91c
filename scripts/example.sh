#!/usr/bin/env bash
# Builds everything into build/ (the tool directory is build/tools/) and runs
# the bundled examples through the launcher: each design is compiled (with
# its listing, JEDEC file and absolute file) and then simulated with its .si.
# Every output stays in build/example/ (one run replaces the last); the run
# ends with status 1 when any compile or simulation failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
tools=build/tools
if [ ! -x "$tools/vornexe" ]; then
  echo "build/tools/ holds no vornexe: $(ls "$tools")" >&2
  exit 1
fi
work=build/example
rm -rf "$work"
mkdir -p "$work"
cp examples/*.pld examples/*.si "$work/"
failed=()
for design in "$work"/*.pld; do
  name=$(basename "$design" .pld)
  echo "== compiling $name.pld"
  if ! "$tools/vornexe" RUNCOMPILE "$tools/" "$design" lja "" "$tools/vorn.dl" </dev/null; then
    failed+=("compile $name")
  fi
  [ -f "$work/$name.lst" ] && { echo "== listing $name.lst"; cat "$work/$name.lst"; }
done
# The JEDEC files are named after each design's NAME item.
for jed in "$work"/*.jed; do
  [ -f "$jed" ] || continue
  echo "== JEDEC file $(basename "$jed")"
  tr -d '\002\003' <"$jed"; echo
done
# Each design's test vectors against the compiled design.
for design in "$work"/*.pld; do
  name=$(basename "$design" .pld)
  [ -f "$work/$name.si" ] || continue
  if [ ! -f "$work/$name.abs" ]; then
    failed+=("simulate $name (no absolute file)")
    continue
  fi
  echo "== simulating $name.pld with $name.si"
  if ! "$tools/vornexe" RUNSIMULATE "$tools/" "$design" l "" "$tools/vorn.dl" </dev/null; then
    failed+=("simulate $name")
  fi
  [ -f "$work/$name.so" ] && { echo "== simulation listing $name.so"; cat "$work/$name.so"; }
done
echo
echo "Outputs (listings .lst, JEDEC files .jed, absolute files .abs, simulation listings .so and .wo) are in $(pwd)/$work/"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "Every example compiled and simulated."
