#!/usr/bin/env bash
# The simulator beside Icarus Verilog on the two benchmark designs of this
# folder: the counter of examples/counter.pld and tenout.pld (a p22v10 with
# ten outputs of 8 to 10 terms, five of them registered), over the same
# vectors. gen.py writes each design's Verilog model with its test bench and
# the vectors, both as the simulation input and as the test bench's file,
# with the expected outputs computed from the design's equations; a run
# counts only when the simulator's listing has no message and the test
# bench finds no difference. Process CPU seconds (user and system, through
# scripts/cputime.cpp) of each run, the median of BENCH_RUNS runs; peak
# resident memory at a tenth of the vectors and at all of them, and the
# simulator's at 1,000 vectors and at the bound of 262,144 (one run each).
#   scripts/bench-sim/run.sh [VECTORS]    default BENCH_VECTORS or 100000
# BENCH_BUILD names the release build (build-release/), built here when
# out of date; BENCH_RUNS the runs of each program (5); BENCH_TIMEOUT the
# seconds a run may take (120). Exits 1 when a design does not compile or
# the two disagree with the vectors.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BENCH_BUILD:-$root/build-release}
runs=${BENCH_RUNS:-5}
limit=${BENCH_TIMEOUT:-120}
vectors=${1:-${BENCH_VECTORS:-100000}}
tools="$build/tools"

if ! command -v iverilog >/dev/null || ! command -v vvp >/dev/null; then
    echo "iverilog: not installed; no simulator comparison"
    exit 0
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target vornexe drv_vornk drv_kestk vorna3 vornb3 vornm3 vornc3 kesta3 vorndevices \
    >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/cputime" "$root/scripts/cputime.cpp"

# measure DIR NAME COMMAND...: one run in DIR; appends "CPU KB" to NAME.
measure() {
    local dir=$1 name=$2
    shift 2
    (cd "$dir" && "$work/cputime" -m "$limit" "$work/one.txt" "$@" </dev/null >/dev/null 2>&1) || true
    cat "$work/one.txt" >>"$work/$name"
}
# The median of the first column of a file.
median() {
    cut -d' ' -f1 "$1" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR) printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The largest of the second column of a file.
peak() { cut -d' ' -f2 "$1" | sort -n | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
perVector() { awk -v s="$1" -v n="$vectors" 'BEGIN { printf "%.2f", s * 1e6 / n }'; }

echo "simulator beside Icarus Verilog: process CPU seconds (median of $runs runs), peak resident KB"
printf '%-8s %8s | %8s %8s %9s %9s | %8s %8s %9s | %6s | %9s %9s  %s\n' design vectors sim_s sim_us/v sim_kb/10 \
    sim_kb icarus_s ic_us/v ic_kb sim/ic kb@1k kb@262144 check
status=0
for design in counter tenout; do
    d="$work/$design"
    mkdir -p "$d"
    if [ "$design" = counter ]; then cp "$root/examples/counter.pld" "$d/"; else cp "$here/tenout.pld" "$d/"; fi
    python3 "$here/gen.py" "$design.v" >"$d/$design.v"
    if ! (cd "$d" && "$tools/vornexe" RUNCOMPILE "$tools/" "$design.pld" la "" "$tools/vorn.dl" </dev/null \
        >"$d/compile.log" 2>&1); then
        echo "$design: the compile failed:" >&2; tail -3 "$d/compile.log" >&2; exit 1
    fi
    (cd "$d" && iverilog -o "$design.vvp" "$design.v")
    sim=("$tools/vornexe" RUNSIMULATE "$tools/" "$design.pld" l "" "$tools/vorn.dl")
    vvp=(vvp -n "$design.vvp" "+vec=$design.vec" "+out=$design.out")
    python3 "$here/gen.py" "$design" 1000 "$d"
    measure "$d" "$design.1k" "${sim[@]}"
    python3 "$here/gen.py" "$design" 262144 "$d"
    measure "$d" "$design.bound" "${sim[@]}"
    python3 "$here/gen.py" "$design" $((vectors / 10)) "$d"
    measure "$d" "$design.tenth" "${sim[@]}"
    python3 "$here/gen.py" "$design" "$vectors" "$d"
    for _ in $(seq "$runs"); do
        measure "$d" "$design.sim" "${sim[@]}"
        measure "$d" "$design.ic" "${vvp[@]}"
    done
    # Both must agree with the vectors: no message in the listing, no
    # difference counted by the test bench.
    agree=agree
    if grep -q '^\[00' "$d/$design.so"; then
        agree=DIFFER; echo "$design: the simulator reports messages:" >&2; grep -m3 '^\[00' "$d/$design.so" >&2
    fi
    if ! (cd "$d" && "${vvp[@]}" | grep -q " 0 differences"); then
        agree=DIFFER; echo "$design: the Verilog model differs from the vectors" >&2
    fi
    [ "$agree" = agree ] || status=1
    ss=$(median "$work/$design.sim") is=$(median "$work/$design.ic")
    printf '%-8s %8s | %8s %8s %9s %9s | %8s %8s %9s | %6s | %9s %9s  %s\n' "$design" "$vectors" "$ss" \
        "$(perVector "$ss")" "$(peak "$work/$design.tenth")" "$(peak "$work/$design.sim")" "$is" "$(perVector "$is")" \
        "$(peak "$work/$design.ic")" "$(ratio "$ss" "$is")" "$(peak "$work/$design.1k")" "$(peak "$work/$design.bound")" \
        "$agree"
done
exit "$status"
