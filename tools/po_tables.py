#!/usr/bin/python3
"""Makes the game's message tables for Windows and the browser from a gettext catalogue.

  po_tables.py rc po/ja.po out.rc        a string table per language (English, Japanese) for windres
  po_tables.py js po/page/ja.po out.js   the Japanese as a script object keyed by the English

Linux reads the same catalogue through gettext (msgfmt makes its .mo). A message without a
translation, or a fuzzy one, stops the build: every message is shown in both languages.
"""
import json
import os
import sys

import polib

FIRST_ID = 1000  # the string table's ids: FIRST_ID + the message's place in the catalogue


def messages(path):
    catalogue = polib.pofile(path)
    missing = [e.msgid for e in catalogue if not e.obsolete and (not e.msgstr or "fuzzy" in e.flags)]
    if missing:
        sys.exit(f"{path}: not translated: {missing[0]!r}" + (f" and {len(missing) - 1} more" if len(missing) > 1 else ""))
    for e in catalogue:
        if not e.obsolete and e.msgid.count("%s") != e.msgstr.count("%s"):
            sys.exit(f"{path}: the translation of {e.msgid!r} does not keep its %s")
    return [(e.msgid, e.msgstr) for e in catalogue if not e.obsolete]


def rc_string(text):
    # windres reads the file as UTF-8 (the code_page pragma); a quote is written twice.
    return '"' + text.replace("\\", "\\\\").replace('"', '""').replace("\n", "\\n") + '"'


def rc_table(pairs):
    out = ["// The game's messages in English and Japanese, made by tools/po_tables.py.",
           "#include <winresrc.h>", "#pragma code_page(65001)"]
    for language, pick in (("LANG_ENGLISH, SUBLANG_ENGLISH_US", 0), ("LANG_JAPANESE, SUBLANG_DEFAULT", 1)):
        out += [f"LANGUAGE {language}", "STRINGTABLE", "BEGIN"]
        out += [f"  {FIRST_ID + i} {rc_string(pair[pick])}" for i, pair in enumerate(pairs)]
        out += ["END"]
    return "\n".join(out) + "\n"


def js_table(pairs):
    table = json.dumps(dict(pairs), ensure_ascii=False, indent=1, sort_keys=True)
    return ("// The page's texts in Japanese, keyed by their English: made by tools/po_tables.py.\n"
            f"const plokJapanese = {table};\n")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("rc", "js"):
        sys.exit("usage: po_tables.py rc|js CATALOGUE.po OUTPUT")
    pairs = messages(sys.argv[2])
    text = rc_table(pairs) if sys.argv[1] == "rc" else js_table(pairs)
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[3])), exist_ok=True)
    with open(sys.argv[3], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
