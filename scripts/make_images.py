#!/usr/bin/env python3
"""Writes the program's icon and pictures (16-colour BMP and ICO) into resources/.

Run it again after changing a picture here; the generated files are committed.
"""
import os
import struct

FRAME_BLUE = (25, 67, 151)  # the pictures' frame colour
ICON_BLUE = (0, 0, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def framed_square(size, margin, frame, outer, inner):
    """Rows top to bottom of colours, None where transparent."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = min(x, y, size - 1 - x, size - 1 - y)
            if d < margin:
                row.append(None)
            elif d < margin + frame:
                row.append(outer)
            else:
                row.append(inner)
        rows.append(row)
    return rows


def palette_of(rows):
    colours = [BLACK]
    for row in rows:
        for c in row:
            if c is not None and c not in colours:
                colours.append(c)
    return colours + [BLACK] * (16 - len(colours))


def dib(rows, with_mask):
    """BITMAPINFOHEADER, 16-entry palette, 4-bit pixels bottom-up, AND mask if asked."""
    size = len(rows)
    palette = palette_of(rows)
    height = size * 2 if with_mask else size
    header = struct.pack('<IiiHHIIiiII', 40, size, height, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    pixels = b''
    mask = b''
    for row in reversed(rows):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, c in enumerate(row):
            index = 0 if c is None else palette.index(c)
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if c is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        pixels += bytes(line)
        mask += bytes(bits)
    return header + colours + pixels + (mask if with_mask else b'')


def bmp_file(rows):
    body = dib(rows, with_mask=False)
    offset = 14 + 40 + 16 * 4
    return struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, offset) + body


def ico_file(images):
    dibs = [dib(rows, with_mask=True) for rows in images]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for rows, data in zip(images, dibs):
        size = len(rows)
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b''.join(dibs)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    with open(os.path.join(folder, 'framed_square.bmp'), 'wb') as f:
        f.write(bmp_file(framed_square(16, 0, 2, FRAME_BLUE, WHITE)))
    with open(os.path.join(folder, 'solid_square.bmp'), 'wb') as f:
        f.write(bmp_file(framed_square(16, 0, 16, FRAME_BLUE, FRAME_BLUE)))
    with open(os.path.join(folder, 'pelorin.ico'), 'wb') as f:
        f.write(ico_file([framed_square(32, 4, 4, ICON_BLUE, WHITE),
                          framed_square(16, 2, 2, ICON_BLUE, WHITE)]))


if __name__ == '__main__':
    main()
