#!/usr/bin/env bash
# Time and peak memory of pass A on generated designs of growing size: a
# chain of intermediates, a chain of FUNCTION calls, a TABLE and a SEQUENCE
# of 1k, 4k and 16k items. A release build goes to build-bench/ (BENCH_BUILD
# names another); each run calls VornaProc once, as the compile driver does.
#   scripts/bench-passa.sh [SIZE...]      default sizes 1000 4000 16000
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BENCH_BUILD:-$root/build-bench}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 4000 16000)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target vorna3 vorndevices >/dev/null
tools="$build/tools"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A caller of the entry with null windows (option v prints the messages).
c++ -O2 -o "$work/call" scripts/pass-call.cpp -ldl

header() {
    printf 'Name bench;\nPartno 01;\nRevision 01;\nDate 12/15/26;\nDesigner Vorn;\nCompany Vorn;\n'
    printf 'Assembly Board;\nLocation U1;\nDevice p22v10;\nPIN 1 = clk;\nPIN [2..5] = [a, b, c, d];\n'
    printf 'PIN [14..17] = [y3..0];\n'
}

# t0 = t1 & a; t1 = t2 & a; ... the last one a.
intermediates() {
    header
    echo "y0 = t0;"
    awk -v n="$1" 'BEGIN { for (i = 0; i < n - 1; i++) printf "t%d = t%d & a;\n", i, i + 1; printf "t%d = a;\n", n - 1 }'
}

# The same chain through a FUNCTION: t0 = f(t1, a); ...
functions() {
    header
    echo "FUNCTION f(p, q) { f = p & q; }"
    echo "y0 = t0;"
    awk -v n="$1" 'BEGIN { for (i = 0; i < n - 1; i++) printf "t%d = f(t%d, a);\n", i, i + 1; printf "t%d = a;\n", n - 1 }'
}

# A TABLE of n rows over 16 inputs.
tables() {
    header
    echo "NODE [i15..0];"
    echo "TABLE [i15..0] => [y3..0] {"
    awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "  %x => %x;\n", i, i % 16 }'
    echo "}"
}

# A SEQUENCE of n states counting round, on 14 state bits.
sequences() {
    header
    echo "NODE [s13..0];"
    echo "SEQUENCE [s13..0] {"
    awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "  present %x next %x;\n", i, (i + 1) % n }'
    echo "}"
}

printf '%-14s %7s %9s %10s %12s  %s\n' kind items seconds "peak MiB" "VB bytes" "result"
for kind in ${BENCH_KINDS:-intermediates functions tables sequences}; do
    for n in "${sizes[@]}"; do
        dir="$work/$kind-$n"
        mkdir -p "$dir"
        "$kind" "$n" >"$dir/design.pld"
        cp "$dir/design.pld" "$dir/VA023456"
        (
            cd "$dir"
            set +e
            /usr/bin/time -f '%e %M' -o time.txt "$work/call" "$tools/vorna3.so" VornaProc VORNA "$tools/" \
                "$tools/vorn.dl" 123456 '&' "$dir/design.pld" v serial 0 >messages.txt 2>&1
            echo $? >rc.txt
        )
        read -r secs kib < <(tail -n 1 "$dir/time.txt")
        vb=0
        [ -f "$dir/VB023456" ] && vb=$(stat -c %s "$dir/VB023456")
        rc=$(cat "$dir/rc.txt")
        what="ok"
        if [ "$rc" != 0 ]; then
            what="result $rc: $(grep -m1 -E '^\[[0-9]{4}va\]' "$dir/messages.txt" || true)"
        fi
        printf '%-14s %7s %9s %10.1f %12s  %s\n' "$kind" "$n" "$secs" "$(echo "$kib / 1024" | bc -l)" "$vb" "$what"
        rm -rf "$dir"
    done
done
