#!/usr/bin/env bash
# Installs the built game into a scratch DESTDIR and checks what a desktop expects, then builds
# the Debian package and checks its contents and dependencies. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
id=org.example.plokplok
expected="usr/games/plokplok
usr/share/doc/plokplok/changelog.gz
usr/share/doc/plokplok/copyright
usr/share/applications/$id.desktop
usr/share/icons/hicolor/128x128/apps/$id.png
usr/share/icons/hicolor/16x16/apps/$id.png
usr/share/icons/hicolor/24x24/apps/$id.png
usr/share/icons/hicolor/256x256/apps/$id.png
usr/share/icons/hicolor/32x32/apps/$id.png
usr/share/icons/hicolor/48x48/apps/$id.png
usr/share/icons/hicolor/64x64/apps/$id.png
usr/share/locale/ja/LC_MESSAGES/plokplok.mo
usr/share/man/ja/man6/plokplok.6.gz
usr/share/man/man6/plokplok.6.gz
usr/share/metainfo/$id.metainfo.xml"
# The lintian override goes in where this lintian knows its tag (CMakeLists.txt).
if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
  expected+="
usr/share/lintian/overrides/plokplok"
fi
installed=$(cd "$scratch/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "installed files differ:
$installed"
[ -x "$scratch/root/usr/games/plokplok" ] || fail "the game is not executable"
for size in 16 24 32 48 64 128 256; do
  file "$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
    fail "icon ${size}x${size} is not a ${size}-pixel PNG"
done
# The manual page in English and in Japanese, each with a NAME section whatis can read.
for page in "man6|NAME|plokplok - small target-shooting mouse game" "ja/man6|名前|plokplok - AAキャラを撃つ"; do
  IFS='|' read -r folder heading name <<<"$page"
  manual=$scratch/root/usr/share/man/$folder/plokplok.6.gz
  file "$manual" | grep -q "max compression" || fail "$folder/plokplok.6.gz is not compressed at -9: $(file "$manual")"
  if file "$manual" | grep -q "was \""; then fail "$folder/plokplok.6.gz's gzip header names a file: $(file "$manual")"; fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" 2>&1 >"$scratch/manual.txt")
  [ -z "$warnings" ] || fail "$folder/plokplok.6.gz renders with warnings: $warnings"
  grep -qx "$heading" "$scratch/manual.txt" && grep -q "$name" "$scratch/manual.txt" ||
    fail "$folder/plokplok.6.gz has no $heading section whatis can read"
  # As man renders it: no space where a source line or a font change met Japanese text.
  [ "$folder" = man6 ] || /usr/bin/python3 "$(dirname "$0")/japanese_spacing.py" text "$scratch/manual.txt" ||
    fail "$folder/plokplok.6.gz renders spaces inside Japanese text"
done
# The installed program finds the installed catalogue, wherever the prefix is: Japanese under a
# Japanese locale.
said=$(LANG=ja_JP.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= DISPLAY=:4999 WAYLAND_DISPLAY= "$scratch/root/usr/games/plokplok" 2>&1 || true)
[[ "$said" == "plokplok: ディスプレイに接続できません"* ]] || fail "the installed game does not speak Japanese: $said"
desktop=$scratch/root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'Name=うぉっぼん（\[＋\]ω・｀）ぶぉっぺ' "$desktop" || fail "desktop entry's name is not the window title"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "desktop entry's categories"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry's icon"
# SingleMainWindow (desktop entry 1.5) is unknown to Debian 12's validator; GNOME reads its own key too.
grep -qx 'X-GNOME-SingleWindow=true' "$desktop" || fail "desktop entry offers a second window"
grep -qx 'StartupNotify=true' "$desktop" || fail "desktop entry asks for no launch feedback"
grep -q '^Keywords=plokplok;' "$desktop" || fail "the game's Latin name is not among the desktop entry's keywords"
# In Japanese too: what a menu shows under a Japanese locale.
for key in 'GenericName\[ja\]' 'Comment\[ja\]' 'Keywords\[ja\]=plokplok;'; do
  grep -q "^$key" "$desktop" || fail "the desktop entry lacks ${key//\\/}"
done
metainfo=$scratch/root/usr/share/metainfo/$id.metainfo.xml
# AppStream 1.0 (Debian 13) counts a name's length in bytes and warns above 40: the game's name,
# its window's title, is 17 characters and 47 bytes of UTF-8. That warning, and no other, passes.
if ! report=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1); then
  others=$(grep -E '^[EW]: ' <<<"$report" | grep -vx "W: $id:[0-9]*: component-name-too-long うぉっぼん（\[＋\]ω・｀）ぶぉっぺ" || true)
  [ -z "$others" ] && grep -q '^W: .*component-name-too-long' <<<"$report" || fail "metainfo: $report"
fi
# Software centres show each paragraph with its lines joined by a space, as AppStream reads it.
/usr/bin/python3 "$(dirname "$0")/japanese_spacing.py" metainfo "$metainfo" || fail "metainfo's Japanese has stray spaces"
# What a software centre shows before installing: how the game is played, the screen it needs,
# who makes it, what the release brings.
for wanted in '<control>pointing</control>' '<control>touch</control>' '<display_length compare="ge">600</display_length>' \
    '<developer id=' '<release version='; do
  grep -qF "$wanted" "$metainfo" || fail "metainfo lacks $wanted"
done
grep -Pzq '<release [^>]*>\s*<description>\s*<p>' "$metainfo" || fail "metainfo's release says nothing of itself"
# What a software centre shows a Japanese player: the summary, the description and the release in Japanese.
for wanted in '<summary xml:lang="ja">' '<p xml:lang="ja">'; do
  grep -qF "$wanted" "$metainfo" || fail "metainfo lacks $wanted"
done
[ "$(grep -c '<p xml:lang="ja">' "$metainfo")" -eq "$(grep -c '<p>' "$metainfo")" ] ||
  fail "metainfo has a paragraph without its Japanese"
if grep -q '<screenshot' "$metainfo"; then fail "metainfo offers a screenshot at an address the project does not have"; fi

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
while read -r f; do
  grep -qx "./$f" <<<"$contents" || fail "package lacks $f"
done <<<"$expected"
depends=$(dpkg-deb -f "$deb" Depends)
# Every library the program needs comes from a package it depends on.
dpkg-deb -x "$deb" "$scratch/unpacked"
needed=$(objdump -p "$scratch/unpacked/usr/games/plokplok" | awk '$1 == "NEEDED" {print $2}')
[ -n "$needed" ] || fail "no libraries read off the program"
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for lib in $needed; do
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ && !found {print $NF; found = 1}')
  # by the library file's own name: with merged /usr a package may list it under /lib
  owner=$( (dpkg -S "*/x86_64-linux-gnu/$(basename "$(readlink -f "$path")")" 2>/dev/null || true) | awk -F: 'NR == 1 {print $1}')
  [ -n "$owner" ] || fail "no package owns $lib ($path)"
  grep -qxF "$owner" <<<"$depended" || fail "Depends lacks $owner, which holds $lib: $depends"
done
for p in libsdl2-2.0-0 libsdl2-ttf-2.0-0 fonts-ipafont-gothic libegl1 libgles2; do
  grep -q "$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q libdecor-0-plugin-1-cairo <<<"$recommends" || fail "Recommends lacks the Wayland decorations: $recommends"
if dpkg-deb -c "$deb" | grep -q -E 'libSDL2|\.ttf$'; then fail "the package bundles a library or font"; fi
# Debian's own checker, pedantic tags included: no error, warning or pedantic tag.
tags=$(lintian --pedantic "$deb" 2>&1 | grep -v "running with root privileges" || true)
[ -z "$tags" ] || fail "lintian: $tags"
echo "installed and packaged: $(wc -l <<<"$expected") files; Depends: $depends"
