#!/usr/bin/env python3
"""Zips a folder so that the same files give the same bytes wherever and whenever it runs: the
members sorted by name under one top folder, each dated SOURCE_DATE_EPOCH (or 1980-01-01, the
earliest a zip can hold), with plain 0644 permissions and no owner, compressed at level 9.

Usage: reproducible_zip.py OUTPUT.zip FOLDER TOP_FOLDER_NAME
"""
import os
import pathlib
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 4:
        print("usage: reproducible_zip.py OUTPUT.zip FOLDER TOP_FOLDER_NAME", file=sys.stderr)
        return 2
    output, folder, top = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)
    date = time.gmtime(epoch)[:6]
    files = sorted(p for p in folder.rglob("*") if p.is_file())
    if not files:
        print(f"reproducible_zip.py: nothing in {folder}", file=sys.stderr)
        return 1
    with zipfile.ZipFile(output, "w") as archive:
        for path in files:
            member = zipfile.ZipInfo(f"{top}/{path.relative_to(folder).as_posix()}", date_time=date)
            member.compress_type = zipfile.ZIP_DEFLATED
            member.external_attr = 0o100644 << 16
            member.create_system = 3  # Unix, so the permissions above are read as such
            archive.writestr(member, path.read_bytes(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
