#!/usr/bin/env bash
# Builds the tests that need no browser and no desktop (ctest label "unit") with
# AddressSanitizer and UBSan in build/asan and runs them. Extra arguments go to
# ctest (for example -R Ini). Kept out of scripts/test.sh: the second build of
# both libraries takes far longer than the two minutes that command may grow by.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQARN_SANITIZE=ON -DQARN_BUILD_BENCH=OFF >/dev/null
targets=$(grep -h -o 'qarn_add_gtest([a-z0-9_]*' tests/*/CMakeLists.txt | sed 's/qarn_add_gtest(//' | while read -r t; do
  grep -q "qarn_add_gtest($t DISPLAY" tests/*/CMakeLists.txt || echo "$t"; done)
# shellcheck disable=SC2086
cmake --build "$build" --target $targets

# Leaks are not checked: Qt and fontconfig keep caches until exit.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# (test_properties checks the whole test list, of which only part is built here.)
ctest --test-dir "$build" -L unit -E "^test_properties$" --output-on-failure --timeout 300 "$@"
