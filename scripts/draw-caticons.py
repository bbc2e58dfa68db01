#!/usr/bin/env python3
"""Draws the built-in waypoint and direction icons into src/resources/caticons.

Usage: draw-caticons.py [FOLDER]

Every icon is a 64 x 64 RGBA PNG drawn from a shape function, four times
supersampled for smooth edges, with nothing but the standard library. The track
category icons beside them come from tools/draw-category-icons (see the
README.md of that folder).
"""

import math
import os
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4


def pin(x, y):
    """A map pin: a circle of radius 20 at (32, 24) drawn down to a point at (32, 60)."""
    dx, dy = x - 32, y - 24
    if dx * dx + dy * dy <= 20 * 20:
        return "body" if dx * dx + dy * dy > 8 * 8 else "hole"
    # The two tangents from the tip to the circle bound the lower part.
    if 24 <= y <= 60:
        half = 20 * (60 - y) / 36 * 1.07
        return "body" if abs(dx) <= half else None
    return None


def arrow(x, y, notch):
    """A navigation arrow pointing up, with a notch of depth NOTCH at its base."""
    if not 6 <= y <= 58:
        return None
    half = (y - 6) / 52 * 24
    if abs(x - 32) > half:
        return None
    if y > 58 - notch * (1 - abs(x - 32) / 24):
        return None
    return "body"


def magnifier(x, y):
    dx, dy = x - 26, y - 26
    r = math.hypot(dx, dy)
    if 12 <= r <= 18:
        return "body"
    if r < 12:
        return "hole"
    # The handle, a thick line from (38, 38) to (56, 56).
    t = ((x - 38) + (y - 38)) / 2
    if 0 <= t <= 18 and abs((x - 38) - (y - 38)) <= 8:
        return "body"
    return None


def render(shape, body, hole=(255, 255, 255)):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    part = shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if part:
                        colour = body if part == "body" else hole
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            n = SAMPLES * SAMPLES
            alpha = acc[3] // n
            if alpha:
                cover = acc[3] // 255
                row += bytes([acc[0] // cover, acc[1] // cover, acc[2] // cover, alpha])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(b"".join(rows))


def png(raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


ICONS = {
    "marker_red.png": lambda: render(pin, (211, 47, 47)),
    "marker_blue.png": lambda: render(pin, (30, 100, 200)),
    "marker_green.png": lambda: render(pin, (46, 140, 60)),
    "marker_search.png": lambda: render(magnifier, (90, 60, 160), (235, 230, 250)),
    "location_dir_marker.png": lambda: render(lambda x, y: arrow(x, y, 14), (30, 100, 200)),
    "location_dir_marker_2.png": lambda: render(lambda x, y: arrow(x, y, 0), (211, 47, 47)),
}


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, draw in ICONS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(draw())


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "resources", "caticons"))
