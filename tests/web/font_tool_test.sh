#!/usr/bin/env bash
# The font subset and licence beside the page are what tools/make_web_font.py makes, byte for
# byte, and the subset carries only its own name. Fails where fonttools or brotli is missing: the
# test command installs both (scripts/deps.sh test), so a missing one is a broken set-up.
set -euo pipefail
root=$1
/usr/bin/python3 -c 'import fontTools.subset, brotli' 2>/dev/null ||
  { echo "font_tool_test: python3-fonttools or python3-brotli is missing (scripts/deps.sh test installs them)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 "$root/tools/make_web_font.py" "$out"
cmp "$out/plokgothic.woff2" "$root/packaging/web/plokgothic.woff2"
cmp "$out/font-licence.txt" "$root/packaging/web/font-licence.txt"
/usr/bin/python3 - "$root/packaging/web/plokgothic.woff2" <<'PY'
import sys
from fontTools.ttLib import TTFont
names = {n.toUnicode() for n in TTFont(sys.argv[1])["name"].names if n.nameID in (1, 3, 4, 6, 16, 17, 18)}
assert names == {"Plok Gothic", "Plok Gothic Regular", "PlokGothic-Regular"}, names
PY
