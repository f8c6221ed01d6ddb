#!/usr/bin/env bash
# A release rebuilt bit for bit: the committed tree cloned twice, into folders of different names
# and depths, scripts/release.sh --no-test run in each, and every file of the two dist/ folders
# compared; a difference is named with its first differing byte. SHA256SUMS must verify, and the
# version must be the same in every file's name, the package, its AppStream entry and both exes;
# lintian --pedantic must have nothing to say of the package.
# Alone in CTest: the two builds take every core.
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
work="$(mktemp -d /tmp/plokplok-release-XXXXXX)"
pids=()
# Each build in a session of its own, so that a failing run stops the other one whole.
stop_builds() {
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  wait || true
}
trap 'stop_builds; rm -rf "$work"' EXIT
fail() { echo "release_test: $*" >&2; exit 1; }

first="$work/one/plokplok"
second="$work/a-second/clone-of/plokplok-again"
clones=("$first" "$second")
# Both at once: they share nothing but the machine (and its Emscripten cache, which locks), so
# where there are cores to spare the second costs little more than the first.
for clone in "${clones[@]}"; do
  git clone -q --no-local "$source_dir" "$clone"
  setsid bash -c 'cd "$1" && exec bash scripts/release.sh --no-test' release "$clone" \
    >"$work/$(basename "$clone").log" 2>&1 &
  pids+=($!)
done
for i in 0 1; do
  clone="${clones[$i]}"
  wait "${pids[$i]}" || fail "release.sh failed in $clone: $(tail -20 "$work/$(basename "$clone").log")"
  (cd "$clone/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify in $clone"
done

names() { (cd "$1/dist" && ls -1); }
[ "$(names "$first")" = "$(names "$second")" ] ||
  fail "the two dist/ folders hold different files: $(names "$first" | tr '\n' ' ') / $(names "$second" | tr '\n' ' ')"
differences=0
while read -r name; do
  if ! cmp -s "$first/dist/$name" "$second/dist/$name"; then
    echo "release_test: $name differs: $(cmp "$first/dist/$name" "$second/dist/$name" 2>&1 | head -n1)" >&2
    differences=$((differences + 1))
  fi
done < <(names "$first")
[ "$differences" -eq 0 ] || fail "$differences files differ"
version="$(sed -nE 's/^project\(plokplok VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")"
dist="$first/dist"
for name in "plokplok_${version}_amd64.deb" "plokplok-${version}.exe" "plokplok-${version}-setup.exe" \
  "plokplok-${version}-web.zip"; do
  [ -f "$dist/$name" ] || fail "no $name in dist/"
done
[ "$(dpkg-deb -f "$dist/plokplok_${version}_amd64.deb" Version)" = "$version" ] || fail "the package is not version $version"
# Read whole before it is searched: grep -q stopping at the first match would end tar with
# SIGPIPE, which pipefail counts as a failure.
metainfo=$(dpkg-deb --fsys-tarfile "$dist/plokplok_${version}_amd64.deb" | tar -xO --wildcards './usr/share/metainfo/*')
grep -q "<release version=\"$version\"" <<<"$metainfo" || fail "the AppStream entry is not version $version"
for exe in "plokplok-${version}.exe" "plokplok-${version}-setup.exe"; do
  python3 -c 'import sys; sys.exit(0 if sys.argv[2].encode("utf-16-le") in open(sys.argv[1], "rb").read() else 1)' \
    "$dist/$exe" "$version" || fail "$exe has no version $version in its version resource"
done
tags=$(lintian --pedantic "$dist/plokplok_${version}_amd64.deb" 2>&1 | grep -v "running with root privileges" || true)
[ -z "$tags" ] || fail "lintian on the release package: $tags"
echo "release_test: two releases from two folders are identical: $(names "$first" | tr '\n' ' ')"
