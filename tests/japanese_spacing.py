#!/usr/bin/env python3
"""Finds spaces a Japanese reader would not write in Japanese text as readers get it: between two
Japanese characters, or after Japanese punctuation. (A half-width space between Japanese and a
Latin word, a number or a file name is the convention kept.)

  japanese_spacing.py metainfo FILE   the xml:lang="ja" texts, their lines joined as AppStream
                                      joins them (whitespace runs made one space)
  japanese_spacing.py markdown FILE   the paragraphs of the section headed "## 日本語", their
                                      lines joined as Markdown renders a soft line break (a space)
  japanese_spacing.py text FILE       each line as it stands, as man renders a page
Prints each fault and exits 1 when there is any."""
import re
import sys
import xml.etree.ElementTree as ElementTree

JAPANESE = "\u3000-\u303f\u3040-\u30ff\u3400-\u9fff\uff01-\uff60"
PUNCTUATION = "\u3001\u3002\u300c-\u300f\u30fb\uff08\uff09\uff0c\uff1a\uff01\uff1f"
FAULTS = re.compile(f"[{JAPANESE}] +(?=[{JAPANESE}])|[{PUNCTUATION}] +(?=\\S)")
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def metainfo_texts(path):
    for element in ElementTree.parse(path).iter():
        if element.get(XML_LANG) == "ja":
            yield " ".join("".join(element.itertext()).split())


def markdown_paragraphs(path):
    text = open(path, encoding="utf-8").read()
    section = text.split("## 日本語", 1)[1].split("\n## ", 1)[0]
    for paragraph in re.split(r"\n\s*\n", section):
        # A list item is a paragraph of its own.
        for item in re.split(r"\n(?=- )", paragraph):
            if item.strip():
                yield " ".join(line.strip() for line in item.splitlines())


def text_lines(path):
    for line in open(path, encoding="utf-8"):
        yield line.strip()


def main():
    kind, path = sys.argv[1], sys.argv[2]
    texts = {"metainfo": metainfo_texts, "markdown": markdown_paragraphs, "text": text_lines}[kind](path)
    faults = 0
    for text in texts:
        for fault in FAULTS.finditer(text):
            start = max(fault.start() - 12, 0)
            print(f"{path}: a space in Japanese text: …{text[start:fault.end() + 12]}…")
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
