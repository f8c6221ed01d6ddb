#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) and cppcheck over the game and its tools; fails on any finding.
# Needs build/compile_commands.json, which scripts/test.sh's release build writes.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=(src/*.cpp src/platform/*.cpp src/platform/sdl/*.cpp tools/*.cpp)

echo "clang-tidy: ${#sources[@]} files"
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 2 clang-tidy -p build --quiet 2>/dev/null

# The web backend is left out: its EM_JS bodies are JavaScript, which cppcheck cannot parse. The
# build's own macros (the app id, the font files, ...) come from CMake, so cppcheck 2.17 calls
# them unknown where they stand beside a string; and its note that it checked some functions'
# branches only in part is no finding.
echo "cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --error-exitcode=1 --quiet \
  --suppress=missingIncludeSystem --suppress=normalCheckLevelMaxBranches \
  --suppress='unknownMacro:src/platform/sdl/*' -I src -i src/platform/web src tools
echo "static checks: clean"
