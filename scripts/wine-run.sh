#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's own prefix. CTest's emulator for the
# Windows build; scripts/wine-prefix.sh makes the prefix first.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
exec wine "$@"
