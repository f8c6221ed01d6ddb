#!/usr/bin/env bash
# Builds a release of the committed tree into dist/: the Debian package, the Windows program (the
# portable .exe) and its installer, the page as a zip, and SHA256SUMS. Built again from the same
# commit, in any folder, every file is the same byte for byte (signed files aside).
#
#   scripts/release.sh [--no-test]
#
# Runs scripts/test.sh first unless told --no-test. SOURCE_DATE_EPOCH (the time written into the
# packages) is the last commit's unless given. With PLOK_SIGN_PKCS12 and PLOK_SIGN_PASSWORD_FILE
# (and optionally PLOK_SIGN_TIMESTAMP_URL) in the environment, the Windows files are signed.
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=1
for arg in "$@"; do
  case "$arg" in
    --no-test) run_tests=0 ;;
    *) echo "usage: scripts/release.sh [--no-test]" >&2; exit 2 ;;
  esac
done
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the tree has uncommitted changes; a release is built from a commit" >&2
  exit 1
fi
bash scripts/deps.sh release
[ "$run_tests" = 1 ] && bash scripts/test.sh

export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
export TZ=UTC LC_ALL=C.UTF-8
jobs=$(nproc)
out=build-release
rm -rf "$out" dist
mkdir -p dist
release=(-DCMAKE_BUILD_TYPE=Release -DPLOKPLOK_TESTS=OFF -DPLOKPLOK_RELEASE=ON)

echo "== Linux build and its Debian package"
cmake -S . -B "$out/linux" "${release[@]}" >/dev/null
cmake --build "$out/linux" -j"$jobs"
version=$(sed -nE 's/^CMAKE_PROJECT_VERSION:STATIC=(.*)$/\1/p' "$out/linux/CMakeCache.txt")
(cd "$out/linux" && cpack -G DEB >/dev/null)
cp "$out/linux/plokplok_${version}_amd64.deb" dist/

echo "== Windows build and its installer"
signing=()
if [ -n "${PLOK_SIGN_PKCS12:-}" ]; then
  signing=(-DPLOK_SIGN_PKCS12="$PLOK_SIGN_PKCS12" -DPLOK_SIGN_PASSWORD_FILE="$PLOK_SIGN_PASSWORD_FILE"
           -DPLOK_SIGN_TIMESTAMP_URL="${PLOK_SIGN_TIMESTAMP_URL:-}")
fi
cmake -S . -B "$out/windows" --toolchain cmake/mingw-w64.cmake "${release[@]}" "${signing[@]}" >/dev/null
cmake --build "$out/windows" -j"$jobs"
cp "$out/windows/plokplok.exe" "dist/plokplok-${version}.exe"
cp "$out/windows/plokplok-${version}-setup.exe" dist/

echo "== The page"
NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B "$out/web" -DCMAKE_BUILD_TYPE=MinSizeRel -DPLOKPLOK_RELEASE=ON >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build "$out/web" -j"$jobs"
python3 tools/reproducible_zip.py "dist/plokplok-${version}-web.zip" "$out/web/site" "plokplok-${version}-web"

(cd dist && sha256sum -- * >SHA256SUMS)
echo "release.sh: dist/ holds plokplok $version (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
cat dist/SHA256SUMS
