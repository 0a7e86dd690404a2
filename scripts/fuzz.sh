#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/, clang with AddressSanitizer and UBSan) in
# build/fuzz and runs each for the given seconds (60 unless told), starting from
# the seeds in fuzz/corpus/. What a run adds to the corpus stays in
# build/fuzz/corpus/; a finding is written to build/fuzz/findings/ and fails the run.
#   scripts/fuzz.sh [seconds] [harness...]      (harnesses: profile_file base64 picture_bag)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(profile_file base64 picture_bag)

scripts/install-deps.sh
build=build/fuzz
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

# Leaks are not checked: Qt keeps caches until exit.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
mkdir -p "$build/findings"
failed=0
for h in "${harnesses[@]}"; do
  corpus="$build/corpus/$h"
  mkdir -p "$corpus"
  log="$build/fuzz_$h.log"
  if "$build/fuzz_$h" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/findings/$h-" \
       "$corpus" "fuzz/corpus/$h" >"$log" 2>&1; then
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    echo "fuzz $h: $runs runs in ${seconds} s, no finding"
  else
    echo "fuzz $h: FINDING (see $log and $build/findings/)" >&2
    grep -E '^(==[0-9]+==|SUMMARY|[a-z].*(read back|another|changed|failed|round-trip))' "$log" >&2 || true
    failed=1
  fi
done
exit $failed
