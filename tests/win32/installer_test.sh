#!/usr/bin/env bash
# The Windows installer under Wine, in the build tree's prefix (run through wine-tests.sh, which
# gives it an X server and a wineserver): an older version installed for all users and upgraded
# in place (one uninstall entry, the new version); uninstalled while the game runs (the game is
# asked to close, and everything goes); installed for the current user alone (the user's own
# programs folder and registry); an uninstall refused while the game hangs, then done.
set -euo pipefail
source "$(dirname "$0")/../../scripts/wine-env.sh"
build="$1"
setup="$(ls "$build"/plokplok-*-setup.exe | head -n1)"
version="$(basename "$setup" | sed -E 's/^plokplok-(.*)-setup\.exe$/\1/')"
c="$WINEPREFIX/drive_c"
machine_dir="$c/Program Files/plokplok"
machine_link="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/plokplok.lnk"
user_dir="$(echo "$c"/users/*/AppData/Local)/Programs/plokplok"
user_link="$(echo "$c"/users/*/AppData/Roaming)/Microsoft/Windows/Start Menu/Programs/plokplok.lnk"
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\plokplok'
work="$(mktemp -d)"
game=""
cleanup() {
  [ -n "$game" ] && kill -CONT "$game" 2>/dev/null && kill "$game" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
log="$work/log"
fail() { echo "installer_test: $*" >&2; exit 1; }
# The Windows programs running now, for a failure's message.
windows_programs() { ps -eo stat,etime,args | grep -E '[.]exe( |$)' | tr '\n' ';'; }
# A value of the uninstall entry under HKLM or HKCU; empty when there is none.
value() { wine reg query "$1\\$key" /v "$2" >"$log" 2>&1 && tr -d '\r' <"$log" | sed -nE "s/^ +$2 +REG_[A-Z_]+ +//p"; }
has_entry() { wine reg query "$1\\$key" >/dev/null 2>&1; }
wait_for() {  # waits up to 30 s for a condition
  for _ in $(seq 300); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
install() { wine "$@" >"$log" 2>&1 || fail "$1 $2 failed: $(cat "$log")"; }
# Checks an installation: the game byte for byte, the uninstaller, the shortcut, the entry.
check_installed() {  # DIR LINK ROOT MODE
  cmp -s "$1/plokplok.exe" "$build/plokplok.exe" || fail "plokplok.exe is not installed in $1"
  [ -f "$1/uninstall.exe" ] || fail "no uninstaller in $1"
  [ -f "$2" ] || fail "no Start-menu shortcut at $2"
  grep -qa "plokplok.exe" "$2" || fail "the shortcut does not point to plokplok.exe"
  [ "$(value "$3" DisplayName)" = plokplok ] || fail "no uninstall entry under $3"
  [ "$(value "$3" DisplayVersion)" = "$version" ] || fail "the $3 entry is not version $version"
  value "$3" DisplayIcon | grep -q 'plokplok\.exe,0$' || fail "the $3 entry shows no icon"
  value "$3" UninstallString | grep -q "uninstall.exe\" /$4\$" || fail "the $3 entry does not uninstall in mode $4"
  local size expected
  size=$(( $(value "$3" EstimatedSize) ))
  expected=$(( $(stat -c %s "$build/plokplok.exe") / 1024 ))
  [ "$size" -eq "$expected" ] || fail "the $3 entry's size is $size KiB, not $expected"
}
check_gone() {  # DIR LINK ROOT
  wait_for "[ ! -e '$1' ] && [ ! -e '$2' ]" || fail "$1 or its shortcut is still there after uninstalling"
  wait_for "! has_entry $3" || fail "the $3 uninstall entry is still there"
}
# Starts an installed game and waits for its window; $game is its process.
start_game() {
  wine "$1/plokplok.exe" >"$work/game.log" 2>&1 &
  wait_for 'xwininfo -root -tree 2>/dev/null | grep -q "(\"plokplok.exe\" \"plokplok.exe\")  800x600"' ||
    fail "the installed game shows no window: $(cat "$work/game.log"); running: $(windows_programs)"
  # By the file it runs: another prefix's plokplok.exe on the machine is not this one.
  game="$(pgrep -f "^$1/plokplok\.exe" | head -n1)"
  [ -n "$game" ] || fail "no plokplok.exe process"
}
game_ended() { ! kill -0 "$game" 2>/dev/null; }

# What an earlier, failed run may have left.
rm -rf "$machine_dir" "$user_dir" "$machine_link" "$user_link"
wine reg delete "HKLM\\$key" /f >/dev/null 2>&1 || true
wine reg delete "HKCU\\$key" /f >/dev/null 2>&1 || true

grep -qaE "<dpiAware[^>]*>true</dpiAware>" "$setup" || fail "the installer is not DPI-aware"

# The installer speaks the user's interface language (Wine takes it from LANG): its window's
# caption, as the window manager is given it, says which. Nothing is installed: it is closed on
# its first page.
caption_under() {  # LANG -> the installer window's caption
  LANG="$1" LC_ALL= LC_MESSAGES= LANGUAGE= wine "$setup" >"$work/ui.log" 2>&1 &
  local ui=$! window=""
  wait_for 'window=$(xwininfo -root -tree | sed -nE "s/^ +(0x[0-9a-f]+) \"plokplok $version .*/\1/p" | head -n1); [ -n "$window" ]' ||
    fail "no installer window under LANG=$1: $(cat "$work/ui.log"); running: $(windows_programs)"
  xprop -id "$window" _NET_WM_NAME | sed -nE 's/^_NET_WM_NAME\(UTF8_STRING\) = "(.*)"$/\1/p'
  kill "$ui" 2>/dev/null; wait "$ui" 2>/dev/null || true
  pkill -f "$(basename "$setup")" 2>/dev/null || true
  wait_for '! pgrep -f "$(basename "$setup")" >/dev/null' || fail "the installer did not end"
}
for case in "C|plokplok $version Setup" "ja_JP.UTF-8|plokplok $version セットアップ"; do
  caption=$(caption_under "${case%%|*}")
  [ "${caption% }" = "${case#*|}" ] || fail "under LANG=${case%%|*} the installer's caption is \"$caption\", not \"${case#*|}\""
done

# An older version for all users, then this one over it: the mode and folder are kept.
makensis -V1 -DVERSION=0.9.0 -DOUTFILE="$work/old-setup.exe" "$build/plokplok.nsi" >"$log" 2>&1 ||
  fail "cannot build the older installer: $(cat "$log")"
install "$work/old-setup.exe" /S /AllUsers
[ "$(value HKLM DisplayVersion)" = 0.9.0 ] || fail "the older version is not installed"
install "$setup" /S
check_installed "$machine_dir" "$machine_link" HKLM AllUsers
! has_entry HKCU || fail "the upgrade left a second entry, under HKCU"

# Uninstalled while the game runs: the game closes and everything goes.
start_game "$machine_dir"
wine "$machine_dir/uninstall.exe" /AllUsers /S >"$log" 2>&1 || fail "the uninstaller failed: $(cat "$log")"
wait_for game_ended || fail "the game still runs after uninstalling"
check_gone "$machine_dir" "$machine_link" HKLM

# For the current user alone: no Program Files, no HKLM.
install "$setup" /S /CurrentUser
check_installed "$user_dir" "$user_link" HKCU CurrentUser
[ ! -e "$machine_dir" ] && ! has_entry HKLM || fail "the per-user install wrote to the machine's places"

# A game that does not answer (stopped) is not uninstalled under it; once it runs again, it closes.
# "_?=" keeps the uninstaller in place, so its exit status is the answer.
start_game "$user_dir"
kill -STOP "$game"
status=0
wine "$user_dir/uninstall.exe" /CurrentUser /S "_?=$(wine winepath -w "$user_dir" 2>/dev/null | tr -d '\r')" >"$log" 2>&1 ||
  status=$?
[ "$status" -eq 2 ] || fail "the uninstaller did not refuse (status 2) while the game hangs, but ended with $status"
[ -f "$user_dir/plokplok.exe" ] && has_entry HKCU || fail "the refused uninstall removed files or the entry"
kill -CONT "$game"
wine "$user_dir/uninstall.exe" /CurrentUser /S >"$log" 2>&1 || fail "the uninstaller failed: $(cat "$log")"
wait_for game_ended || fail "the game still runs after uninstalling"
check_gone "$user_dir" "$user_link" HKCU
echo "installer_test: upgraded, installed for all users and for one, and uninstalled plokplok $version under a running game"
