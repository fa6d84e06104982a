#!/usr/bin/env python3
"""Builds tolvex.ico, the Windows application icon, from the XPM drawings
that the Linux window uses (ui/fltk/icons): one 32 x 32 and one 16 x 16
image, 4 bits per pixel (16 colours), "None" pixels transparent.

Run from anywhere: python3 ui/win32/make_icon.py; it rewrites
ui/win32/tolvex.ico. The .ico is committed, so builds need no Python."""

import pathlib
import re
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent
ICONS = HERE.parent / "fltk" / "icons"


def read_xpm(path):
    """Returns (width, height, rows of (r, g, b) or None)."""
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', path.read_text())
    width, height, ncolors, cpp = map(int, strings[0].split()[:4])
    palette = {}
    for line in strings[1 : 1 + ncolors]:
        key, colour_fields = line[:cpp], line[cpp:].split()
        value = colour_fields[colour_fields.index("c") + 1]
        palette[key] = (
            None
            if value.lower() == "none"
            else tuple(int(value[i : i + 2], 16) for i in (1, 3, 5))
        )
    rows = []
    for line in strings[1 + ncolors : 1 + ncolors + height]:
        rows.append([palette[line[i : i + cpp]] for i in range(0, width * cpp, cpp)])
    return width, height, rows


def dib(width, height, rows, colours):
    """A BITMAPINFOHEADER image as an .ico holds it: 16-entry palette, XOR
    bits bottom-up, then the 1-bit AND mask (set = transparent)."""
    header = struct.pack(
        "<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0
    )
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    palette += b"\0\0\0\0" * (16 - len(colours))
    xor = b""
    mask = b""
    stride4 = (width * 4 + 31) // 32 * 4
    stride1 = (width + 31) // 32 * 4
    for row in reversed(rows):
        nibbles = [colours.index(p) if p else 0 for p in row]
        line = bytes(
            (nibbles[i] << 4) | (nibbles[i + 1] if i + 1 < width else 0)
            for i in range(0, width, 2)
        )
        xor += line.ljust(stride4, b"\0")
        bits = 0
        out = bytearray()
        for i, p in enumerate(row):
            bits = (bits << 1) | (p is None)
            if i % 8 == 7:
                out.append(bits)
                bits = 0
        mask += bytes(out).ljust(stride1, b"\0")
    return header + palette + xor + mask


def main():
    images = []
    for size in (32, 16):
        width, height, rows = read_xpm(ICONS / f"tolvex_{size}.xpm")
        # Black first: transparent pixels are index 0 under the AND mask.
        colours = [(0, 0, 0)]
        for row in rows:
            for p in row:
                if p and p not in colours:
                    colours.append(p)
        if len(colours) > 16:
            sys.exit(f"tolvex_{size}.xpm has more than 16 colours")
        images.append((width, height, dib(width, height, rows, colours)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for width, height, image in images:
        directory += struct.pack(
            "<BBBBHHII", width, height, 16, 0, 1, 4, len(image), offset + len(data)
        )
        data += image
    (HERE / "tolvex.ico").write_bytes(directory + data)


if __name__ == "__main__":
    main()
