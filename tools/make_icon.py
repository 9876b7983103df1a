#!/usr/bin/env python3
"""Draws the program's icon, a burst of stars on a night-sky tile, as a PNG.

    make_icon.py SIZE OUT.png
"""
import math
import struct
import sys
import zlib

# Star colours of the burst's rings, inner to outer (linear 0..1 RGB).
RINGS = [
    ((1.0, 0.85, 0.45), 0.20, 12),
    ((1.0, 0.45, 0.25), 0.33, 18),
    ((0.55, 0.75, 1.0), 0.43, 24),
]


def tile_alpha(x, y, size):
    """Coverage of a rounded square tile at pixel (x, y), antialiased."""
    r = size * 0.18
    m = size * 0.03
    cx = min(max(x + 0.5, m + r), size - m - r)
    cy = min(max(y + 0.5, m + r), size - m - r)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r
    return min(max(0.5 - d, 0.0), 1.0)


def draw(size):
    light = [[0.0, 0.0, 0.0] for _ in range(size * size)]
    centre = size / 2.0
    sigma = max(size / 160.0, 0.45)
    reach = int(math.ceil(3 * sigma)) + 1

    def splat(px, py, colour, strength):
        for y in range(max(int(py) - reach, 0), min(int(py) + reach + 1, size)):
            for x in range(max(int(px) - reach, 0), min(int(px) + reach + 1, size)):
                w = strength * math.exp(-((x + 0.5 - px) ** 2 + (y + 0.5 - py) ** 2) / (2 * sigma * sigma))
                cell = light[y * size + x]
                for c in range(3):
                    cell[c] += w * colour[c]

    for colour, radius, count in RINGS:
        for i in range(count):
            angle = 2 * math.pi * (i + 0.5 * (count % 2)) / count
            steps = max(int(size * radius / 2), 4)
            for s in range(steps + 1):
                f = s / steps
                # A star falls a little as it flies out; its trail fades behind it.
                r = size * radius * f
                px = centre + r * math.cos(angle)
                py = centre - r * math.sin(angle) + size * 0.06 * f * f
                splat(px, py, colour, 0.05 + 0.45 * f ** 4)
            r = size * radius
            splat(centre + r * math.cos(angle), centre - r * math.sin(angle) + size * 0.06, colour, 2.0)
    splat(centre, centre, (1.0, 0.95, 0.8), 3.0)

    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            a = tile_alpha(x, y, size)
            t = y / size
            sky = (0.01 + 0.03 * t, 0.02 + 0.04 * t, 0.08 + 0.10 * t)
            cell = light[y * size + x]
            rgb = [1.0 - math.exp(-(sky[c] + cell[c])) for c in range(3)]
            row += bytes(int(round(255 * v)) for v in rgb)
            row.append(int(round(255 * a)))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: make_icon.py SIZE OUT.png\n")
        return 2
    size = int(sys.argv[1])
    with open(sys.argv[2], "wb") as out:
        out.write(png(size, draw(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
