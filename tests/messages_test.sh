#!/usr/bin/env bash
# Every message the game's code says (through Tr) is in its Japanese catalogue, translated, not
# fuzzy, with its "%s"s: the programs' messages (C++ of the Linux and Windows backends) in
# po/ja.po, the page's (its C++ and its script) in po/page/ja.po.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$src"

# The messages of the given sources, C++ and JavaScript, as a template; fails on too few.
extract() {  # OUT FEWEST SOURCE...
  local out=$1 fewest=$2 cpp=() js=()
  shift 2
  for f in "$@"; do case "$f" in *.js) js+=("$f") ;; *) cpp+=("$f") ;; esac; done
  local join=()
  # Each language's messages joined into one template (xgettext writes none where it finds none).
  [ ${#cpp[@]} -eq 0 ] || xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr -o "$out" "${cpp[@]}"
  [ -f "$out" ] && join=(--join-existing)
  [ ${#js[@]} -eq 0 ] ||
    xgettext "${join[@]}" --from-code=UTF-8 --language=JavaScript --keyword= --keyword=Tr -o "$out" "${js[@]}"
  [ -f "$out" ] || { echo "no messages at all in $*" >&2; exit 1; }
  local said
  said=$(($(grep -c '^msgid "' "$out") - 1))
  [ "$said" -ge "$fewest" ] || { echo "only $said messages found in $*: is the keyword Tr still used?" >&2; exit 1; }
  echo "$said"
}

mapfile -t programs < <(find src -name '*.cpp' -not -path 'src/platform/web/*' | sort)
mapfile -t page < <(find src/platform/web -name '*.cpp' -o -name '*.js' | sort)
for domain in "po/ja.po|$work/programs.pot|12|${programs[*]}" "po/page/ja.po|$work/page.pot|3|${page[*]}"; do
  IFS='|' read -r catalogue template fewest sources <<<"$domain"
  # shellcheck disable=SC2086  # the sources' names have no spaces
  said=$(extract "$template" "$fewest" $sources)
  # Each message of the code has its Japanese (msgcmp fails on one missing or untranslated).
  msgcmp "$catalogue" "$template"
  # No fuzzy or untranslated entry, and the "%s"s of c-format messages kept.
  stats=$(msgfmt --check --statistics -o /dev/null "$catalogue" 2>&1) || { echo "$stats" >&2; exit 1; }
  case "$stats" in
    *fuzzy*|*untranslated*) echo "$catalogue: $stats" >&2; exit 1 ;;
  esac
  # And of every message, whatever its flags: the tables for Windows and the page refuse otherwise.
  /usr/bin/python3 tools/po_tables.py js "$catalogue" "$work/table.js"
  echo "$catalogue: $stats; $said messages in the code"
done
