#!/usr/bin/env python3
"""Draws the loader command's button image: 16 x 16 pixels, RGBA, a blue
rounded square with a white triangle pointing right, transparent corners.
Writes loader/loaderButton.png (or the path given)."""
import struct
import sys
import zlib


def pixel(x, y):
    # Rounded square 1..14 with a corner radius of 3.
    cx = min(max(x + 0.5, 4.0), 12.0)
    cy = min(max(y + 0.5, 4.0), 12.0)
    d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
    if d > 3.5 or x < 1 or y < 1 or x > 14 or y > 14:
        return (0, 0, 0, 0)
    alpha = 255 if d <= 2.5 else int(255 * (3.5 - d))
    # The triangle: from (5, 4) to (5, 12) to (12, 8).
    px, py = x + 0.5, y + 0.5
    if px >= 5 and abs(py - 8) <= (12 - px) * 4.0 / 7.0:
        return (255, 255, 255, alpha)
    return (32, 96, 192, alpha)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "loader/loaderButton.png"
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(16)) for y in range(16))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
