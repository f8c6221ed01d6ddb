#!/usr/bin/env bash
# A release rebuilt bit for bit: the committed tree cloned twice, into folders of different names
# and depths, scripts/release.sh --no-test run in each, and every file of the two dist/ folders
# compared; a difference is named with its first differing byte. SHA256SUMS must verify. About
# ten minutes on two cores: run with "ctest -L release", not by scripts/test.sh.
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
work="$(mktemp -d /tmp/plokplok-release-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "release_test: $*" >&2; exit 1; }

first="$work/one/plokplok"
second="$work/a-second/clone-of/plokplok-again"
for clone in "$first" "$second"; do
  git clone -q --no-local "$source_dir" "$clone"
  (cd "$clone" && bash scripts/release.sh --no-test >"$work/$(basename "$clone").log" 2>&1) ||
    fail "release.sh failed in $clone: $(tail -20 "$work/$(basename "$clone").log")"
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
grep -q "plokplok-.*-web.zip" "$first/dist/SHA256SUMS" || fail "no page in the release"
echo "release_test: two releases from two folders are identical: $(names "$first" | tr '\n' ' ')"
