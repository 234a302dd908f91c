#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-test/ and runs every test; the long algebra checks over the
# benchmark covers and the comparison of plabench's covers and pass M's VC
# files with their stored digests run on a release build (build-release/)
# instead, where they take seconds rather than minutes; on the same build
# the growth check
# (scripts/growth.sh: each hot path timed at two sizes, failing when its time
# grows far beyond its work); then the fuzz targets for a short time, each
# into its log file under build-test/fuzz/logs/. Ends with a summary: tests
# run and passed, the growth check's result, each fuzz target's result, each
# stage's time, and as its last line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
VORN_WANT_CLANG=1 source scripts/deps.sh
jobs=$(nproc)
# The tests that run on the release build: parameterized over every
# benchmark cover, far too slow under the sanitizers, Bench/CoverDigests
# (scripts/digests/covers.sh), which fails on any cover that changed, and
# Bench/VcDigests (scripts/digests/vc.sh), on any VC of pass M that changed;
# and the random check of the design language (some hundred compiles a
# device, a few seconds here, over a minute under the sanitizers).
release_tests='^Bench/|^PlaFileTest\.EveryBenchFileReadAndWrittenBackIsTheSameFunction$|^e2e\.Devices/LanguageCheck\.'
summary=()
passed=0
failed=0

# stage NAME COMMAND...: runs the command, notes its time.
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local status=$?
  summary+=("$(printf '%-14s %4d s%s' "$name" $((SECONDS - start)) "$([ $status -eq 0 ] || echo "  (status $status)")")")
  return $status
}

# ctest_counts LOG: adds the passed and failed test counts of a ctest run.
ctest_counts() {
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    tests_line+=("$2: no test ran (see $1)")
    return
  fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  tests_line+=("$2: $total run, $((total - bad)) passed, $bad failed (log: $1)")
}

build_sanitized() {
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON >/dev/null &&
    cmake --build build-test -j"$jobs"
}
build_release() {
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=ON >/dev/null &&
    cmake --build build-release -j"$jobs" --target minimizer_core_test plabench e2e_language_test \
      vornexe drv_vornk drv_kestk vorna3 vornb3 vornm3 vornc3 kesta3 vorndevices vorntestdevices tfdump
}
run_ctest() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-test -j"$jobs" --output-on-failure -E "$release_tests" 2>&1 | tee build-test/ctest.log
}
run_release_checks() {
  ctest --test-dir build-release -j"$jobs" --output-on-failure -R "$release_tests" 2>&1 | tee build-release/ctest.log
}
# The growth check, then its self-test: a stand-in path at its sizes, which
# it must pass linear and fail quadratic.
run_growth() {
  { scripts/growth.sh build-release && scripts/growth.sh --self-test; } 2>&1 | tee build-release/growth.log
}

tests_line=()
build_ok=1
stage build build_sanitized || build_ok=0
if [ $build_ok = 1 ]; then
  stage ctest run_ctest
  ctest_counts build-test/ctest.log "sanitized tests"
else
  failed=$((failed + 1))
  tests_line+=("sanitized build failed: no test ran")
fi
if stage build-release build_release; then
  stage ctest-release run_release_checks
  ctest_counts build-release/ctest.log "benchmark-cover checks (release build)"
  if stage growth run_growth; then
    passed=$((passed + 1))
    tests_line+=("growth check and its self-test (release build): passed (log: build-release/growth.log)")
  else
    failed=$((failed + 1))
    tests_line+=("growth check or its self-test (release build): FAILED (log: build-release/growth.log)")
  fi
else
  failed=$((failed + 1))
  tests_line+=("release build failed: the benchmark-cover checks and the growth check did not run")
fi
fuzz_lines=()
if [ $build_ok = 1 ] && [ -x tests/fuzz/run.sh ]; then
  rm -f build-test/fuzz/logs/results
  stage fuzz tests/fuzz/run.sh build-test/fuzz
  if [ -f build-test/fuzz/logs/results ]; then
    while read -r name result rest; do
      fuzz_lines+=("$(printf '%-14s %s %s' "$name" "$result" "$rest")")
      if [ "$result" = passed ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    done <build-test/fuzz/logs/results
  else
    failed=$((failed + 1))
    fuzz_lines+=("no fuzz target ran (see the output above)")
  fi
fi

echo
echo "== summary"
printf '%s\n' "${tests_line[@]}"
if [ ${#fuzz_lines[@]} -gt 0 ]; then
  echo "fuzz targets (logs in build-test/fuzz/logs/):"
  printf '  %s\n' "${fuzz_lines[@]}"
fi
echo "stage times:"
printf '  %s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
