#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests into build/, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

echo "== Frame benchmark"
build/frame_bench --benchmark_min_time=0.2 2>/dev/null

echo "== Tests"
ctest --test-dir build --output-on-failure -j"$jobs"
