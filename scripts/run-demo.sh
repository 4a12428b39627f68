#!/usr/bin/env bash
# Builds the program and starts it on a demo store in ./demo (made once, kept between runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target tarn tarn-store
mkdir -p demo
if [ ! -f demo/baza_access.mdb ]; then
  ./build/tools/tarn-store/tarn-store create demo/baza_access.mdb --demo
fi
cd demo
exec ../build/src/app/tarn
