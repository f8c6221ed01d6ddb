#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests into build/, and runs every test:
# first under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (the tests labelled
# unit and session: everything but the desktop components and the package), then the release
# build's whole suite, with the Windows build (cross-compiled with mingw-w64) tested under Wine:
# its unit tests through CTest's emulator, then end to end from the release suite, and the
# browser build (Emscripten) played in headless Chromium from the release suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs=$(nproc)

echo "== Sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPLOKPLOK_SANITIZE=ON -DPLOKPLOK_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs"
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$jobs" -L 'unit|session'

echo "== Release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOKPLOK_TESTS=ON >/dev/null
cmake --build build -j"$jobs"

echo "== Windows build (mingw-w64), its installer, and its unit tests under Wine"
cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-windows -j"$jobs"
bash scripts/wine-prefix.sh
bash scripts/wine-tests.sh ctest --test-dir build-windows --no-tests=error --output-on-failure

echo "== Browser build (Emscripten); the release suite plays it in headless Chromium"
bash scripts/build-web.sh
NODE_PATH=/usr/share/nodejs cmake --build build-web --target plokplok_other_site -j"$jobs"  # for the update scenario

# The soak mostly waits between its presses: it runs beside the static checks, which only read
# the sources, and its figure is memory, which their load does not change.
echo "== Soak (a minute of presses every 20 ms) beside the static checks"
build/measure --soak 60 >build/soak.log 2>&1 &
soak=$!
trap 'kill "$soak" 2>/dev/null || true' EXIT
bash scripts/static-checks.sh
soak_status=0
wait "$soak" || soak_status=$?
trap - EXIT
cat build/soak.log
[ "$soak_status" -eq 0 ] || { echo "test.sh: the soak failed" >&2; exit 1; }

echo "== Frame benchmark"
build/frame_bench --benchmark_min_time=0.2 2>/dev/null

echo "== Tests"
ctest --test-dir build --no-tests=error --output-on-failure -j"$jobs"
