#!/usr/bin/env bash
# Builds the browser version with Debian's Emscripten: the page's files in build-web/site/ (index.html,
# the scripts, wasm, stylesheets and font named by their contents, icons, manifest, service worker).
# Needs what deps.sh web installs.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emcc finds its JavaScript modules (acorn) through Debian's Node path, whatever Node
# runs it.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build-web -j"$(nproc)"
