#!/usr/bin/env bash
# Builds everything but the benchmark and runs every test suite (GUI tests on the offscreen platform).
# The server-engine suites run against a throw-away PostgreSQL cluster that pg_virtualenv starts and
# drops again; without pg_virtualenv they skip, saying why. The fuzz targets are built with clang
# (not run: the tests replay their corpora), so that a target that no longer builds fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_BUILD_BENCH=OFF >/dev/null
cmake --build build-ci -j"$(nproc)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_FUZZ=ON \
  -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j"$(nproc)"
cd build-ci
if command -v pg_virtualenv >/dev/null 2>&1; then
  # -t: the cluster lives in a temporary folder, also as root (the server itself runs as postgres).
  pg_virtualenv -t sh -c 'QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"'
else
  echo "pg_virtualenv not found: the PostgreSQL suites will be skipped"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
fi
