#!/usr/bin/env bash
# The simulator beside Icarus Verilog on the two benchmark designs (the
# counter of examples/counter.pld and tenout.pld, a p22v10 with ten outputs
# of 8 to 10 terms) over the same vectors: wall time by hyperfine (median),
# peak memory at a tenth of the vectors and at all of them. The Verilog
# models and the vectors come from gen.py, the same for both.
#   scripts/simbench/measure.sh [VECTORS]    default 100000
# BENCH_BUILD names the release build (build/), BENCH_RUNS the hyperfine runs (10).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BENCH_BUILD:-$root/build}
runs=${BENCH_RUNS:-10}
vectors=${1:-100000}
tools="$build/tools"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median seconds of result $2 of hyperfine's export $1.
median() { python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' "$1" "$2"; }
# Peak resident kilobytes of one simulation of design $1 in directory $2.
peak() {
    (cd "$2" && /usr/bin/time -f %M -o "$work/rss" "$tools/vornexe" RUNSIMULATE "$tools/" "$1.pld" l "" "$tools/vorn.dl" \
        </dev/null >/dev/null)
    cat "$work/rss"
}

printf '%-8s %8s %9s %9s %6s %11s %11s\n' design vectors ours_s vvp_s ratio kb_tenth kb_all
for design in counter tenout; do
    d="$work/$design"
    mkdir -p "$d"
    if [ "$design" = counter ]; then cp "$root/examples/counter.pld" "$d/"; else cp "$here/tenout.pld" "$d/"; fi
    python3 "$here/gen.py" "$design.v" >"$d/$design.v"
    (cd "$d" && "$tools/vornexe" RUNCOMPILE "$tools/" "$design.pld" la "" "$tools/vorn.dl" </dev/null >/dev/null)
    (cd "$d" && iverilog -o "$design.vvp" "$design.v")
    sim="cd '$d' && '$tools/vornexe' RUNSIMULATE '$tools/' $design.pld l '' '$tools/vorn.dl' </dev/null >/dev/null"
    vvp="cd '$d' && vvp -n $design.vvp +vec=$design.vec +out=$design.out >/dev/null"
    python3 "$here/gen.py" "$design" $((vectors / 10)) "$d"
    tenth=$(peak "$design" "$d")
    python3 "$here/gen.py" "$design" "$vectors" "$d"
    all=$(peak "$design" "$d")
    # Both must agree with the vectors: no message in the listing, no difference in vvp's count.
    bash -c "$sim"
    if grep -q '^\[00' "$d/$design.so"; then echo "$design: the simulator reports messages" >&2; fi
    (cd "$d" && vvp -n "$design.vvp" +vec="$design.vec" +out="$design.out" | grep -q ' 0 differences') ||
        echo "$design: the Verilog model differs from the vectors" >&2
    # One hyperfine run for both, so that they share the machine's load.
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/times.json" "$sim" "$vvp" >/dev/null 2>&1
    ours=$(median "$work/times.json" 0)
    theirs=$(median "$work/times.json" 1)
    printf '%-8s %8s %9s %9s %6s %11s %11s\n' "$design" "$vectors" "$ours" "$theirs" \
        "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')" "$tenth" "$all"
done
