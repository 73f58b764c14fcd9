#!/usr/bin/env python3
"""JPEG pictures for the Windows program's copy checks, and what a copy shows.

  jpeg_tools.py make DIR     writes o1.jpg ... o8.jpg: one upright picture,
                             96 x 48 with a red top-left corner, stored turned
                             as each Exif orientation asks, with Exif (APP1),
                             APP13 and a comment (COM) besides; and big.jpg,
                             1000 x 600, red in the top-left corner
  jpeg_tools.py photos DIR N writes p1.jpg ... pN.jpg, 4000 x 3000 (12 MP)
  jpeg_tools.py look FILE    prints "WxH corner=ok|<r,g,b> markers=FF.."
                             (the top-left corner as shown, and the file's
                             APPn and COM markers in order)
"""
import os
import struct
import subprocess
import sys

W, H = 96, 48


def upright(x, y):
    if x < 24 and y < 12:
        return (230, 20, 20)  # red corner
    return (40, 90, 200) if x >= W // 2 else (200, 200, 60)


# Where the shown pixel (x, y) lies in a picture stored for orientation o.
def stored_size(o):
    return (W, H) if o <= 4 else (H, W)


def shown_from_stored(o, sx, sy, sw, sh):
    # The pixel shown at (x, y) for stored pixel (sx, sy).
    return {
        1: (sx, sy),
        2: (sw - 1 - sx, sy),
        3: (sw - 1 - sx, sh - 1 - sy),
        4: (sx, sh - 1 - sy),
        5: (sy, sx),
        6: (sh - 1 - sy, sx),
        7: (sh - 1 - sy, sw - 1 - sx),
        8: (sy, sw - 1 - sx),
    }[o]


def exif(o):
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1)
    tiff += struct.pack(">HHIHH", 0x0112, 3, 1, o, 0) + struct.pack(">I", 0)
    body = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body


def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


def make(folder):
    os.makedirs(folder, exist_ok=True)
    for o in range(1, 9):
        sw, sh = stored_size(o)
        pixels = bytearray()
        for sy in range(sh):
            for sx in range(sw):
                pixels += bytes(upright(*shown_from_stored(o, sx, sy, sw, sh)))
        ppm = b"P6\n%d %d\n255\n" % (sw, sh) + bytes(pixels)
        jpeg = subprocess.run(["cjpeg", "-quality", "95"], input=ppm, capture_output=True,
                              check=True).stdout
        extra = exif(o) + segment(0xED, b"Photoshop 3.0\x00") + segment(0xFE, b"a comment")
        with open(os.path.join(folder, "o%d.jpg" % o), "wb") as f:
            f.write(jpeg[:2] + extra + jpeg[2:])
    big(folder)


def big(folder):
    w, h = 1000, 600
    red, rest = bytes((230, 20, 20)), bytes((40, 90, 200))
    top = (red * 250 + rest * (w - 250)) * 150
    ppm = b"P6\n%d %d\n255\n" % (w, h) + top + rest * (w * (h - 150))
    jpeg = subprocess.run(["cjpeg", "-quality", "90"], input=ppm, capture_output=True,
                          check=True).stdout
    with open(os.path.join(folder, "big.jpg"), "wb") as f:
        f.write(jpeg)


def photos(folder, count):
    w, h = 4000, 3000
    rows = b"".join(bytes(((x * 7 + y) & 255, (x * 3) & 255, (y * 5) & 255)) * 1
                    for y in range(4) for x in range(w))
    ppm = b"P6\n%d %d\n255\n" % (w, h) + rows * (h // 4)
    jpeg = subprocess.run(["cjpeg", "-quality", "90"], input=ppm, capture_output=True,
                          check=True).stdout
    os.makedirs(folder, exist_ok=True)
    for i in range(1, int(count) + 1):
        with open(os.path.join(folder, "p%d.jpg" % i), "wb") as f:
            f.write(jpeg)


def markers(data):
    found, i = [], 2
    while i + 4 <= len(data) and data[i] == 0xFF:
        m = data[i + 1]
        if m == 0xDA:
            break
        if 0xE0 <= m <= 0xEF or m == 0xFE:
            found.append("%02X" % m)
        i += 2 + struct.unpack(">H", data[i + 2:i + 4])[0]
    return found


def look(path):
    data = open(path, "rb").read()
    ppm = subprocess.run(["djpeg", "-pnm"], input=data, capture_output=True, check=True).stdout
    parts = ppm.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    raster = parts[4]
    r, g, b = raster[0], raster[1], raster[2]
    corner = "ok" if r > 150 and g < 100 and b < 100 else "%d,%d,%d" % (r, g, b)
    print("%dx%d corner=%s markers=%s" % (w, h, corner, ",".join(markers(data)) or "-"))


if __name__ == "__main__":
    {"make": make, "look": look, "photos": photos}[sys.argv[1]](*sys.argv[2:])
