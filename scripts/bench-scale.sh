#!/usr/bin/env bash
# How the compile grows with the size of a design, on three generated
# designs, each at three sizes in one run:
#   xor      an exclusive-or of n inputs on `virtual` at level 1 (2^(n-1)
#            terms): n = XOR_INPUTS - 2, - 1 and XOR_INPUTS (1x, 2x, 4x terms);
#   product  (a0 # b0 # c0) & ... on `virtual` at level 1 (3^n terms):
#            n = FACTORS - 2, - 1 and FACTORS (each step three times the terms);
#   unused   examples/counter.pld with N more equations `uK = en & q0;` that
#            nothing reads: N = SYMBOLS, 2 x and 4 x.
# Per size the process CPU seconds of the whole compile (through
# scripts/cputime.cpp, the median of BENCH_RUNS runs) and its peak resident
# memory; count is the terms or the equations added; per step the time
# ratio to the step before and that ratio per doubling of the count. Then
# passes B and C alone, each called through its entry on the files of the
# passes before it (medians of as many runs): their CPU seconds, pass C's
# peak memory, and pass C's time and memory ratios per doubling.
#   scripts/bench-scale.sh [SYMBOLS [XOR_INPUTS [FACTORS]]]   default 15000 16 10
# BENCH_BUILD names the release build (build-release/), built here when out
# of date; BENCH_RUNS the runs of each size (3); BENCH_TIMEOUT the seconds a
# run may take (300). Exits 1 when a compile does not end in "Success.".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-release}
runs=${BENCH_RUNS:-3}
limit=${BENCH_TIMEOUT:-300}
symbols=${1:-15000}
xorInputs=${2:-16}
factors=${3:-10}
tools="$build/tools"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target vornexe drv_vornk vorna3 vornb3 vornm3 vornc3 vorndevices >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/cputime" "$root/scripts/cputime.cpp"
c++ -O2 -o "$work/call" "$root/scripts/pass-call.cpp" -ldl

source "$root/scripts/designs.sh"

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# perDoubling NOW BEFORE COUNT COUNT_BEFORE: the ratio NOW / BEFORE for a
# doubling of the count.
perDoubling() {
    awk -v a="$1" -v b="$2" -v n="$3" -v m="$4" \
        'BEGIN { if (b > 0 && a > 0 && n != m) printf "%.2f", exp(log(a / b) * log(2) / log(n / m)); else printf "-" }'
}
status=0
# run CASE SIZE COUNT OPTIONS: compiles $work/design.pld BENCH_RUNS times,
# then runs the four passes by their entries as many times; prints a row,
# comparing with the row before of the same case.
lastCase="" lastCount=0 lastCpu=0 lastC=0 lastCkb=0
run() {
    local name=$1 size=$2 count=$3 options=$4 d="$work/run" i cpu kb=0 ok=1 pass lib entry c ckb=0
    : >"$work/cpu.txt"; : >"$work/B.txt"; : >"$work/C.txt"
    for ((i = 0; i < runs; i++)); do
        rm -rf "$d"; mkdir -p "$d"; cp "$work/design.pld" "$d/design.pld"
        (cd "$d" && "$work/cputime" -m "$limit" "$work/one.txt" "$tools/vornexe" RUNCOMPILE "$tools/" "$d/design.pld" \
            "$options" "" "$tools/vorn.dl" </dev/null >"$d/out.txt" 2>&1) || true
        grep -q '^Success\.' "$d/out.txt" || ok=0
        read -r c k <"$work/one.txt"
        echo "$c" >>"$work/cpu.txt"
        [ "$k" -gt "$kb" ] && kb=$k
    done
    for ((i = 0; i < runs && ok; i++)); do
        rm -rf "$d"; mkdir -p "$d"; cp "$work/design.pld" "$d/design.pld"; cp "$work/design.pld" "$d/VA023456"
        for pass in A B M C; do
            lib=$(tr A-Z a-z <<<"$pass") entry="Vorn$(tr A-Z a-z <<<"$pass")Proc"
            id=023456; [ "$pass" = A ] && id=123456
            (cd "$d" && "$work/cputime" -m "$limit" "$work/one.txt" "$work/call" "$tools/vorn${lib}3.so" "$entry" \
                "VORN$pass" "$d/" "$tools/vorn.dl" "$id" '&' "$d/design.pld" "v$options" serial 0 >"$d/pass.txt" 2>&1) ||
                { ok=0; echo "    pass $pass alone failed:"; tail -3 "$d/pass.txt" | sed 's/^/    /'; break; }
            read -r c k <"$work/one.txt"
            case $pass in
                B) echo "$c" >>"$work/B.txt" ;;
                C) echo "$c" >>"$work/C.txt"; [ "$k" -gt "$ckb" ] && ckb=$k ;;
            esac
        done
    done
    cpu=$(median <"$work/cpu.txt")
    local b=- cs=- step=- doubling=- cstep=- cmem=-
    [ -s "$work/B.txt" ] && b=$(median <"$work/B.txt")
    [ -s "$work/C.txt" ] && cs=$(median <"$work/C.txt")
    if [ "$name" = "$lastCase" ]; then
        step=$(awk -v a="$cpu" -v b="$lastCpu" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }')
        doubling=$(perDoubling "$cpu" "$lastCpu" "$count" "$lastCount")
        [ "$cs" = - ] || cstep=$(perDoubling "$cs" "$lastC" "$count" "$lastCount")
        cmem=$(perDoubling "$ckb" "$lastCkb" "$count" "$lastCount")
    fi
    printf '%-8s %6s %8s %9s %9s %6s %9s | %8s %8s %8s %8s %8s  %s\n' "$name" "$size" "$count" "$cpu" "$((kb / 1024))" \
        "$step" "$doubling" "$b" "$cs" "$((ckb / 1024))" "$cstep" "$cmem" "$([ "$ok" = 1 ] && echo ok || echo FAILED)"
    [ "$ok" = 1 ] || { status=1; tail -3 "$d/out.txt" | sed 's/^/    /'; }
    lastCase=$name lastCount=$count lastCpu=$cpu lastC=$cs lastCkb=$ckb
}

echo "growth with the size: process CPU seconds of the whole compile (median of $runs runs), peak resident MB;" \
    "passes B and C alone: CPU seconds, pass C's peak MB and its time and memory ratios per doubling"
printf '%-8s %6s %8s %9s %9s %6s %9s | %8s %8s %8s %8s %8s\n' case size count cpu_s peak_mb step per_2x \
    B_s C_s C_mb C_t/2x C_m/2x
for n in $((xorInputs - 2)) $((xorInputs - 1)) "$xorInputs"; do
    xorDesign "$n" >"$work/design.pld"
    run xor "$n" $((1 << (n - 1))) m1
done
for n in $((factors - 2)) $((factors - 1)) "$factors"; do
    productDesign "$n" >"$work/design.pld"
    run product "$n" "$(awk -v n="$n" 'BEGIN { printf "%d", 3 ^ n }')" m1
done
for n in "$symbols" $((2 * symbols)) $((4 * symbols)); do
    unusedDesign "$n" >"$work/design.pld"
    run unused "$n" "$n" ""
done
exit $status
