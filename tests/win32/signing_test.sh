#!/usr/bin/env bash
# A signed release: a throwaway CA and code-signing certificate made here with openssl, the
# Windows build configured with them (PLOK_SIGN_PKCS12, PLOK_SIGN_PASSWORD_FILE), and
# plokplok.exe, the installer and the uninstaller it installs each verified against that CA with
# osslsigncode; the installed game is the signed file byte for byte. Installs into the build
# tree's Wine prefix, so it runs alone among the Wine tests.
set -euo pipefail
source "$(dirname "$0")/../../scripts/wine-env.sh"
source_dir="$(cd "$1" && pwd)"
work="$(mktemp -d /tmp/plokplok-signing-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "signing_test: $*" >&2; exit 1; }
cd "$work"

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=plokplok test CA" \
  -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=plokplok test signer" 2>/dev/null
printf 'basicConstraints=CA:false\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 2 \
  -extfile signer.ext 2>/dev/null
printf 'a throwaway password' >password
openssl pkcs12 -export -in signer.pem -inkey signer.key -out signer.p12 -passout file:password

# Every command line of the signing tools, recorded by wrappers found first on PATH: the password
# must show on none (another user of the machine can read any process's command line).
mkdir wrappers
for tool in osslsigncode makensis; do
  real="$(command -v "$tool")" || fail "$tool is not installed"
  printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s/command-lines.log"\nexec "%s" "$@"\n' \
    "$tool" "$work" "$real" >"wrappers/$tool"
  chmod +x "wrappers/$tool"
done
export PATH="$work/wrappers:$PATH"

cmake -S "$source_dir" -B build --toolchain "$source_dir/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DPLOKPLOK_TESTS=OFF -DPLOK_SIGN_PKCS12="$work/signer.p12" -DPLOK_SIGN_PASSWORD_FILE="$work/password" >/dev/null
cmake --build build -j"$(nproc)" >build.log 2>&1 || fail "the signed build failed: $(tail -20 build.log)"
grep -q "a throwaway password" build.log && fail "the password shows in the build's output"
signings=$(grep -c "^osslsigncode sign " command-lines.log || true)
[ "$signings" -ge 3 ] || fail "osslsigncode signed $signings times, not the program, the uninstaller and the installer"
grep -q "^makensis " command-lines.log || fail "the installer was not made through makensis on PATH"
grep -q "a throwaway password" command-lines.log && fail "the password shows on a command line: $(grep "a throwaway password" command-lines.log)"

verify() {
  osslsigncode verify -CAfile ca.pem -in "$1" >verify.log 2>&1 || fail "$2 does not verify: $(cat verify.log)"
  grep -q "Signature verification: ok" verify.log || fail "$2: $(cat verify.log)"
  grep -q "plokplok test signer" verify.log || fail "$2 is not signed by the test signer"
}
verify build/plokplok.exe plokplok.exe
setup="$(ls build/plokplok-*-setup.exe | head -n1)"
verify "$setup" "the installer"

dir="$WINEPREFIX/drive_c/Program Files/plokplok"
wine "$setup" /S >install.log 2>&1 || fail "the installer failed: $(cat install.log)"
cmp -s "$dir/plokplok.exe" build/plokplok.exe || fail "the installed plokplok.exe is not the signed one"
verify "$dir/uninstall.exe" "the installed uninstaller"
wine "$dir/uninstall.exe" /S >uninstall.log 2>&1 || fail "the uninstaller failed: $(cat uninstall.log)"
for _ in $(seq 300); do [ ! -e "$dir" ] && break; sleep 0.1; done
[ ! -e "$dir" ] || fail "the game is still installed after uninstalling"
echo "signing_test: plokplok.exe, the installer and the uninstaller signed and verified"
