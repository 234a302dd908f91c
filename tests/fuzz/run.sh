#!/usr/bin/env bash
# Builds the fuzz targets (pass A's source reader and parser, then pass B; the device
# library reader; the term-frame reader; pass C on VC files; the simulator's
# input reader; the JEDEC reader; the XNF converter's data files) with clang's libFuzzer and runs each for a bounded time on
# its seed corpus.
#   tests/fuzz/run.sh [OUTDIR] [SECONDS]
# OUTDIR defaults to build-fuzz; the device library is taken from
# OUTDIR/../tools/vorn.dl when that exists (the test build writes it there).
# Each target's build and run go to OUTDIR/logs/<target>.log; one line per
# target (name, passed or FAILED, seconds, inputs run) goes to
# OUTDIR/logs/results and to the output. The targets are built and run side
# by side (at most as many at once as there are processors, or
# VORN_FUZZ_JOBS); every target
# runs even when one fails, and the script ends with status 1 when any failed.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mkdir -p "${1:-$root/build-fuzz}" && cd "${1:-$root/build-fuzz}" && pwd)"
seconds="${2:-30}"
cd "$root"
logs="$out/logs"
mkdir -p "$logs"
rm -f "$logs"/*.result
targets=()
slots=${VORN_FUZZ_JOBS:-$(nproc)}

# fuzz NAME -- BUILD COMMAND... -- RUN COMMAND...: builds, then runs, the
# target in the background, both into its log; its result line goes to
# logs/NAME.result.
fuzz() {
  local name=$1
  targets+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n; done
  shift 2
  (
    log="$logs/$name.log" start=$SECONDS status=0 build=() run=()
    while [ "$1" != "--" ]; do build+=("$1"); shift; done
    shift
    run=("$@")
    {
      echo "== build: ${build[*]}"
      "${build[@]}" && { echo "== run: ${run[*]}"; "${run[@]}"; }
    } >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$status" -eq 0 ]; then
      echo "$name passed $((SECONDS - start)) s ${runs:-0} inputs" >"$logs/$name.result"
    else
      echo "$name FAILED (status $status) $((SECONDS - start)) s, see $log" >"$logs/$name.result"
    fi
  ) &
}

cc=(clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
platform=(platform/window.cpp platform/cursor.cpp platform/module.cpp platform/textfile.cpp)
lib="$out/../tools/vorn.dl"
[ -f "$lib" ] && export VORN_FUZZ_LIBRARY="$lib"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
short=$(( seconds < 20 ? seconds : 20 ))

# Passes A and B: pass A's source reader and parser, then pass B's
# expansion and mapping (the mode rule of the g16v8 and g20v8) from a shared
# object of its own, whose names stay apart from pass A's as in the tools.
build_parse_fuzz() {
  echo "{ global: VornbProc; local: *; };" >"$out/passb_fuzz.map" &&
    "${cc[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -fPIC -shared -fvisibility=hidden \
      -fvisibility-inlines-hidden -Wl,--version-script="$out/passb_fuzz.map" -Wl,-Bsymbolic -Iexpander -Ishell \
      -Iplatform expander/*.cpp expander/*/*.cpp shell/*.cpp "${platform[@]}" -ldl -o "$out/passb_fuzz.so" &&
    "${cc[@]}" -Iparser -Ishell -Iplatform -DVORN_DECLARE_DEF="\"$root/parser/declare.def\"" \
      -DVORN_PASSB="\"$out/passb_fuzz.so\"" parser/*.cpp parser/*/*.cpp shell/*.cpp "${platform[@]}" \
      tests/fuzz/parse_fuzz.cpp -ldl -o "$out/parse_fuzz"
}
mkdir -p "$out/corpus"
fuzz parse_fuzz -- build_parse_fuzz \
  -- "$out/parse_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 "$out/corpus" "$root/tests/fuzz/corpus"

# The device library reader, seeded with the bundled library.
libwork="$out/library-corpus"
mkdir -p "$libwork"
[ -f "$lib" ] && cp "$lib" "$libwork/vorn.dl"
fuzz library_fuzz -- "${cc[@]}" -Ishell -Iplatform shell/*.cpp "${platform[@]}" tests/fuzz/library_fuzz.cpp -ldl \
  -o "$out/library_fuzz" \
  -- "$out/library_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$libwork"

# The term-frame reader, seeded with the hand-built files of its tests.
tfwork="$out/termframe-corpus"
mkdir -p "$tfwork"
fuzz termframe_fuzz -- "${cc[@]}" -Ishell -Itests/shell shell/termframe.cpp shell/passfile.cpp shell/textformat.cpp \
  tests/fuzz/termframe_fuzz.cpp -o "$out/termframe_fuzz" \
  -- env VORN_TF_SEEDS="$tfwork" "$out/termframe_fuzz" -max_total_time="$short" -timeout=20 \
  -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 "$tfwork"

# Pass C on term-frame files VC<id>, seeded with small files for p22v10.
mkdir -p "$out/vc-corpus"
fuzz vc_fuzz -- "${cc[@]}" -Ishell -Iplatform -Ifusemap fusemap/*.cpp fusemap/*/*.cpp shell/*.cpp "${platform[@]}" \
  tests/fuzz/vc_fuzz.cpp -ldl -o "$out/vc_fuzz" \
  -- "$out/vc_fuzz" -max_total_time="$short" -timeout=20 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$out/vc-corpus" "$root/tests/fuzz/vc-corpus"

# Pass B's tree passes from token streams to frames.
mkdir -p "$out/expr-corpus"
fuzz expr_fuzz -- "${cc[@]}" -Iexpander -Ishell -Iplatform expander/reader/exprpool.cpp expander/reader/nodecodes.cpp \
  expander/reader/exprtree.cpp expander/expressions/pushdown.cpp expander/expressions/sop.cpp expander/expressions/terms.cpp expander/expressions/termindex.cpp expander/frames/frames.cpp \
  expander/reader/messages.cpp shell/*.cpp "${platform[@]}" tests/expander/passb_stub.cpp tests/fuzz/expr_fuzz.cpp -ldl \
  -o "$out/expr_fuzz" \
  -- "$out/expr_fuzz" -max_total_time="$short" -timeout=20 -rss_limit_mb=2048 \
  -max_len=96 -print_final_stats=1 "$out/expr-corpus"

# The simulator's input reader, seeded with simulation inputs and the
# absolute files the target writes; its loop and vector limits lowered.
siwork="$out/si-corpus"
mkdir -p "$siwork"
fuzz si_fuzz -- "${cc[@]}" -DVORN_FUZZ_BOUNDS -Isimulator -Ishell -Iplatform -Itests/simulator simulator/*.cpp simulator/*/*.cpp \
  shell/*.cpp "${platform[@]}" tests/simulator/abswriter.cpp tests/fuzz/si_fuzz.cpp -ldl -o "$out/si_fuzz" \
  -- env VORN_SI_SEEDS="$siwork" "$out/si_fuzz" -max_total_time="$short" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -dict="$root/tests/fuzz/si.dict" -print_final_stats=1 "$siwork" "$root/tests/fuzz/si-corpus"

# The JEDEC reader (the shell's and the simulator's, through a simulation
# with option j), seeded with the files of a g16v8 and a p22v10 design,
# compiled here by the test build's tools, whole and damaged.
jedwork="$out/jedec-corpus" jeddesigns="$out/jedec-designs"
mkdir -p "$jedwork" "$jeddesigns"
if [ -x "$out/../tools/vornexe" ] && [ -f "$lib" ]; then
  for design in tests/fuzz/jedec-designs/*.pld; do
    cp "$design" "$jeddesigns/"
    "$out/../tools/vornexe" RUNCOMPILE "$out/../tools/" "$jeddesigns/$(basename "$design")" ja "" "$lib" \
      </dev/null >"$jeddesigns/$(basename "$design" .pld).out" 2>&1
  done
fi
fuzz jedec_fuzz -- "${cc[@]}" -DVORN_FUZZ_BOUNDS -Isimulator -Ishell -Iplatform simulator/*.cpp simulator/*/*.cpp \
  shell/*.cpp "${platform[@]}" tests/fuzz/jedec_fuzz.cpp -ldl -o "$out/jedec_fuzz" \
  -- env VORN_JED_DESIGNS="$jeddesigns" VORN_JED_SEEDS="$jedwork" "$out/jedec_fuzz" -max_total_time="$short" \
  -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 "$jedwork"

# The Berkeley PLA seam of the minimizer (its core modules, without the pass
# driver), seeded with small PLA texts.
plamodules=(cubes/memnodes cubes/cubes cubes/pla loop/plafile cubes/cofactor cubes/complement)
mkdir -p "$out/pla-corpus"
fuzz pla_fuzz -- "${cc[@]}" -Iminimizer -Ishell -Iplatform $(printf "minimizer/%s.cpp " "${plamodules[@]}") \
  shell/*.cpp "${platform[@]}" tests/fuzz/pla_fuzz.cpp -ldl -o "$out/pla_fuzz" \
  -- "$out/pla_fuzz" -max_total_time="$short" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 "$out/pla-corpus" "$root/tests/fuzz/pla-corpus"

# The XNF converter's readers of the tool directory's data files and the
# declarations file, seeded with the files of its tests.
mkdir -p "$out/xnf-corpus"
fuzz xnf_fuzz -- "${cc[@]}" -Ishell -Iplatform -Ifusemap fusemap/*.cpp fusemap/*/*.cpp shell/*.cpp "${platform[@]}" \
  tests/fuzz/xnf_fuzz.cpp -ldl -o "$out/xnf_fuzz" \
  -- "$out/xnf_fuzz" -max_total_time="$short" -timeout=20 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$out/xnf-corpus" "$root/tests/fuzz/xnf-corpus"

wait
failures=0
: >"$logs/results"
for name in "${targets[@]}"; do
  result=$(cat "$logs/$name.result" 2>/dev/null || echo "$name FAILED (no result), see $logs/$name.log")
  echo "$result" | tee -a "$logs/results"
  case "$result" in "$name passed"*) ;; *) failures=$((failures + 1)) ;; esac
done
[ "$failures" -eq 0 ]
