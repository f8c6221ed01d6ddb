#!/usr/bin/env bash
# Builds the browser version into build-web/ with Debian's Emscripten: index.html, plokplok.js,
# plokplok.wasm, the font and its licence. Needs the packages scripts/deps.sh web installs.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emcc finds its JavaScript modules (acorn) through Debian's Node path, whatever Node
# runs it.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build-web -j"$(nproc)"
