#!/usr/bin/env bash
# Makes the build tree's Wine prefix (build-windows/wine/) once: about 15 s and 700 MB. Run by
# test.sh before the Windows tests.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$HOME"
  wine wineboot -i >"$plok_wine_root/wineboot.log" 2>&1
  wineserver -w
fi
