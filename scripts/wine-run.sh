#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's own prefix. CTest's emulator for the
# Windows build; scripts/wine-prefix.sh makes the prefix first.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ ! -p /dev/stdout ] && [ ! -p /dev/stderr ]; then
  exec wine "$@"
fi
# Wine's own services inherit the program's output and hold it open after the program ends: a
# reader waiting for the end of a pipe would wait for them. Through files, the pipes end with it.
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$@" >"$out" 2>"$err" </dev/null || status=$?
cat "$out"
cat "$err" >&2
# Wine that cannot start a program may end without a word (its own messages are off).
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  echo "wine-run.sh: wine $* ended with status $status and said nothing" >&2
fi
exit "$status"
