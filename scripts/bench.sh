#!/usr/bin/env bash
# The minimizer beside the Berkeley espresso yardstick on the benchmark
# covers: per file our cubes, literals and CPU time for both controls
# ("part", what pass M runs, and "loop", cost measured after every step)
# next to espresso's, with ratios of the process CPU times (both measured
# the same way, to the millisecond). Every output (plabench's covers under
# both controls; pass M's VC of the e2e designs at levels 2 to 4 in both
# paths, through scripts/digests/vc.sh) is digested and compared with
# scripts/bench-digests.txt, the one stored set, which the release build's
# ctest compares too (scripts/digests/covers.sh, vc.sh --check). Then the
# simulator beside Icarus Verilog on the same vectors (scripts/bench-sim/),
# the whole compile of each example design (median of 10 runs) beside pass A
# alone, and the compile's growth with the size of a design
# (scripts/bench-scale.sh). Each file is run BENCH_RUNS times (5), the three
# programs in turn, and the medians are reported, so that a file's ratio is
# not the noise of one run. Exits 1 when a digest differs or the simulator
# disagrees.
#   scripts/bench.sh [DIR...]    default ../shared/bench/pla/examples and tlex
#   scripts/bench.sh --digests   the outputs and their digests only (4 at a time)
# The covers and espresso's sources come from the shared directory beside
# the repository (BENCH_SHARED names another). BENCH_BUILD names the release
# build (build-release/), BENCH_TIMEOUT the seconds per file and run (120),
# BENCH_VECTORS the simulator's vectors (100000), BENCH_RUNS the runs of
# each cover (5; when set, also of each simulation and generated design);
# BENCH_STORE=1 writes the digests found into scripts/bench-digests.txt
# instead of comparing them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BENCH_BUILD:-$root/build-release}
limit=${BENCH_TIMEOUT:-120}
runs=${BENCH_RUNS:-5}
store=${BENCH_STORE:-0}
digestsOnly=0
if [ "${1:-}" = --digests ]; then digestsOnly=1; shift; fi
# The shared data beside the repository (BENCH_SHARED names another place).
shared=${BENCH_SHARED:-}
for s in "$root/../shared" "$root/../../shared"; do [ -n "$shared" ] || { [ -d "$s/bench" ] && shared=$(cd "$s" && pwd); }; done
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=("$shared/bench/pla/examples" "$shared/bench/pla/tlex")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
# What the runs below need, and what scripts/digests/vc.sh says it needs.
cmake --build "$build" -j3 --target plabench vorna3 vornb3 vornm3 vornc3 vornexe drv_vornk drv_kestk kesta3 \
    vorndevices $(bash scripts/digests/vc.sh --targets) >/dev/null
plabench="$build/tools/plabench"
tools="$build/tools"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/cputime" scripts/cputime.cpp
digests="$work/digests.txt"
: >"$digests"

# digest KEY FILE: one line of the digest list ("none" for a missing file).
digest() {
    local sum=none
    [ -f "$2" ] && sum=$(sha256sum "$2" | cut -d' ' -f1)
    echo "$1 $sum" >>"$digests"
}

# Pass M's VC of every e2e design at levels 2, 3 and 4, record and joint path.
vcDigests() { bash "$root/scripts/digests/vc.sh" "$build" >>"$digests"; }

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
    # The outputs of this run against the stored ones; a run over other
    # folders has outputs that were never stored, counted apart.
    local changed unstored
    changed=$(join -o 0,1.2,2.2 <(sed 's/ \([^ ]*\)$/\t\1/' "$stored" | sort -t$'\t' -k1,1) \
        <(sed 's/ \([^ ]*\)$/\t\1/' "$digests" | sort -t$'\t' -k1,1) -t$'\t' | awk -F'\t' '$2 != $3 { print "  " $1 }')
    unstored=$(join -v2 <(sed 's/ \([^ ]*\)$/\t\1/' "$stored" | sort -t$'\t' -k1,1) \
        <(sed 's/ \([^ ]*\)$/\t\1/' "$digests" | sort -t$'\t' -k1,1) -t$'\t' | grep -c . || true)
    local note=""
    [ "$unstored" = 0 ] || note=" ($unstored outputs of this run have no stored digest)"
    if [ -z "$changed" ]; then
        echo "digests: all $(($(wc -l <"$digests") - unstored)) outputs compared as stored$note"
    else
        echo "digests: $(grep -c . <<<"$changed") outputs differ from the stored ones$note:"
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

# The median of the numbers in a file, one a line ("-" for none).
medianOf() {
    sort -n "$1" | awk '{ v[NR] = $1 } END { if (!NR) printf "-"; else printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "CPU: process CPU seconds (user + system) of plabench and espresso, the median of $runs runs of each, interleaved;" \
    "min_s: plabench's minimization alone"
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
        # Per program: its result of the first run, and the CPU of every run
        # (part, loop and espresso in turn, so that a change in the machine's
        # load falls on all three alike). A program that timed out or was
        # skipped is not run again on this file.
        declare -A got=() out=()
        skip=0
        rm -f "$work"/cpu-*.txt "$work"/min-*.txt
        for ((r = 0; r < runs && !skip; r++)); do
            for kind in part loop; do
                [ -z "${out[$kind]:-}" ] || [ "${out[$kind]}" = ok ] || continue
                mkdir -p "$work/out/$kind/$set"
                "$work/cputime" "$limit" "$work/cpu.txt" "$plabench" --loop "$kind" --out "$work/out/$kind/$set" "$f" \
                    >"$work/out.txt" 2>&1 && rc=0 || rc=$?
                line=$(sed -n 2p "$work/out.txt")
                case "$line" in
                    *$'\tskipped\t'*) skipped+=("$name: ${line#*skipped	}"); skip=1; break ;;
                esac
                if [ "$r" = 0 ]; then digest "$set/$name $kind" "$work/out/$kind/$set/$name"; fi
                if [ "$rc" = 124 ] || [ -z "$line" ]; then
                    timeouts+=("$name ($kind)"); out[$kind]=timeout; got[$kind]="- -"; continue
                fi
                IFS=$'\t' read -r _ ins outs cin cout lits secs _ _ check <<<"$line"
                cat "$work/cpu.txt" >>"$work/cpu-$kind.txt"
                echo "$secs" >>"$work/min-$kind.txt"
                if [ "$r" = 0 ]; then
                    [ "$check" = ok ] || { cout="FAIL"; failed+=("$name ($kind)"); }
                    got[$kind]="$cout $lits"
                    out[$kind]=ok
                fi
            done
            [ "$skip" = 0 ] || break
            if [ -n "$espresso" ] && [ "${out[esp]:-ok}" = ok ]; then
                if "$work/cputime" "$limit" "$work/cpu.txt" "$espresso" -s "$f" >"$work/esp.txt" 2>"$work/esp.err"; then
                    cat "$work/cpu.txt" >>"$work/cpu-esp.txt"
                    if [ "$r" = 0 ]; then
                        last=$(grep 'Time was' "$work/esp.txt" | tail -1)
                        ec=$(sed -n 's/.*cost is c=\([0-9]*\).*/\1/p' <<<"$last")
                        el=$(sed -n 's/.*tot=\([0-9]*\).*/\1/p' <<<"$last")
                        got[esp]="$ec ${el:--}"
                        out[esp]=ok
                    fi
                else
                    timeouts+=("$name (espresso)"); out[esp]=timeout
                fi
            fi
        done
        [ "$skip" = 0 ] || { unset got out; continue; }
        for kind in part loop esp; do [ -f "$work/cpu-$kind.txt" ] || : >"$work/cpu-$kind.txt"; done
        for kind in part loop; do [ -f "$work/min-$kind.txt" ] || : >"$work/min-$kind.txt"; done
        read -r pc pl <<<"${got[part]:-- -}"
        read -r lc ll <<<"${got[loop]:-- -}"
        read -r ec el <<<"${got[esp]:-- -}"
        ps=$(medianOf "$work/cpu-part.txt") pm=$(medianOf "$work/min-part.txt")
        ls=$(medianOf "$work/cpu-loop.txt") lm=$(medianOf "$work/min-loop.txt")
        es=$(medianOf "$work/cpu-esp.txt")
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
        unset got out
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

# The simulator beside Icarus Verilog on the same vectors
# (scripts/bench-sim/run.sh): process CPU and peak memory.
echo
simStatus=0
BENCH_BUILD="$build" BENCH_TIMEOUT="$limit" bash scripts/bench-sim/run.sh "${BENCH_VECTORS:-100000}" || simStatus=1

# The whole compile of each example design through the launcher, headless,
# against pass A alone: process CPU, the medians of 10 runs.
tools="$build/tools"
c++ -O2 -o "$work/call" scripts/pass-call.cpp -ldl
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo
echo "compile: process CPU milliseconds of the whole compile (launcher, driver, four passes; option j) and of pass A alone, medians of 10 runs"
printf '%-16s %12s %12s\n' design compile_ms passA_ms
for design in "$root"/examples/*.pld; do
    d="$work/compile"
    rm -rf "$d"; mkdir -p "$d"; cp "$design" "$d/"
    src="$d/$(basename "$design")"
    for i in $(seq 10); do
        if ! "$work/cputime" "$limit" "$d/one.txt" "$tools/vornexe" RUNCOMPILE "$tools/" "$src" j "" "$tools/vorn.dl" \
            </dev/null >"$d/compile.log" 2>&1; then
            echo "$(basename "$design"): the compile failed:" >&2; tail -3 "$d/compile.log" >&2; exit 1
        fi
        awk '{ print $1 * 1000 }' "$d/one.txt" >>"$d/whole.txt"
        cp "$src" "$d/VA023456"
        (cd "$d" && "$work/cputime" "$limit" "$d/one.txt" "$work/call" "$tools/vorna3.so" VornaProc VORNA "$tools/" \
            "$tools/vorn.dl" 123456 '&' "$src" v serial 0 >/dev/null 2>&1 || true)
        awk '{ print $1 * 1000 }' "$d/one.txt" >>"$d/passa.txt"
        rm -f "$d"/VB023456
    done
    printf '%-16s %12s %12s\n' "$(basename "$design")" "$(median <"$d/whole.txt")" "$(median <"$d/passa.txt")"
done
echo; BENCH_BUILD="$build" BENCH_TIMEOUT="$limit" bash scripts/bench-scale.sh
echo "machine: $(uname -m), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
[ "$digestStatus" = 0 ] && [ "$simStatus" = 0 ]
