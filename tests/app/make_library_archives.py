#!/usr/bin/env python3
"""Writes the zip archives the map and style imports are tested with.

Usage: make_library_archives.py FOLDER OUTSIDE MAPFILE

MAPFILE is a Mapsforge map written by the map fixture writer; OUTSIDE is a
folder beside the import targets that nothing may ever reach. Every hostile
archive holds one bad entry before a good one, so that an import either
refuses the whole archive or loses only the bad entry.

Archives are written with Python's zipfile module; links get their Unix mode
bits, and an entry lies about its size by having its record changed before
the central directory is written.
"""

import os
import stat
import sys
import zipfile

THEME = b'<?xml version="1.0" encoding="UTF-8"?>\n<rendertheme version="5"/>\n'
# A 1 x 1 PNG.
SYMBOL = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201a5d7e1"
    "ca0000000049454e44ae426082")


def write(path, entries, mutate=None):
    """Writes the archive PATH of ENTRIES, (name, data) pairs, deflated.

    Data given as ("link", target) is a symbolic link; data given as an int
    is that many zero bytes, streamed; MUTATE may change the entries' records
    before the central directory is written.
    """
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, allowZip64=True) as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 5, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode bits count
            if isinstance(data, tuple):
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, data[1].encode())
            elif isinstance(data, int):
                info.external_attr = (stat.S_IFREG | 0o644) << 16
                # The fastest level: zeros deflate at any level to almost
                # nothing, and a gigabyte at the default one takes half a
                # minute of a processor.
                info._compresslevel = 1
                chunk = bytes(1 << 20)
                with archive.open(info, "w", force_zip64=True) as out:
                    for _ in range(data // len(chunk)):
                        out.write(chunk)
            else:
                info.external_attr = (stat.S_IFREG | 0o644) << 16
                archive.writestr(info, data)
        if mutate:
            mutate(archive.filelist)


def main(folder, outside, map_file):
    os.makedirs(folder, exist_ok=True)
    with open(map_file, "rb") as f:
        city = f.read()
    theme = ("style/theme.xml", THEME)
    symbol = ("style/symbols/peak.png", SYMBOL)

    def path(name):
        return os.path.join(folder, name)

    # Maps.
    write(path("map.zip"), [("readme.txt", b"Read me."), ("city.map", city)])
    write(path("two-maps.zip"), [("sub/folder/first.map", city), ("second.map", city)])
    write(path("upper.zip"), [("CITY.MAP", city)])
    write(path("text.zip"), [("readme.txt", b"Read me.")])
    write(path("not-a-map.zip"), [("broken.map", b"not a map at all")])

    # Styles.
    write(path("style.zip"), [theme, symbol])
    write(path("two-themes.zip"), [("one/first.xml", THEME), ("one/peak.png", SYMBOL),
                                   ("two/second.xml", THEME)])
    write(path("symbols-only.zip"), [symbol])

    # Hostile archives: (name, bad map entry, bad style entry, mutate).
    def declare(size):
        def mutate(entries):
            entries[0].file_size = size
        return mutate

    sentinel = os.path.join(outside, "sentinel")
    hostile = [
        ("dotdot", ("../evil.map", city), ("../evil.xml", THEME), None),
        ("absolute", (os.path.join(outside, "evil.map"), city),
         (os.path.join(outside, "evil.xml"), THEME), None),
        ("backslash", ("..\\..\\outside\\evil.map", city), ("..\\..\\outside\\evil.xml", THEME), None),
        ("link", ("evil.map", ("link", sentinel)), ("style/evil.xml", ("link", sentinel)), None),
        ("declared-terabyte", ("huge.map", bytes(4096)), ("style/huge.png", bytes(4096)), declare(1 << 40)),
        ("overrun", ("over.map", bytes(8 << 20)), ("style/over.png", bytes(8 << 20)), declare(1000)),
        ("zeros", ("zeros.map", 1 << 30), ("style/zeros.png", 1 << 30), None),
    ]
    for name, bad_map, bad_style, mutate in hostile:
        write(path("hostile-%s-map.zip" % name), [bad_map, ("good.map", city)], mutate)
        write(path("hostile-%s-style.zip" % name), [bad_style, theme, symbol], mutate)
    # A link to a folder outside, then a file written through it.
    write(path("hostile-linkfolder-style.zip"),
          [("style/out", ("link", outside)), ("style/out/evil.png", SYMBOL), theme, symbol])
    many = [("style/tiles/%05d.png" % i, b"") for i in range(20000)]
    write(path("hostile-many-style.zip"), many + [theme])
    write(path("hostile-many-map.zip"), [("tiles/%05d.txt" % i, b"") for i in range(20000)]
          + [("good.map", city)])


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
