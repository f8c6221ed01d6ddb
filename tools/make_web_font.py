#!/usr/bin/python3
"""Writes packaging/web/plokgothic.woff2, the characters the game draws cut from IPAPGothic, and
packaging/web/font-licence.txt beside it.

Run by hand after changing the art, the title or the score line (Debian packages fonttools and
python3-brotli, fonts-ipafont-gothic). The result is the same file byte for byte on every run.
Usage: make_web_font.py [OUTPUT_DIR]  (default packaging/web/)
Under the IPA Font License a subset is a derived font: it carries a name of its own, "Plok
Gothic", and ships under the same licence (packaging/web/font-licence.txt).
"""
import pathlib
import re
import sys

from fontTools import subset

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE_FONT = pathlib.Path("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf")
SOURCE_LICENCE = pathlib.Path("/usr/share/doc/fonts-ipafont-gothic/copyright")
OUTPUT_DIR = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "packaging" / "web"
OUTPUT = OUTPUT_DIR / "plokgothic.woff2"
LICENCE = OUTPUT_DIR / "font-licence.txt"
FAMILY = "Plok Gothic"

LICENCE_HEADER = """\
Plok Gothic (plokgothic.woff2) is a subset of the font IPAPGothic (IPA P Gothic, version 003.03)
that holds only the characters this game draws. It is a Derived Program under the IPA Font
License Agreement v1.0 below, and is licensed under the terms of that agreement.

The original font: https://moji.or.jp/ipafont/ (on Debian, the package fonts-ipafont-gothic,
file ipagp.ttf). The subset is made from it by tools/make_web_font.py in the game's source.

To draw the game with the original font instead: put ipagp.ttf beside index.html and, in the
@font-face rule of page.css, replace
    url("plokgothic.<digest>.woff2") format("woff2")
with
    url("ipagp.ttf") format("truetype")

"""


def drawn_characters():
    """Every printable ASCII character, and every other character of the game's string literals."""
    source = (ROOT / "src" / "UMain.cpp").read_text(encoding="utf-8")
    characters = {chr(c) for c in range(0x20, 0x7F)}
    for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', source):
        for escape in re.findall(r"\\u([0-9A-Fa-f]{4})", literal):
            characters.add(chr(int(escape, 16)))
    return sorted(characters)


def rename(font):
    """Replaces the family and face names, in every language, with the subset's own."""
    names = font["name"]
    names.names = [n for n in names.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 18)]
    for name_id, text in ((1, FAMILY), (2, "Regular"), (3, FAMILY + " Regular"), (4, FAMILY),
                          (6, FAMILY.replace(" ", "") + "-Regular")):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)


def licence_text():
    """The IPA Font License Agreement v1.0 as the Debian package's copyright file gives it."""
    lines = SOURCE_LICENCE.read_text(encoding="utf-8").splitlines()
    start = len(lines) - lines[::-1].index("License: IPA-1")  # the stand-alone paragraph, not a Files one
    body = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        body.append("" if line == " ." else line[1:])
    return "\n".join(body) + "\n"


def main():
    options = subset.Options()
    options.flavor = "woff2"
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.recalc_timestamp = False  # keep the source's dates: the same bytes on every run
    # fontTools 4.57 (Debian 13) drops the OS/2 code-page bits of absent scripts by default; the
    # subset keeps the source's, so every fontTools makes the same bytes.
    options.prune_codepage_ranges = False
    font = subset.load_font(str(SOURCE_FONT), options, dontLoadGlyphNames=True)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(drawn_characters()))
    subsetter.subset(font)
    rename(font)
    subset.save_font(font, str(OUTPUT), options)
    LICENCE.write_text(LICENCE_HEADER + licence_text(), encoding="utf-8")
    print(f"{OUTPUT}: {OUTPUT.stat().st_size} bytes, {len(drawn_characters())} characters")
    return 0


if __name__ == "__main__":
    sys.exit(main())
