#!/usr/bin/env bash
# Builds everything but the benchmark and runs every test suite (GUI tests on the offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_BUILD_BENCH=OFF >/dev/null
cmake --build build-ci -j"$(nproc)"
cd build-ci
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
