#!/usr/bin/env bash
# Every message the game's code says (C++ and the page's script, through Tr) is in the Japanese
# catalogue, translated, not fuzzy, with its "%s"s; and the catalogue compiles cleanly.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$src"
mapfile -t cpp < <(find src -name '*.cpp' | sort)
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr -o "$work/cpp.pot" "${cpp[@]}"
xgettext --from-code=UTF-8 --language=JavaScript --keyword= --keyword=Tr -o "$work/page.pot" src/platform/web/platform.js
msgcat -o "$work/plokplok.pot" "$work/cpp.pot" "$work/page.pot"
said=$(grep -c '^msgid "' "$work/plokplok.pot")
[ "$said" -gt 15 ] || { echo "only $((said - 1)) messages found in the code: is the keyword Tr still used?" >&2; exit 1; }

# Each message of the code has its Japanese (msgcmp fails on one missing or untranslated).
msgcmp po/ja.po "$work/plokplok.pot"

# No fuzzy or untranslated entry, and the "%s"s of c-format messages kept.
stats=$(msgfmt --check --statistics -o /dev/null po/ja.po 2>&1)
case "$stats" in
  *fuzzy*|*untranslated*) echo "po/ja.po: $stats" >&2; exit 1 ;;
esac
# And of every message, whatever its flags: the tables for Windows and the page refuse otherwise.
/usr/bin/python3 tools/po_tables.py js po/ja.po "$work/messages.js"
echo "$stats; $((said - 1)) messages in the code"
