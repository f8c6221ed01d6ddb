#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOKPLOK_TESTS=OFF >/dev/null
cmake --build build --target plokplok -j"$(nproc)"
exec build/plokplok
