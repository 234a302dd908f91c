#!/usr/bin/env bash
# A compile for the automatic g16v8 (its mode chosen from the design, so the
# device is loaded once more as the mode device) beside the same design on
# the p16l8, where both fit: examples/decoder.pld without its enables
# (simple mode), the example as it stands (its enables: complex mode) and a
# design with enables and an output read back (complex mode). Per design
# the process CPU milliseconds of the whole compile through the launcher
# (option j), the mean of BENCH_RUNS runs of each device in turn (the
# clock counts milliseconds: a mean sees below one), and the ratio
# g16v8 / p16l8, which is to stay within 1.5.
#   scripts/bench-gv8.sh
# BENCH_BUILD names the release build (build-release/), built here when out
# of date; BENCH_RUNS the runs of each compile (41); BENCH_TIMEOUT the
# seconds a run may take (60). Exits 1 when a compile fails or the mode is
# not the one expected.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-release}
runs=${BENCH_RUNS:-41}
limit=${BENCH_TIMEOUT:-60}
tools="$build/tools"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target vorna3 vornb3 vornm3 vornc3 vornexe drv_vornk vorndevices >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/cputime" "$root/scripts/cputime.cpp"

# The complex-mode design: outputs on the p16l8's I/O pins, active low as
# its cells are, one with an enable and one reading another back.
cat >"$work/bus.pld" <<'EOF'
Name     bus;  Partno BUS; Revision 01; Date 17/12/26;
Designer Vorn; Company Vorn; Assembly Bench; Location U1;
Device   p16l8;
PIN [1..8] = [a0..7];
PIN 9 = !rd;
PIN [14..17] = ![d0..3];
PIN 18 = !sel;
PIN 13 = !hit;
sel = a7 & !a6 & a5 & !a4;
[d0..3] = [a0..3];
[d0..3].oe = sel & rd;
hit = sel & (a0 # a1 # a2 # a3);
EOF
cp "$root/examples/decoder.pld" "$work/decoder.pld"
grep -v '\.oe = ' "$root/examples/decoder.pld" | sed 's/^Name *decoder;/Name     plain;/' >"$work/plain.pld"

mean() { awk '{ s += $1 } END { if (NR) printf "%.2f", s / NR }'; }
status=0
echo "compile: process CPU milliseconds of the whole compile (launcher, driver, four passes; option j), means of $runs runs"
printf '%-10s %8s %10s %10s %7s\n' design mode p16l8_ms g16v8_ms ratio
for row in plain:g16v8s decoder:g16v8ma bus:g16v8ma; do
    name=${row%%:*} mode=${row#*:}
    d="$work/$name"
    mkdir -p "$d/p16l8" "$d/g16v8"
    cp "$work/$name.pld" "$d/p16l8/$name.pld"
    sed 's/^\(Device *\)p16l8;/\1g16v8;/' "$work/$name.pld" >"$d/g16v8/$name.pld"
    for ((r = 0; r < runs; r++)); do
        for dev in p16l8 g16v8; do
            src="$d/$dev/$name.pld"
            if ! "$work/cputime" "$limit" "$d/one.txt" "$tools/vornexe" RUNCOMPILE "$tools/" "$src" j "" \
                "$tools/vorn.dl" </dev/null >"$d/log.txt" 2>&1; then
                echo "$name on $dev: the compile failed:" >&2; tail -3 "$d/log.txt" >&2; exit 1
            fi
            awk '{ print $1 * 1000 }' "$d/one.txt" >>"$d/$dev.txt"
        done
    done
    jed=$(ls "$d/g16v8"/*.jed)
    if ! grep -aq "^Device *$mode " "$jed"; then
        echo "$name on g16v8: not compiled in $mode: $(grep -a '^Device' "$jed")" >&2
        status=1
    fi
    p=$(mean <"$d/p16l8.txt") g=$(mean <"$d/g16v8.txt")
    ratio=$(awk -v a="$g" -v b="$p" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }')
    printf '%-10s %8s %10s %10s %7s\n' "$name" "$mode" "$p" "$g" "$ratio"
    if awk -v r="$ratio" 'BEGIN { exit !(r != "-" && r > 1.5) }'; then
        echo "$name: g16v8 takes more than 1.5 times the p16l8's time" >&2
        status=1
    fi
done
echo "machine: $(uname -m), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
exit $status
