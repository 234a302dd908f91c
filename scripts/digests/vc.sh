#!/usr/bin/env bash
# Pass M's VC of every end-to-end design at levels 2, 3 and 4, through the
# record path (r) and the joint one (ks), each as one digest line
# "e2e/NAME mLEVEL PATH DIGEST" ("none" where no VC was written). The one
# place these digests are made: scripts/bench.sh stores and compares them in
# scripts/bench-digests.txt, and with --check the release build's ctest
# (Bench/VcDigests) compares them with the stored ones, naming each that
# changed (a design added since, with none stored, is counted apart).
# The digest is of the file as tfdump prints it, less each section's library
# offset: the offset is where the device's record lies in the library, which
# moves whenever a device is added before it, while the passes decide
# nothing by it; every other field and every row is digested. The passes
# write the time into their files, so they run under a fixed clock.
#   scripts/digests/vc.sh [--check] BUILD   BUILD: a build holding vorna3,
#                                            vornb3, vornm3, tfdump and
#                                            devices/vorn-test.dl
#   scripts/digests/vc.sh --targets          the build targets that make them
# VC_STORED names another stored file, VC_ONLY one design (its name under
# tests/e2e/designs) to digest and compare alone: the check's own test
# (tests/minimizer/vc_check_test.sh) runs it on a stored file changed.
set -uo pipefail
if [ "${1:-}" = --targets ]; then echo "vorna3 vornb3 vornm3 tfdump vorntestdevices"; exit 0; fi
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
[ $# = 1 ] || { echo "usage: scripts/digests/vc.sh [--check] BUILD" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd) || exit 1
tools=$build/tools
library=$build/devices/vorn-test.dl
stored=${VC_STORED:-$root/scripts/bench-digests.txt}
only=${VC_ONLY:-}
for f in "$tools/vorna3.so" "$tools/vornb3.so" "$tools/vornm3.so" "$tools/tfdump" "$library"; do
    [ -e "$f" ] || { echo "missing in the build: $f" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -shared -fPIC -O2 -o "$work/fixedtime.so" "$root/scripts/digests/fixedtime.c" || exit 1
c++ -O2 -o "$work/passes" "$root/scripts/passes-call.cpp" -ldl || exit 1

# The digest lines of this tree, in the order of the stored file.
for design in "$root"/tests/e2e/designs/*.pld "$root"/tests/e2e/designs/virtual/*.pld; do
    name=${design#"$root"/tests/e2e/designs/}
    [ -z "$only" ] || [ "$name" = "$only" ] || continue
    for level in 2 3 4; do
        for path in r ks; do
            d="$work/vc"
            rm -rf "$d"; mkdir -p "$d"; cp "$design" "$d/design.pld"; cp "$design" "$d/VA023456"
            (cd "$d" && LD_PRELOAD="$work/fixedtime.so" "$work/passes" "$tools" "$library" "$d/design.pld" "$level" \
                "$path" >/dev/null 2>&1) || true
            sum=none
            [ -f "$d/VC023456" ] &&
                sum=$("$tools/tfdump" "$d/VC023456" 2>&1 | sed -E '/^  libent /s/ offset=[0-9]+//' | sha256sum | cut -d' ' -f1)
            echo "e2e/$name m$level $path $sum"
        done
    done
done | sort >"$work/found"
[ "$check" = 1 ] || { cat "$work/found"; exit 0; }

# Each stored VC digest against this run's (one not made here is "none").
grep "^e2e/${only:+$only }" "$stored" >"$work/stored"
[ -s "$work/stored" ] || { echo "no VC digests${only:+ of $only} in $stored"; exit 1; }
awk 'NR == FNR { got[$1 " " $2 " " $3] = $4; next }
     { key = $1 " " $2 " " $3; if (!(key in got)) got[key] = "none"; if (got[key] != $4) print "VC changed: " key }' \
    "$work/found" "$work/stored" >"$work/changed"
unstored=$(awk 'NR == FNR { known[$1 " " $2 " " $3] = 1; next } !(($1 " " $2 " " $3) in known)' "$work/stored" \
    "$work/found" | wc -l)
note=""
[ "$unstored" = 0 ] || note=" ($unstored of this run, of designs added since, have none stored)"
total=$(wc -l <"$work/stored")
if [ -s "$work/changed" ]; then
    cat "$work/changed"
    echo "$(wc -l <"$work/changed") of $total VC digests differ from scripts/bench-digests.txt$note" \
        "(BENCH_STORE=1 scripts/bench.sh --digests stores them)"
    exit 1
fi
echo "all $total VC digests as stored in scripts/bench-digests.txt$note"
