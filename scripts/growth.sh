#!/usr/bin/env bash
# The growth check of the test command: each hot path is timed at a small
# and a large size of its work, and the check fails when the time grows far
# beyond the work (more than three times the work's ratio: for 8x the work,
# more than 24x the time), so a loop turned quadratic fails it while a slow
# or loaded machine cannot. No absolute time is compared.
#   simulator      examples/counter at GROWTH_VECTORS and 8x as many vectors
#   A              examples/counter.pld with GROWTH_UNREAD and 8x as many
#                  equations `uK = en & q0;` that nothing reads, pass A
#                  called alone through its entry; its work is the equations
#   B, C           the same design with GROWTH_UNREAD and 4x as many
#                  equations, each pass called alone through its entry on
#                  the files of the one before; their work is the term
#                  frames they write and read (the bytes of VM<id> and
#                  VC<id>), as every frame has a column for each symbol of
#                  the block (at 8x the equations VM would pass 1 GB)
#   B              the product (a0 # b0 # c0) & ... of GROWTH_FACTORS and 2
#                  more factors on `virtual` at level 1 (9x the terms; 10
#                  factors are the most one output may have)
#   M              an exclusive-or of GROWTH_XOR and 3 more inputs on
#                  `virtual` at level 4 (8x the terms): its expansion weighs
#                  each term against the as many terms of the complement, so
#                  its work is the terms squared (64x)
# Each size is run GROWTH_RUNS times (3) and the least process CPU time
# (scripts/cputime.cpp) counts. The same path on a tiny design (the counter
# alone, 10 vectors, 2 factors, 3 inputs) is the fixed cost of loading the
# pass and its library: it is taken off both times before they are compared,
# so that the ratio is that of the work alone. The small sizes take some
# tens of milliseconds, far above that cost, and large enough that a loop of
# a few instructions per pair of records already weighs: at half these
# sizes of pass A, a rescan of half the records for each warning 52 read
# 15x and passed. A time left below 0.005 s counts as 0.005 s.
#   scripts/growth.sh [BUILD]   default build-release/
# The build must hold vornexe, drv_vornk, drv_kestk, vorna3, vornb3, vornm3,
# vornc3, kesta3 and vorndevices. Exits 1 when a path grows too fast or a
# run fails.
#   scripts/growth.sh --self-test   the check itself, at pass A's sizes and
#                                    with its limit and fixed cost, on a
#                                    stand-in path (scripts/growth-standin.cpp)
#                                    of about pass A's CPU an equation: linear
#                                    and three times as slow it must pass,
#                                    with a rescan turned quadratic fail.
#                                    Exits 1 when it does not.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
selfTest=0
if [ "${1:-}" = --self-test ]; then selfTest=1; shift; fi
[ "$selfTest" = 1 ] || build=$(cd "${1:-$root/build-release}" && pwd)
tools="${build:-}/tools"
runs=${GROWTH_RUNS:-3}
vectors=${GROWTH_VECTORS:-10000}
unread=${GROWTH_UNREAD:-7500}
factors=${GROWTH_FACTORS:-8}
xorInputs=${GROWTH_XOR:-12}
floor=0.005
limit=120
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/cputime" "$root/scripts/cputime.cpp"
c++ -O2 -o "$work/call" "$root/scripts/pass-call.cpp" -ldl
status=0

# least FILE: the least number of a file's lines.
least() { sort -n "$1" | head -1; }

# check PATH WHAT SMALL BIG WORK_RATIO FILE_BASE FILE_SMALL FILE_BIG: one
# line of the report; the least times less the fixed cost of FILE_BASE, and
# a growth beyond three times the work's ratio fails.
check() {
    local path=$1 what=$2 small=$3 big=$4 work=$5 t0 ts tb
    t0=$(least "$6") ts=$(least "$7") tb=$(least "$8")
    local verdict
    verdict=$(awk -v z="$t0" -v s="$ts" -v b="$tb" -v w="$work" -v m="$floor" 'BEGIN {
        s -= z; b -= z; r = b / (s > m ? s : m)
        printf "%.1fx (work %.1fx, limit %.0fx) %s", r, w, 3 * w, (r > 3 * w) ? "FAILED" : "ok" }')
    printf '%-8s %-18s %10s -> %-10s %6.3f | %6.3f s -> %6.3f s  %s\n' "$path" "$what" "$small" "$big" "$t0" "$ts" "$tb" \
        "$verdict"
    [[ $verdict == *ok ]] || status=1
}

# timed FILE DIR COMMAND...: one run in DIR, its CPU seconds appended to
# FILE; the output goes to DIR/out.txt.
timed() {
    local file=$1 dir=$2
    shift 2
    (cd "$dir" && "$work/cputime" "$limit" "$work/one.txt" "$@" </dev/null >"$dir/out.txt" 2>&1) || {
        echo "failed in $dir: $*" >&2
        tail -3 "$dir/out.txt" >&2
        return 1
    }
    cat "$work/one.txt" >>"$file"
}

# The simulator: one compile, then the runs over the vectors.
simulator() {
    local n=$1 d="$work/sim$1"
    mkdir -p "$d"
    cp "$root/examples/counter.pld" "$d/"
    (cd "$d" && "$tools/vornexe" RUNCOMPILE "$tools/" counter.pld la "" "$tools/vorn.dl" </dev/null >compile.txt 2>&1) &&
        grep -q '^Success\.' "$d/compile.txt" || { echo "the counter does not compile" >&2; return 1; }
    python3 "$root/scripts/bench-sim/gen.py" counter "$n" "$d"
    : >"$work/sim.$n"
    for ((i = 0; i < runs; i++)); do
        timed "$work/sim.$n" "$d" "$tools/vornexe" RUNSIMULATE "$tools/" counter.pld l "" "$tools/vorn.dl" || return 1
        grep -q '^Success\.' "$d/out.txt" || { echo "the simulation of $n vectors failed" >&2; tail -3 "$d/out.txt" >&2; return 1; }
    done
}

# passes NAME OPTIONS LAST: passes A to LAST called alone through their
# entries on $work/design.pld, in order, each run in a fresh directory; the
# CPU seconds of pass P go to $work/NAME.P, the bytes of VM<id> and VC<id>
# to $work/NAME.VM and $work/NAME.VC.
passes() {
    local name=$1 options=$2 last=$3 d="$work/run" pass lib id
    for pass in A B M C; do : >"$work/$name.$pass"; done
    for ((i = 0; i < runs; i++)); do
        rm -rf "$d"
        mkdir -p "$d"
        cp "$work/design.pld" "$d/design.pld"
        cp "$work/design.pld" "$d/VA023456"
        for pass in A B M C; do
            lib=$(tr A-Z a-z <<<"$pass")
            id=023456
            [ "$pass" = A ] && id=123456
            timed "$work/$name.$pass" "$d" "$work/call" "$tools/vorn${lib}3.so" "Vorn${lib}Proc" "VORN$pass" "$d/" \
                "$tools/vorn.dl" "$id" '&' "$d/design.pld" "v$options" serial 0 || return 1
            [ "$pass" = B ] && stat -c %s "$d/VM023456" >"$work/$name.VM"
            [ "$pass" = M ] && stat -c %s "$d/VC023456" >"$work/$name.VC"
            [ "$pass" = "$last" ] && break
        done
    done
    rm -rf "$d"
}

# design NAME GENERATOR ARG OPTIONS LAST: the generated design through
# passes A to LAST (see passes).
design() {
    "$2" "$3" >"$work/design.pld"
    passes "$1" "$4" "$5"
}

# The self-test: the stand-in at each of pass A's sizes, checked as pass A
# is; each mode's verdict against the one it must have.
if [ "$selfTest" = 1 ]; then
    c++ -O2 -o "$work/standin" "$root/scripts/growth-standin.cpp"
    bigUnread=$((8 * unread))
    echo "growth check self-test: a stand-in path at pass A's sizes"
    for mode in linear slow quadratic; do
        for n in 0 "$unread" "$bigUnread"; do
            : >"$work/standin.$n"
            for ((i = 0; i < runs; i++)); do timed "$work/standin.$n" "$work" "$work/standin" "$mode" "$n"; done
        done
        before=$status
        status=0
        check "$mode" "stand-in units" "$unread" "$bigUnread" 8 "$work/standin.0" "$work/standin.$unread" \
            "$work/standin.$bigUnread"
        want=0
        [ "$mode" = quadratic ] && want=1
        if [ "$status" = "$want" ]; then
            [ "$want" = 0 ] || echo "  (the quadratic stand-in fails the check, as it must)"
            status=$before
        else
            echo "the check $([ "$want" = 1 ] && echo passed || echo failed) the $mode stand-in" >&2
            status=1
        fi
    done
    exit $status
fi

source "$root/scripts/designs.sh"

echo "growth check: least CPU seconds of $runs runs at each size, less the fixed cost of a tiny design (the first" \
    "time); fails beyond 3x the work's ratio"
bigVectors=$((8 * vectors))
simulator 10 && simulator "$vectors" && simulator "$bigVectors" || status=1
[ $status = 0 ] && check simulator vectors "$vectors" "$bigVectors" 8 "$work/sim.10" "$work/sim.$vectors" \
    "$work/sim.$bigVectors"

# Pass A at the small size comes from the run of passes A to C there.
midUnread=$((4 * unread)) bigUnread=$((8 * unread))
if design unread0 unusedDesign 0 "" C && design "unread$unread" unusedDesign "$unread" "" C &&
    design "unread$midUnread" unusedDesign "$midUnread" "" C && design "unread$bigUnread" unusedDesign "$bigUnread" "" A; then
    u=$work/unread
    # ratio FILE_SMALL FILE_BIG: the ratio of two files' numbers.
    ratio() { awk -v a="$(cat "$1")" -v b="$(cat "$2")" 'BEGIN { printf "%.2f", b / a }'; }
    check "pass A" "unread equations" "$unread" "$bigUnread" 8 "${u}0.A" "$u$unread.A" "$u$bigUnread.A"
    check "pass B" "unread: VM bytes" "$(cat "$u$unread.VM")" "$(cat "$u$midUnread.VM")" \
        "$(ratio "$u$unread.VM" "$u$midUnread.VM")" "${u}0.B" "$u$unread.B" "$u$midUnread.B"
    check "pass C" "unread: VC bytes" "$(cat "$u$unread.VC")" "$(cat "$u$midUnread.VC")" \
        "$(ratio "$u$unread.VC" "$u$midUnread.VC")" "${u}0.C" "$u$unread.C" "$u$midUnread.C"
else
    status=1
fi

bigFactors=$((factors + 2))
if design product2 productDesign 2 m1 B && design "product$factors" productDesign "$factors" m1 B &&
    design "product$bigFactors" productDesign "$bigFactors" m1 B; then
    check "pass B" "product terms" $((3 ** factors)) $((3 ** bigFactors)) 9 "$work/product2.B" "$work/product$factors.B" \
        "$work/product$bigFactors.B"
else
    status=1
fi

bigXor=$((xorInputs + 3))
if design xor3 xorDesign 3 m4 M && design "xor$xorInputs" xorDesign "$xorInputs" m4 M &&
    design "xor$bigXor" xorDesign "$bigXor" m4 M; then
    check "pass M" "xor terms, level 4" $((1 << (xorInputs - 1))) $((1 << (bigXor - 1))) 64 "$work/xor3.M" \
        "$work/xor$xorInputs.M" "$work/xor$bigXor.M"
else
    status=1
fi
exit $status
