#!/usr/bin/env bash
# The minimizer beside the Berkeley espresso yardstick on the benchmark
# covers: per file our cubes, literals and CPU time for both controls
# ("part", what pass M runs, and "loop", cost measured after every step)
# next to espresso's, with ratios. Then the whole compile of each example
# design (median of 10 runs) beside pass A alone.
#   scripts/bench.sh [DIR...]   default ../shared/bench/pla/examples and tlex
# The covers and espresso's sources come from the shared directory beside
# the repository (BENCH_SHARED names another). BENCH_BUILD names the release
# build (build/), BENCH_TIMEOUT the seconds per file and run (120).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BENCH_BUILD:-$root/build}
limit=${BENCH_TIMEOUT:-120}
# The shared data beside the repository (BENCH_SHARED names another place).
shared=${BENCH_SHARED:-}
for s in "$root/../shared" "$root/../../shared"; do [ -n "$shared" ] || { [ -d "$s/bench" ] && shared=$(cd "$s" && pwd); }; done
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=("$shared/bench/pla/examples" "$shared/bench/pla/tlex")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target plabench vorna3 vornb3 vornm3 vornc3 vornexe drv_vornk vorndevices >/dev/null
plabench="$build/tools/plabench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

espresso=""
if espresso=$(bash "$shared/peers/build-espresso.sh" "$work/espresso" 2>/dev/null | tail -1) && [ -x "$espresso" ]; then
    echo "espresso: built from ../shared/peers/espresso"
else
    espresso=""
    echo "espresso: could not be built; its columns stay empty"
fi

cpu() { awk '{ print $1 + $2 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "") printf "%.2f", a / b; else printf "-" }'; }

printf '%-10s %4s %4s %6s | %6s %7s %8s | %6s %7s %8s | %6s %7s %8s | %5s %5s %5s\n' \
    file in out cubes part_c part_l part_s loop_c loop_l loop_s esp_c esp_l esp_s c/esp l/esp s/esp
timeouts=() skipped=()
for dir in "${dirs[@]}"; do
    for f in "$dir"/*; do
        [ -f "$f" ] || continue
        name=$(basename "$f")
        declare -A got=()
        for kind in part loop; do
            if timeout "$limit" "$plabench" --loop "$kind" "$f" >"$work/out.txt" 2>&1; then :; fi
            line=$(sed -n 2p "$work/out.txt")
            case "$line" in
                *$'\tskipped\t'*) skipped+=("$name: ${line#*skipped	}"); continue 2 ;;
                "") timeouts+=("$name ($kind)"); got[$kind]="- - -"; continue ;;
            esac
            IFS=$'\t' read -r _ ins outs cin cout lits secs _ _ check <<<"$line"
            [ "$check" = ok ] || cout="FAIL"
            got[$kind]="$cout $lits $secs"
        done
        esp="- - -"
        if [ -n "$espresso" ]; then
            if timeout "$limit" /usr/bin/time -f '%U %S' -o "$work/time.txt" "$espresso" -s "$f" >"$work/esp.txt" 2>"$work/esp.err"; then
                last=$(grep 'Time was' "$work/esp.txt" | tail -1)
                ec=$(sed -n 's/.*cost is c=\([0-9]*\).*/\1/p' <<<"$last")
                el=$(sed -n 's/.*tot=\([0-9]*\).*/\1/p' <<<"$last")
                esp="$ec ${el:--} $(cpu "$work/time.txt")"
            else
                timeouts+=("$name (espresso)")
            fi
        fi
        read -r pc pl ps <<<"${got[part]}"
        read -r lc ll ls <<<"${got[loop]}"
        read -r ec el es <<<"$esp"
        printf '%-10s %4s %4s %6s | %6s %7s %8s | %6s %7s %8s | %6s %7s %8s | %5s %5s %5s\n' \
            "$name" "$ins" "$outs" "$cin" "$pc" "$pl" "$ps" "$lc" "$ll" "$ls" "$ec" "$el" "$es" \
            "$(ratio "$lc" "$ec")" "$(ratio "$ll" "$el")" "$(ratio "$ls" "$es")"
        unset got
    done
done
[ ${#timeouts[@]} -eq 0 ] || { echo "timeouts (${limit} s):"; printf '  %s\n' "${timeouts[@]}"; }
[ ${#skipped[@]} -eq 0 ] || { echo "skipped:"; printf '  %s\n' "${skipped[@]}"; }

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
