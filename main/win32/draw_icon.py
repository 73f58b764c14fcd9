#!/usr/bin/env python3
"""Draws the application icon, skivora.ico: a framed picture (hill, sun) with a
play mark, 16 x 16 and 32 x 32, 16 colours.  Run it to remake the file."""
import struct
import sys

# The 16 colours of the standard Windows palette, as (blue, green, red).
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
    (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
    (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
BLACK, NAVY, GREEN, OLIVE, DARK_BLUE, GREY, WHITE = 0, 4, 2, 3, 4, 8, 15
YELLOW, LIME, SKY, RED = 11, 10, 14, 9
CLEAR = None


def picture(size):
    """Rows of palette indexes (CLEAR for transparent), top row first."""
    s = size / 32.0
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            fx, fy = (x + 0.5) / s, (y + 0.5) / s  # in 32-pixel units
            if fx < 1 or fx > 31 or fy < 4 or fy > 28:
                row.append(CLEAR)
            elif fx < 3 or fx > 29 or fy < 6 or fy > 26:
                row.append(DARK_BLUE)  # the frame
            elif (fx - 22) ** 2 + (fy - 11) ** 2 < 9:
                row.append(YELLOW)  # the sun
            elif fy > 20 - 6 * max(0.0, 1 - abs(fx - 11) / 9):
                row.append(LIME if fy < 24 else GREEN)  # the hill
            else:
                row.append(SKY)
            # the play mark, bottom right
            px, py = fx - 20, fy - 17
            if 0 <= px <= 8 and abs(py - 4) <= (8 - px) / 2:
                row[-1] = RED if px < 7.5 and abs(py - 4) < (8 - px) / 2 - 0.5 else WHITE
        rows.append(row)
    return rows


def image(size):
    rows = picture(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for b, g, r in PALETTE)
    colour, mask = b'', b''
    for row in reversed(rows):  # bitmaps run bottom-up
        nibbles = [0 if c is CLEAR else c for c in row]
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        colour += line + b'\0' * (-len(line) % 4)
        bits = ''.join('1' if c is CLEAR else '0' for c in row)
        line = int(bits, 2).to_bytes(size // 8, 'big')
        mask += line + b'\0' * (-len(line) % 4)
    return header + palette + colour + mask


def main():
    images = [image(16), image(32)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((16, 32), images):
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    path = sys.argv[1] if len(sys.argv) > 1 else 'skivora.ico'
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
