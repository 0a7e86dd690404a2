#!/usr/bin/env bash
# Installs what is missing, builds the client with its tests and benchmarks,
# and runs every test (unit, widget, browser and end-to-end) inside a private X desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/test
# The test build uploads to the FTP port that the end-to-end tests give their demo.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQARN_FTP_ADDRESS=127.0.0.1:21921 >/dev/null
cmake --build "$build"

scripts/with-desktop.sh ctest --test-dir "$build" --output-on-failure --timeout 300 "$@"
