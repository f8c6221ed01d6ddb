#!/usr/bin/env bash
# The Windows installer under Wine, in the build tree's prefix: a silent install puts the game,
# its uninstaller, the Start-menu shortcut and the Add/Remove Programs entry in place; a silent
# uninstall takes them all away again.
set -euo pipefail
source "$(dirname "$0")/../../scripts/wine-env.sh"
build="$1"
setup="$(ls "$build"/plokplok-*-setup.exe | head -n1)"
version="$(basename "$setup" | sed -E 's/^plokplok-(.*)-setup\.exe$/\1/')"
dir="$WINEPREFIX/drive_c/Program Files/plokplok"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/plokplok.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\plokplok'
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
fail() { echo "installer_test: $*" >&2; exit 1; }
value() { wine reg query "$key" /v "$1" >"$log" 2>&1 && tr -d '\r' <"$log" | sed -nE "s/^ +$1 +REG_[A-Z_]+ +//p"; }
wait_for() {  # waits up to 30 s for a condition
  for _ in $(seq 300); do eval "$1" && return 0; sleep 0.1; done
  return 1
}

grep -qaE "<dpiAware[^>]*>true</dpiAware>" "$setup" || fail "the installer is not DPI-aware"
wine "$setup" /S >"$log" 2>&1 || fail "the installer failed: $(cat "$log")"
cmp -s "$dir/plokplok.exe" "$build/plokplok.exe" || fail "plokplok.exe is not installed under Program Files"
[ -f "$dir/uninstall.exe" ] || fail "no uninstaller"
[ -f "$link" ] || fail "no Start-menu shortcut"
grep -qa "plokplok.exe" "$link" || fail "the shortcut does not point to plokplok.exe"
[ "$(value DisplayName)" = plokplok ] || fail "the uninstall entry has no name"
[ "$(value DisplayVersion)" = "$version" ] || fail "the uninstall entry has no version $version"
size=$(( $(value EstimatedSize) ))
expected=$(( $(stat -c %s "$build/plokplok.exe") / 1024 ))
[ "$size" -eq "$expected" ] || fail "the uninstall entry's size is $size KiB, not $expected"
value UninstallString | grep -q uninstall.exe || fail "the uninstall entry has no uninstaller"

# The uninstaller copies itself away and returns at once; its work is done a moment later.
wine "$dir/uninstall.exe" /S >"$log" 2>&1 || fail "the uninstaller failed: $(cat "$log")"
wait_for '[ ! -e "$dir" ] && [ ! -e "$link" ]' || fail "the game or its shortcut is still there after uninstalling"
wait_for '! wine reg query "$key" >/dev/null 2>&1' || fail "the uninstall entry is still there"
echo "installer_test: installed, checked and uninstalled plokplok $version"
