#!/usr/bin/env python3
"""Draws the pictures of the offline HTML site into html/images/ and html/common/.

html/images/: reset.png (the list's reset button), twisty-clsd.png and
twisty-open.png (a box set's closed and open child list), boxchild.png and
boxchild2.png (the tree lines before a box set's last and other children),
downsimple.png and upsimple.png (the sort direction of a column), blank.png
(a column that is not sorted; the list scripts test its name) and TRVicon.ico.
html/common/: the small-screen list's iPhoneArrow.png, iPhoneBackButton.png,
iPhoneButton.png, iPhoneGoButton.png, iPhoneToolbar.png and pinstripes.png.
Run from the repository's top folder: scripts/make_site_images.py
"""
import os
import struct
import zlib


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


CLEAR = (0, 0, 0, 0)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def triangle(width, height, colour, pointing):
    """A filled triangle pointing right, down or up."""
    def pixel(x, y):
        if pointing == "right":
            half = (height - 1) / 2.0
            inside = x <= (width - 1) * (1 - abs(y - half) / half) if half else True
        else:
            row = y if pointing == "down" else height - 1 - y
            half = (width - 1) / 2.0
            inside = abs(x - half) <= half * (1 - row / float(height))
        return colour if inside else CLEAR
    return png(width, height, pixel)


def rounded(width, height, top, bottom, border, radius, arrow=0):
    """A rounded button with a vertical gradient; arrow > 0 cuts a point on its left."""
    def pixel(x, y):
        left = 0
        if arrow:
            mid = (height - 1) / 2.0
            left = int(arrow * abs(y - mid) / mid)
            if x < left:
                return CLEAR
        cx = min(max(x, left + radius), width - 1 - radius)
        cy = min(max(y, radius), height - 1 - radius)
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        if d > radius + 0.5 and not arrow:
            return CLEAR
        if d > radius + 0.5 and x >= left + radius:
            return CLEAR
        colour = mix(top, bottom, y / float(height - 1))
        edge = x == left or x == width - 1 or y == 0 or y == height - 1 or d > radius - 0.5
        return border if edge else colour
    return png(width, height, pixel)


def reset_picture():
    """A grey circle with a white cross."""
    def pixel(x, y):
        d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
        if d > 7.5:
            return CLEAR
        on_cross = abs((x - 7.5) - (y - 7.5)) < 1.2 or abs((x - 7.5) + (y - 7.5)) < 1.2
        if on_cross and d < 5:
            return (255, 255, 255, 255)
        return (128, 128, 128, 255)
    return png(16, 16, pixel)


def tree_line(last):
    """The tree lines before a box set's child: an L (last child) or a T."""
    grey = (150, 150, 150, 255)

    def pixel(x, y):
        vertical = x == 7 and (y <= 8 or not last)
        horizontal = y == 8 and x >= 7
        return grey if vertical or horizontal else CLEAR
    return png(16, 16, pixel)


def icon():
    """TRVicon.ico: a 32x32 PNG picture in an icon file (a film frame with a T)."""
    dark, light, hole = (40, 60, 110, 255), (230, 235, 245, 255), (255, 255, 255, 255)

    def pixel(x, y):
        if x < 2 or x > 29 or y < 2 or y > 29:
            return CLEAR
        if x < 7 or x > 24:
            return hole if (y - 3) % 5 < 2 and (x in (4, 5) or x in (26, 27)) else dark
        if 9 <= y <= 11 and 10 <= x <= 21 or 9 <= y <= 24 and 14 <= x <= 17:
            return dark
        return light
    data = png(32, 32, pixel)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(data), 6 + 16)
    return header + entry + data


def main():
    images = os.path.join("html", "images")
    common = os.path.join("html", "common")
    os.makedirs(images, exist_ok=True)
    os.makedirs(common, exist_ok=True)
    black = (60, 60, 60, 255)
    blue_top, blue_bottom = (120, 150, 200, 255), (60, 90, 150, 255)
    grey_top, grey_bottom = (250, 250, 250, 255), (200, 205, 215, 255)
    files = {
        os.path.join(images, "reset.png"): reset_picture(),
        os.path.join(images, "twisty-clsd.png"): triangle(9, 9, black, "right"),
        os.path.join(images, "twisty-open.png"): triangle(9, 9, black, "down"),
        os.path.join(images, "boxchild.png"): tree_line(True),
        os.path.join(images, "boxchild2.png"): tree_line(False),
        os.path.join(images, "downsimple.png"): triangle(9, 5, black, "down"),
        os.path.join(images, "upsimple.png"): triangle(9, 5, black, "up"),
        os.path.join(images, "blank.png"): png(9, 5, lambda x, y: CLEAR),
        os.path.join(images, "TRVicon.ico"): icon(),
        os.path.join(common, "iPhoneArrow.png"): png(
            10, 13, lambda x, y: (130, 130, 130, 255) if abs((x - 2) - abs(y - 6)) < 1.5 and x >= 1 else CLEAR),
        os.path.join(common, "iPhoneBackButton.png"): rounded(36, 30, blue_top, blue_bottom, (40, 60, 100, 255), 5,
                                                               arrow=10),
        os.path.join(common, "iPhoneButton.png"): rounded(30, 30, blue_top, blue_bottom, (40, 60, 100, 255), 5),
        os.path.join(common, "iPhoneGoButton.png"): rounded(30, 30, (110, 190, 110, 255), (40, 130, 40, 255),
                                                             (30, 90, 30, 255), 5),
        os.path.join(common, "iPhoneToolbar.png"): png(
            1, 44, lambda x, y: mix((176, 188, 205, 255), (109, 132, 162, 255), y / 43.0)),
        os.path.join(common, "pinstripes.png"): png(
            7, 1, lambda x, y: (197, 204, 211, 255) if x < 5 else (203, 210, 216, 255)),
    }
    for path, data in sorted(files.items()):
        with open(path, "wb") as f:
            f.write(data)
    print("wrote %d pictures" % len(files))


if __name__ == "__main__":
    main()
