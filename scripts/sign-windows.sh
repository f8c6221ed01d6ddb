#!/usr/bin/env bash
# Signs a Windows program in place with osslsigncode: Authenticode, SHA-256, with an RFC 3161
# timestamp when a server is named. The PKCS#12 file's password is read from a file, so it never
# shows on a command line. Called by the Windows build for plokplok.exe and by NSIS for the
# installer and its uninstaller when the build is given PLOK_SIGN_PKCS12 and PLOK_SIGN_PASSWORD_FILE.
# Usage: sign-windows.sh PKCS12 PASSWORD_FILE TIMESTAMP_URL|"" FILE
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: sign-windows.sh PKCS12 PASSWORD_FILE TIMESTAMP_URL|\"\" FILE" >&2; exit 2; }
pkcs12="$1" password_file="$2" timestamp="$3" file="$4"
timestamp_options=()
[ -n "$timestamp" ] && timestamp_options=(-ts "$timestamp")
signed="$file.signed"  # osslsigncode writes a new file, never one that exists
rm -f "$signed"
trap 'rm -f "$signed"' EXIT
osslsigncode sign -pkcs12 "$pkcs12" -readpass "$password_file" -h sha256 -n plokplok \
  "${timestamp_options[@]}" -in "$file" -out "$signed" >/dev/null
mv "$signed" "$file"
