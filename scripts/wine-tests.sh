#!/usr/bin/env bash
# Runs a command (the Windows build's CTest) with a private Xvfb for Wine's windows and one
# persistent wineserver, so that each test program starts in a tenth of a second; stops both after.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 -u "$displayfd" number || { echo "wine-tests.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
cleanup() { wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
# A server the previous Wine test left (they linger a few seconds after their last program) would
# refuse the persistent one and end this run at once with no word: it goes first.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
# The session's desktop up before the first program makes a window (see desktop_ready.cpp).
wine "$(dirname "$0")/../build-windows/tests/desktop_ready.exe"
"$@"
