#!/usr/bin/env python3
"""Draws the 44 barcode strip images of the BARCODE skin tag into html/images/.

Each image is one part of an EAN/UPC symbol: B (blank margin), B0-B9 (the
leading digit of an EAN-13 code, shown left of the symbol), S, M and E (start,
centre and end guards, with longer bars), L0-L9 and G0-G9 (left-half digits in
the sets A and B of ISO/IEC 15420), R0-R9 (right-half digits, set C). Digit
images show their digit under the bars. Every module is 2 pixels wide; all
images are 64 pixels high, so a strip scales evenly with the tag's HEIGHT.
Run from the repository's top folder: scripts/make_barcode_images.py
"""
import os
import struct
import zlib

L = ["0001101", "0011001", "0010011", "0111101", "0100011",
     "0110001", "0101111", "0111011", "0110111", "0001011"]
G = ["0100111", "0110011", "0011011", "0100001", "0011101",
     "0111001", "0000101", "0010001", "0001001", "0010111"]
R = ["1110010", "1100110", "1101100", "1000010", "1011100",
     "1001110", "1010000", "1000100", "1001000", "1110100"]

# A 5x7 pixel font of the ten digits.
FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}

MODULE = 2
HEIGHT = 64
BAR = 52        # bar height of digit images; guards run the full height
TEXT_TOP = 55   # first row of the digit glyph


def png(width, height, pixels):
    """A greyscale PNG of rows of 0 (black) / 255 (white) values."""
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def image(modules, bar_height, digit=None, width_modules=None):
    width = MODULE * (width_modules or len(modules))
    rows = [[255] * width for _ in range(HEIGHT)]
    for i, m in enumerate(modules):
        if m == "1":
            for y in range(bar_height):
                for x in range(i * MODULE, (i + 1) * MODULE):
                    rows[y][x] = 0
    if digit is not None:
        glyph = FONT[digit]
        left = (width - 5) // 2
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == "1" and TEXT_TOP + gy < HEIGHT:
                    rows[TEXT_TOP + gy][left + gx] = 0
    return png(width, HEIGHT, rows)


def main():
    out = os.path.join("html", "images")
    os.makedirs(out, exist_ok=True)
    images = {
        "B": image("0" * 9, 0),
        "S": image("101", HEIGHT),
        "M": image("01010", HEIGHT),
        "E": image("101", HEIGHT),
    }
    for d in range(10):
        s = str(d)
        images["B" + s] = image("0" * 9, 0, s)
        images["L" + s] = image(L[d], BAR, s)
        images["G" + s] = image(G[d], BAR, s)
        images["R" + s] = image(R[d], BAR, s)
    for name, data in sorted(images.items()):
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(data)
    print("wrote %d images to %s" % (len(images), out))


if __name__ == "__main__":
    main()
