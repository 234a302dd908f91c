#!/usr/bin/env bash
# The minimizer beside the Berkeley espresso yardstick on the benchmark
# covers: per file our cubes, literals and CPU time for both controls
# ("part", what pass M runs, and "loop", cost measured after every step)
# next to espresso's, with ratios of the process CPU times (both measured
# the same way, to the millisecond). Every output (plabench's covers under
# both controls, pass M's VC of the e2e designs at levels 2 to 4 in both
# paths) is digested and compared with scripts/bench-digests.txt. Then the
# simulator beside Icarus Verilog on the same vectors, and the whole compile
# of each example design (median of 10 runs) beside pass A alone.
#   scripts/bench.sh [DIR...]    default ../shared/bench/pla/examples and tlex
#   scripts/bench.sh --digests   the outputs and their digests only (4 at a time)
# The covers and espresso's sources come from the shared directory beside
# the repository (BENCH_SHARED names another). BENCH_BUILD names the release
# build (build-release/), BENCH_TIMEOUT the seconds per file and run (120),
# BENCH_VECTORS the simulator's vectors (100000); BENCH_STORE=1 writes the
# digests found into scripts/bench-digests.txt instead of comparing them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BENCH_BUILD:-$root/build-release}
limit=${BENCH_TIMEOUT:-120}
store=${BENCH_STORE:-0}
digestsOnly=0
if [ "${1:-}" = --digests ]; then digestsOnly=1; shift; fi
# The shared data beside the repository (BENCH_SHARED names another place).
shared=${BENCH_SHARED:-}
for s in "$root/../shared" "$root/../../shared"; do [ -n "$shared" ] || { [ -d "$s/bench" ] && shared=$(cd "$s" && pwd); }; done
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=("$shared/bench/pla/examples" "$shared/bench/pla/tlex")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target plabench vorna3 vornb3 vornm3 vornc3 vornexe drv_vornk drv_kestk kesta3 \
    vorndevices vorntestdevices >/dev/null
plabench="$build/tools/plabench"
tools="$build/tools"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/cputime" scripts/cputime.cpp
# The passes write the time of the run into their files: under a fixed clock
# the VC digests depend on the passes alone.
cc -shared -fPIC -O2 -o "$work/fixedtime.so" scripts/digests/fixedtime.c
c++ -O2 -o "$work/passes" scripts/passes-call.cpp -ldl
digests="$work/digests.txt"
: >"$digests"

# digest KEY FILE: one line of the digest list ("none" for a missing file).
digest() {
    local sum=none
    [ -f "$2" ] && sum=$(sha256sum "$2" | cut -d' ' -f1)
    echo "$1 $sum" >>"$digests"
}

# Pass M's VC of every e2e design at levels 2, 3 and 4, record and joint path.
vcDigests() {
    local design name level path d
    for design in "$root"/tests/e2e/designs/*.pld "$root"/tests/e2e/designs/virtual/*.pld; do
        name=${design#"$root"/tests/e2e/designs/}
        for level in 2 3 4; do
            for path in r ks; do
                d="$work/vc"
                rm -rf "$d"; mkdir -p "$d"; cp "$design" "$d/design.pld"; cp "$design" "$d/VA023456"
                (cd "$d" && LD_PRELOAD="$work/fixedtime.so" "$work/passes" "$tools" "$build/devices/vorn-test.dl" "$d/design.pld" "$level" "$path" >/dev/null 2>&1) || true
                digest "e2e/$name m$level $path" "$d/VC023456"
            done
        done
    done
}

# Compares the digests of this run with the stored ones (or stores them).
checkDigests() {
    local stored="$root/scripts/bench-digests.txt"
    sort -o "$digests" "$digests"
    if [ "$store" = 1 ]; then
        cp "$digests" "$stored"
        echo "digests: $(wc -l <"$digests") stored in scripts/bench-digests.txt"
        return 0
    fi
    if [ ! -f "$stored" ]; then echo "digests: none stored (BENCH_STORE=1 stores them)"; return 0; fi
    local changed
    changed=$(join -a1 -a2 -e missing -o 0,1.2,2.2 <(sed 's/ \([^ ]*\)$/\t\1/' "$stored" | sort -t$'\t' -k1,1) \
        <(sed 's/ \([^ ]*\)$/\t\1/' "$digests" | sort -t$'\t' -k1,1) -t$'\t' | awk -F'\t' '$2 != $3 { print "  " $1 }')
    if [ -z "$changed" ]; then
        echo "digests: all $(wc -l <"$digests") outputs as stored"
    else
        echo "digests: $(grep -c . <<<"$changed") outputs differ from the stored ones:"
        echo "$changed"
        return 1
    fi
}

if [ "$digestsOnly" = 1 ]; then
    for dir in "${dirs[@]}"; do
        set=$(basename "$dir")
        for kind in part loop; do
            mkdir -p "$work/out/$kind/$set"
            find "$dir" -maxdepth 1 -type f -print0 | xargs -0 -P4 -I{} timeout "$limit" "$plabench" --loop "$kind" \
                --out "$work/out/$kind/$set" {} >/dev/null 2>&1 || true
            for f in "$dir"/*; do [ -f "$f" ] && digest "$set/$(basename "$f") $kind" "$work/out/$kind/$set/$(basename "$f")"; done
        done
    done
    vcDigests
    checkDigests
    exit $?
fi

espresso=""
if espresso=$(bash "$shared/peers/build-espresso.sh" "$work/espresso" 2>/dev/null | tail -1) && [ -x "$espresso" ]; then
    echo "espresso: built from ../shared/peers/espresso"
else
    espresso=""
    echo "espresso: could not be built; its columns stay empty"
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "" && a != "-") printf "%.2f", a / b; else printf "-" }'; }
# header FILE: inputs, outputs and rows of a cover, from the file itself.
header() {
    awk '$1 == ".i" { i = $2 } $1 == ".o" { o = $2 } /^[01-]/ { n++ } END { print (i ? i : "-"), (o ? o : "-"), n + 0 }' "$1"
}

echo "CPU: process CPU seconds (user + system) of plabench and espresso; min_s: plabench's minimization alone"
printf '%-10s %4s %4s %6s | %6s %7s %7s %7s | %6s %7s %7s %7s | %6s %7s %7s | %5s %5s %5s %5s\n' \
    file in out cubes part_c part_l part_s min_s loop_c loop_l loop_s min_s esp_c esp_l esp_s \
    c/esp l/esp part loop
timeouts=() skipped=() failed=()
sumPart=0 sumLoop=0 sumEsp=0 worstPart=0 worstLoop=0 worstPartName=- worstLoopName=-
for dir in "${dirs[@]}"; do
    set=$(basename "$dir")
    for f in "$dir"/*; do
        [ -f "$f" ] || continue
        name=$(basename "$f")
        read -r ins outs cin <<<"$(header "$f")"
        declare -A got=()
        skip=0
        for kind in part loop; do
            mkdir -p "$work/out/$kind/$set"
            "$work/cputime" "$limit" "$work/cpu.txt" "$plabench" --loop "$kind" --out "$work/out/$kind/$set" "$f" \
                >"$work/out.txt" 2>&1 && rc=0 || rc=$?
            line=$(sed -n 2p "$work/out.txt")
            case "$line" in
                *$'\tskipped\t'*) skipped+=("$name: ${line#*skipped	}"); skip=1; break ;;
            esac
            digest "$set/$name $kind" "$work/out/$kind/$set/$name"
            if [ "$rc" = 124 ] || [ -z "$line" ]; then
                timeouts+=("$name ($kind)"); got[$kind]="- - - -"; continue
            fi
            IFS=$'\t' read -r _ ins outs cin cout lits secs _ _ check <<<"$line"
            [ "$check" = ok ] || { cout="FAIL"; failed+=("$name ($kind)"); }
            got[$kind]="$cout $lits $(cat "$work/cpu.txt") $secs"
        done
        [ "$skip" = 0 ] || { unset got; continue; }
        esp="- - -"
        if [ -n "$espresso" ]; then
            if "$work/cputime" "$limit" "$work/cpu.txt" "$espresso" -s "$f" >"$work/esp.txt" 2>"$work/esp.err"; then
                last=$(grep 'Time was' "$work/esp.txt" | tail -1)
                ec=$(sed -n 's/.*cost is c=\([0-9]*\).*/\1/p' <<<"$last")
                el=$(sed -n 's/.*tot=\([0-9]*\).*/\1/p' <<<"$last")
                esp="$ec ${el:--} $(cat "$work/cpu.txt")"
            else
                timeouts+=("$name (espresso)")
            fi
        fi
        read -r pc pl ps pm <<<"${got[part]}"
        read -r lc ll ls lm <<<"${got[loop]}"
        read -r ec el es <<<"$esp"
        rp=$(ratio "$ps" "$es") rl=$(ratio "$ls" "$es")
        printf '%-10s %4s %4s %6s | %6s %7s %7s %7s | %6s %7s %7s %7s | %6s %7s %7s | %5s %5s %5s %5s\n' \
            "$name" "$ins" "$outs" "$cin" "$pc" "$pl" "$ps" "$pm" "$lc" "$ll" "$ls" "$lm" "$ec" "$el" "$es" \
            "$(ratio "$lc" "$ec")" "$(ratio "$ll" "$el")" "$rp" "$rl"
        # The totals over the files all three finished.
        if [ "$ps" != - ] && [ "$ls" != - ] && [ "$es" != - ]; then
            sumPart=$(awk -v a="$sumPart" -v b="$ps" 'BEGIN { print a + b }')
            sumLoop=$(awk -v a="$sumLoop" -v b="$ls" 'BEGIN { print a + b }')
            sumEsp=$(awk -v a="$sumEsp" -v b="$es" 'BEGIN { print a + b }')
            if awk -v r="$rp" -v w="$worstPart" 'BEGIN { exit !(r > w) }'; then worstPart=$rp worstPartName=$name; fi
            if awk -v r="$rl" -v w="$worstLoop" 'BEGIN { exit !(r > w) }'; then worstLoop=$rl worstLoopName=$name; fi
        fi
        unset got
    done
done
[ ${#timeouts[@]} -eq 0 ] || { echo "timeouts (${limit} s):"; printf '  %s\n' "${timeouts[@]}"; }
[ ${#skipped[@]} -eq 0 ] || { echo "skipped:"; printf '  %s\n' "${skipped[@]}"; }
[ ${#failed[@]} -eq 0 ] || { echo "verification failed:"; printf '  %s\n' "${failed[@]}"; }
echo "process CPU over the files all three finished: part $sumPart s, loop $sumLoop s, espresso $sumEsp s;" \
    "part/espresso $(ratio "$sumPart" "$sumEsp"), loop/espresso $(ratio "$sumLoop" "$sumEsp");" \
    "highest per file: part $worstPart ($worstPartName), loop $worstLoop ($worstLoopName)"
vcDigests
digestStatus=0
checkDigests || digestStatus=1

# The simulator beside Icarus Verilog on the same vectors: the counter
# example and a 22V10 design of ten outputs (scripts/bench-sim/wide10.pld),
# each against its hand-written Verilog model. The vectors' inputs come from
# a fixed seed; the Verilog run writes the outputs, which become the
# expected values of the simulator's input, so a simulator run that passes
# agrees with Icarus on every vector. Process CPU of each run.
vectors=${BENCH_VECTORS:-100000}
echo
if command -v iverilog >/dev/null && command -v vvp >/dev/null; then
    sim="$work/sim"
    mkdir -p "$sim"
    cp examples/counter.pld scripts/bench-sim/wide10.pld "$sim/"
    awk -v n="$vectors" 'BEGIN { srand(51); for (i = 0; i < n; i++) { s = ""; for (k = 0; k < 11; k++) s = s (rand() < 0.5 ? "1" : "0"); print s } }' >"$sim/wide10.in"
    awk -v n="$vectors" 'BEGIN { srand(52); for (i = 0; i < n; i++) print (rand() < 0.8 ? 1 : 0) (rand() < 0.02 ? 1 : 0) "1" }' >"$sim/counter.in"
    rev "$sim/wide10.in" >"$sim/wide10.vin"   # Verilog reads a10 first
    cp "$sim/counter.in" "$sim/counter.vin"
    printf '%-10s %8s | %9s %9s | %9s %9s | %6s\n' design vectors sim_s sim_us/v icarus_s ic_us/v sim/ic
    for design in counter wide10; do
        wide=() ; [ "$design" = wide10 ] && wide=(-DWIDE)
        (cd "$sim" && iverilog "${wide[@]}" -DN="$vectors" -D"IN=\"$design.vin\"" -D"OUT=\"$design.vout\"" \
            -o "$design.vvp" "$root/scripts/bench-sim/bench_tb.v" "$root/scripts/bench-sim/$design.v")
        (cd "$sim" && "$work/cputime" "$limit" "$sim/ic.txt" vvp -n "$design.vvp" >/dev/null)
        # The simulation input: the design's header, the order, the vectors.
        grep -v '^Device' "$sim/$design.pld" | sed -n 1,8p >"$sim/$design.si"
        if [ "$design" = counter ]; then
            printf 'order: clk, en, clr, oe, %%2, count, %%2, carry;\n\nvectors:\n' >>"$sim/$design.si"
            paste -d' ' "$sim/counter.in" "$sim/counter.vout" | awk '{ printf "C %s %s %s  \"%s\"  %s\n", substr($1, 1, 1),
                substr($1, 2, 1), substr($1, 3, 1), toupper($2), ($3 == "1" ? "H" : "L") }' >>"$sim/$design.si"
        else
            printf 'order: a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, %%2, y0, y1, y2, y3, y4, y5, y6, y7, y8, y9;\n\nvectors:\n' >>"$sim/$design.si"
            rev "$sim/wide10.vout" | tr 01 LH | paste -d' ' "$sim/wide10.in" - |
                awk '{ s = ""; for (k = 1; k <= 11; k++) s = s substr($1, k, 1) " "; print s " " $2 }' >>"$sim/$design.si"
        fi
        if ! "$tools/vornexe" RUNCOMPILE "$tools/" "$sim/$design.pld" a "" "$tools/vorn.dl" </dev/null >"$sim/compile.log" 2>&1; then
            echo "$design: the compile failed:" >&2; tail -3 "$sim/compile.log" >&2; exit 1
        fi
        "$work/cputime" "$limit" "$sim/sim.txt" "$tools/vornexe" RUNSIMULATE "$tools/" "$sim/$design.pld" l "" \
            "$tools/vorn.dl" </dev/null >"$sim/sim.log" 2>&1 || true
        status=$(tail -1 "$sim/sim.log")
        ss=$(cat "$sim/sim.txt") is=$(cat "$sim/ic.txt")
        printf '%-10s %8s | %9s %9s | %9s %9s | %6s  %s\n' "$design" "$vectors" "$ss" \
            "$(awk -v s="$ss" -v n="$vectors" 'BEGIN { printf "%.2f", s * 1e6 / n }')" "$is" \
            "$(awk -v s="$is" -v n="$vectors" 'BEGIN { printf "%.2f", s * 1e6 / n }')" "$(ratio "$ss" "$is")" "$status"
    done
else
    echo "iverilog: not installed; no simulator comparison"
fi

# The whole compile of each example design through the launcher, headless,
# against pass A alone; medians of 10 runs.
tools="$build/tools"
c++ -O2 -o "$work/call" scripts/passa-call.cpp -ldl
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.4f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo
printf '%-16s %12s %12s\n' design compile_s passA_s
for design in "$root"/examples/*.pld; do
    d="$work/compile"
    rm -rf "$d"; mkdir -p "$d"; cp "$design" "$d/"
    src="$d/$(basename "$design")"
    for i in $(seq 10); do
        if ! /usr/bin/time -f '%e' -a -o "$d/whole.txt" "$tools/vornexe" RUNCOMPILE "$tools/" "$src" j "" "$tools/vorn.dl" </dev/null >"$d/compile.log" 2>&1; then
            echo "$(basename "$design"): the compile failed:" >&2; tail -3 "$d/compile.log" >&2; exit 1
        fi
        cp "$src" "$d/VA023456"
        (cd "$d" && /usr/bin/time -f '%e' -a -o "$d/passa.txt" "$work/call" "$tools/vorna3.so" "$tools/" "$tools/vorn.dl" \
            123456 '&' "$src" v serial 0 >/dev/null 2>&1 || true)
        rm -f "$d"/VB023456
    done
    printf '%-16s %12s %12s\n' "$(basename "$design")" "$(median <"$d/whole.txt")" "$(median <"$d/passa.txt")"
done
echo "machine: $(uname -m), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
exit "$digestStatus"
