#!/usr/bin/env bash
# Prints a digest of every output the tools write for the bundled examples and
# the end-to-end designs: each design compiled with every output option (and
# the PROM's ASCII-hex), and each example simulated with its .si (listings and
# the vectors written into its JEDEC file). The clock is fixed and the work
# folder is always the same path, so two trees that behave alike print the
# same lines: run it before and after a change meant to keep behaviour and
# compare the two outputs.
#   scripts/output-digests.sh [BUILD_DIR] > digests.txt   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >"$build/digests-build.log" 2>&1 ||
  { echo "build failed: $build/digests-build.log" >&2; exit 1; }
tools=$(cd "$build/tools" && pwd)
shim=$(pwd)/$build/fixedtime.so
cc -shared -fPIC -O2 -o "$shim" scripts/digests/fixedtime.c
src=$(pwd)
# Paths show in some outputs, so every run uses the same work folder, one
# run at a time.
work=/tmp/vorn-output-digests
exec 9>"$work.lock"
flock 9
run() { LD_PRELOAD="$shim" "$tools/vornexe" "$@" </dev/null 2>&1 || echo "rc $?"; }
digest() {
  (cd "$work" && for f in $(ls | sort); do
     [ "$f" = stdout ] || echo "$1 $f $(sha256sum <"$f" | cut -c1-16)"
   done)
  # The tool directory shows in the messages: named alike, so that trees in
  # other folders compare.
  echo "$1 stdout $(sed "s|$tools|TOOLS|g" "$work/stdout" | sha256sum | cut -c1-16)"
}
for design in "$src"/examples/*.pld "$src"/tests/e2e/designs/*.pld; do
  name=$(basename "$design" .pld)
  set_name=$(basename "$(dirname "$design")")/$name
  for opts in ljaxfbpcti ljh lz lzq; do
    rm -rf "$work" && mkdir -p "$work"
    cp "$design" "$work/"
    [ -f "${design%.pld}.oed" ] && cp "${design%.pld}.oed" "$work/"
    run RUNCOMPILE "$tools/" "$work/$name.pld" "$opts" "" "$tools/vorn.dl" >"$work/stdout"
    if [ "$opts" = ljaxfbpcti ] && [ -f "${design%.pld}.si" ] && [ -f "$work/$name.abs" ]; then
      cp "${design%.pld}.si" "$work/"
      run RUNSIMULATE "$tools/" "$work/$name.pld" lj "" "$tools/vorn.dl" >>"$work/stdout"
    fi
    digest "$set_name:$opts"
  done
done
rm -rf "$work"
