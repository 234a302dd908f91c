#!/usr/bin/env bash
# Builds the fuzz targets (pass A's source reader and parser; the device
# library reader; the term-frame reader; pass C on VC files; the simulator's
# input reader; the XNF converter's data files) with clang's libFuzzer and runs each for a bounded time on
# its seed corpus.
#   tests/fuzz/run.sh [OUTDIR] [SECONDS]
# OUTDIR defaults to build-fuzz; the device library is taken from
# OUTDIR/../tools/vorn.dl when that exists (the test build writes it there).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mkdir -p "${1:-$root/build-fuzz}" && cd "${1:-$root/build-fuzz}" && pwd)"
seconds="${2:-30}"
cd "$root"
sources=(parser/*.cpp shell/*.cpp platform/window.cpp platform/cursor.cpp platform/module.cpp
         platform/textfile.cpp tests/fuzz/parse_fuzz.cpp)
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Iparser -Ishell -Iplatform -DVORN_DECLARE_DEF="\"$root/parser/declare.def\"" \
  "${sources[@]}" -ldl -o "$out/parse_fuzz"
work="$out/corpus"
mkdir -p "$work"
lib="$out/../tools/vorn.dl"
[ -f "$lib" ] && export VORN_FUZZ_LIBRARY="$lib"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
"$out/parse_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 "$work" "$root/tests/fuzz/corpus"

# The device library reader, seeded with the bundled library.
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Ishell -Iplatform shell/*.cpp platform/window.cpp platform/cursor.cpp platform/module.cpp \
  platform/textfile.cpp tests/fuzz/library_fuzz.cpp -ldl -o "$out/library_fuzz"
libwork="$out/library-corpus"
mkdir -p "$libwork"
[ -f "$lib" ] && cp "$lib" "$libwork/vorn.dl"
"$out/library_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$libwork"

# The term-frame reader, seeded with the hand-built files of its tests.
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Ishell -Itests/shell shell/termframe.cpp shell/passfile.cpp tests/fuzz/termframe_fuzz.cpp -o "$out/termframe_fuzz"
tfwork="$out/termframe-corpus"
mkdir -p "$tfwork"
VORN_TF_SEEDS="$tfwork" "$out/termframe_fuzz" -max_total_time="$(( seconds < 20 ? seconds : 20 ))" -timeout=20 \
  -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 "$tfwork"

# Pass C on term-frame files VC<id>, seeded with small files for p22v10.
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Ishell -Iplatform -Ifusemap fusemap/*.cpp shell/*.cpp platform/window.cpp platform/cursor.cpp \
  platform/module.cpp platform/textfile.cpp tests/fuzz/vc_fuzz.cpp -ldl -o "$out/vc_fuzz"
vcwork="$out/vc-corpus"
mkdir -p "$vcwork"
"$out/vc_fuzz" -max_total_time="$(( seconds < 20 ? seconds : 20 ))" -timeout=20 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$vcwork" "$root/tests/fuzz/vc-corpus"

# Pass B's tree passes from token streams to frames.
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Iexpander -Ishell -Iplatform expander/exprpool.cpp expander/nodecodes.cpp expander/exprtree.cpp \
  expander/pushdown.cpp expander/sop.cpp expander/terms.cpp expander/frames.cpp expander/messages.cpp shell/*.cpp \
  platform/window.cpp platform/cursor.cpp platform/module.cpp platform/textfile.cpp \
  tests/expander/passb_stub.cpp tests/fuzz/expr_fuzz.cpp -ldl -o "$out/expr_fuzz"
exprwork="$out/expr-corpus"
mkdir -p "$exprwork"
"$out/expr_fuzz" -max_total_time="$(( seconds < 20 ? seconds : 20 ))" -timeout=20 -rss_limit_mb=2048 \
  -max_len=96 -print_final_stats=1 "$exprwork"

# The simulator's input reader, seeded with simulation inputs and the
# absolute files the target writes; its loop and vector limits lowered.
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -DVORN_FUZZ_BOUNDS \
  -Isimulator -Ishell -Iplatform -Itests/simulator simulator/*.cpp shell/*.cpp platform/window.cpp platform/cursor.cpp \
  platform/module.cpp platform/textfile.cpp tests/simulator/abswriter.cpp tests/fuzz/si_fuzz.cpp -ldl -o "$out/si_fuzz"
siwork="$out/si-corpus"
mkdir -p "$siwork"
VORN_SI_SEEDS="$siwork" "$out/si_fuzz" -max_total_time="$(( seconds < 20 ? seconds : 20 ))" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -dict="$root/tests/fuzz/si.dict" -print_final_stats=1 "$siwork" "$root/tests/fuzz/si-corpus"

# The Berkeley PLA seam of the minimizer (its core modules, without the pass
# driver), seeded with small PLA texts.
plamodules=(memnodes cubes pla plafile cofactor complement)
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Iminimizer -Ishell -Iplatform $(printf "minimizer/%s.cpp " "${plamodules[@]}") shell/*.cpp platform/window.cpp \
  platform/cursor.cpp platform/module.cpp platform/textfile.cpp tests/fuzz/pla_fuzz.cpp -ldl -o "$out/pla_fuzz"
plawork="$out/pla-corpus"
mkdir -p "$plawork"
"$out/pla_fuzz" -max_total_time="$(( seconds < 20 ? seconds : 20 ))" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 "$plawork" "$root/tests/fuzz/pla-corpus"

# The XNF converter's readers of the tool directory's data files and the
# declarations file, seeded with the files of its tests.
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Ishell -Iplatform -Ifusemap fusemap/*.cpp shell/*.cpp platform/window.cpp platform/cursor.cpp \
  platform/module.cpp platform/textfile.cpp tests/fuzz/xnf_fuzz.cpp -ldl -o "$out/xnf_fuzz"
xnfwork="$out/xnf-corpus"
mkdir -p "$xnfwork"
"$out/xnf_fuzz" -max_total_time="$(( seconds < 20 ? seconds : 20 ))" -timeout=20 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$xnfwork" "$root/tests/fuzz/xnf-corpus"
