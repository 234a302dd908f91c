#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-test/ and runs every test, then the fuzz targets for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
VORN_WANT_CLANG=1 source scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON >/dev/null
cmake --build build-test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test -j"$jobs" --output-on-failure
if [ -x tests/fuzz/run.sh ]; then
  tests/fuzz/run.sh build-test/fuzz
fi
