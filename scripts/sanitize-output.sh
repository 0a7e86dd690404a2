#!/usr/bin/env bash
# Builds the output tests (picture bag, Base64, image writer, their fuzz tests)
# with AddressSanitizer and UBSan in build/asan and runs them. Extra arguments go
# to the test binary (for example --gtest_filter='OutputFuzz.*').
# QARN_FUZZ_ROUNDS=<n> makes the fuzz tests run longer, QARN_FUZZ_SEED=<n> picks
# another seed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQARN_SANITIZE=ON -DQARN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target output_tests

# Leaks are not checked: Qt and fontconfig keep caches until exit.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
QT_QPA_PLATFORM=offscreen "$build/tests/output/output_tests" "$@"
