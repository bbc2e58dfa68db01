#!/usr/bin/env python3
"""Writes the zip archives the zip extractor is tested (and fuzzed) with.

Usage: make_zip_fixtures.py FOLDER

Every archive is written with Python's own zipfile module. Archives that lie
about an entry (its size or CRC) are made by changing the entry's record
before the central directory is written; names in code page 437 are made by
patching the name's bytes, since zipfile writes non-ASCII names as UTF-8.
"""

import os
import stat
import sys
import zipfile


def write(folder, name, entries, mutate=None):
    """Writes the archive NAME of ENTRIES, (name, data) pairs, deflated.

    A name ending in "/" is a folder entry; data given as ("link", target) is
    a symbolic link. MUTATE, when given, may change the entries' records
    before the central directory is written.
    """
    path = os.path.join(folder, name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for entry_name, data in entries:
            info = zipfile.ZipInfo(entry_name, date_time=(2024, 5, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode bits count
            if entry_name.endswith("/"):
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                data = b""
            elif isinstance(data, tuple):
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                data = data[1].encode()
            else:
                info.external_attr = (stat.S_IFREG | 0o644) << 16
            archive.writestr(info, data)
        if mutate:
            mutate(archive.filelist)
    return path


def patch(path, old, new):
    """Replaces every OLD in the file at PATH by NEW, of the same length."""
    assert len(old) == len(new)
    with open(path, "rb") as f:
        data = f.read()
    assert old in data
    with open(path, "wb") as f:
        f.write(data.replace(old, new))


def map_bytes(label, size=3000):
    return (label.encode() * (size // len(label) + 1))[:size]


def main(folder):
    os.makedirs(folder, exist_ok=True)

    # A map download: a readme and two maps.
    write(folder, "maps.zip", [
        ("readme.txt", b"Read me."),
        ("alps.map", map_bytes("alps")),
        ("second.map", map_bytes("second")),
    ])

    # A render style with a folder entry for its theme's folder but none for
    # the icons below it.
    write(folder, "style.zip", [
        ("style/", None),
        ("style/theme.xml", b"<rendertheme/>"),
        ("style/icons/peak.svg", b"<svg/>"),
        ("style/icons/hut.png", b"png"),
        ("style/notes.txt", b"notes"),
    ])

    # What macOS adds to archives, and a suffix in capitals.
    write(folder, "macos.zip", [
        ("alps.map", map_bytes("alps")),
        ("._alps.map", b"resource fork"),
        (".DS_Store", b"finder"),
        ("__MACOSX/", None),
        ("__MACOSX/._alps.map", b"resource fork"),
        ("sub/.DS_Store", b"finder"),
        ("sub/._lake.map", b"resource fork"),
        ("sub/lake.map", map_bytes("lake")),
        ("ALPS.MAP", map_bytes("ALPS")),
    ])

    # Names that lead out of the target, next to one that does not.
    write(folder, "hostile.zip", [
        ("../evil1.map", b"evil"),
        ("../../evil2.map", b"evil"),
        ("/tmp/evil3.map", b"evil"),
        ("C:/evil4.map", b"evil"),
        ("c:evil5.map", b"evil"),
        ("sub\\..\\..\\evil6.map", b"evil"),
        ("sub/../../evil7.map", b"evil"),
        ("..\\evil8.map", b"evil"),
        ("\\evil9.map", b"evil"),
        ("../evilfolder/", None),
        ("./sub/./good.map", map_bytes("good")),
        ("win\\path\\good2.map", map_bytes("good2")),
    ])

    # Symbolic links, and entries that would be written through them.
    write(folder, "symlinks.zip", [
        ("link", ("link", "..")),
        ("link/evil1.map", b"evil"),
        ("outlink", ("link", "/tmp")),
        ("outlink/evil2.map", b"evil"),
        ("alps.map", ("link", "../outside.map")),
        ("inside.map", map_bytes("inside")),
    ])

    # Names in UTF-8 (flagged) and in code page 437 (not flagged).
    write(folder, "names.zip", [
        ("Zürich/Höhen ✓.map", map_bytes("utf8")),
        ("Zxrich-cp437.map", map_bytes("cp437")),
    ])
    patch(os.path.join(folder, "names.zip"), b"Zxrich-cp437", b"Z\x81rich-cp437")

    # A bomb declaring a petabyte.
    def declare_petabyte(entries):
        entries[0].file_size = 1 << 50
    write(folder, "bomb-space.zip", [("huge.map", bytes(4096))], declare_petabyte)

    # An entry that inflates to far more than it declares, between two good ones.
    def understate(entries):
        entries[1].file_size = 1000
    write(folder, "bomb-overrun.zip", [
        ("first.map", map_bytes("first")),
        ("over.map", bytes(8 * 1024 * 1024)),
        ("last.map", map_bytes("last")),
    ], understate)

    # Entries whose data disagree with the directory: a wrong CRC, and a
    # declared size larger than the data.
    def corrupt(entries):
        entries[0].CRC ^= 0x1
        entries[1].file_size += 10
    write(folder, "corrupt.zip", [
        ("bad-crc.map", map_bytes("bad")),
        ("short.map", map_bytes("short")),
        ("fine.map", map_bytes("fine")),
    ], corrupt)

    # An entry that is neither file nor folder, and a flat name with
    # characters that file names may not hold.
    def make_fifo(entries):
        entries[0].external_attr = (stat.S_IFIFO | 0o644) << 16
    write(folder, "special.zip", [
        ("pipe.map", b"pipe"),
        ("maps/bad:name?.map", map_bytes("bad")),
        ("style/theme.xml", b"<rendertheme/>"),
    ], make_fifo)
    # A control character in a folder name, flagged as UTF-8 (through the
    # non-ASCII letter): in code page 437 it would read as a symbol.
    write(folder, "control.zip", [
        ("sym\x01böls/peak.png", b"png"),
        ("style/theme.xml", b"<rendertheme/>"),
    ])

    # More files than the extractor writes without a caller's maximum.
    count = int(os.environ.get("OMBRELIN_ZIP_MANY", "10001"))
    write(folder, "many.zip", [("tiles/%05d.hgt" % i, b"") for i in range(count)])

    # Not an archive at all.
    with open(os.path.join(folder, "not-a-zip.zip"), "wb") as f:
        f.write(b"PK\x03\x04 but nothing else")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
