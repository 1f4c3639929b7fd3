#!/usr/bin/env python3
"""Writes the wiring pictures of the screen parameter dialog into resources/Scantype: one BMP per scan
type that has a picture ("16_0.bmp", "8_0.bmp" .. "8_4.bmp", "4_1.bmp" .. "4_7.bmp").

Each picture shows a 16 x 16 dot unit board from the front: the rows that one scan step lights are red,
the others dark, and a yellow line follows the data chain through the lit dots from its input (the
arrow on the left), in the order the wiring takes them. Run it after changing a drawing here."""
import os
import struct
import sys

from make_art import Canvas

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'Scantype')

DOTS = 16      # dots across and down
PITCH = 9      # pixels from dot to dot
MARGIN = 14
SIZE = DOTS * PITCH + 2 * MARGIN

BACK = (236, 236, 236)
BOARD = (24, 32, 28)
EDGE = (90, 110, 96)
DARK = (70, 70, 70)
LIT = (235, 40, 30)
CHAIN = (255, 205, 0)
ARROW = (0, 90, 200)


def blocks(width, rows):
    """The chain takes Width dots of each row in Rows, block by block from the left."""
    segments = []
    for start in range(0, DOTS, width):
        for row in rows:
            segments.append((row, start, start + width - 1))
    return segments


def snake(rows):
    """Whole rows, every other one right to left."""
    return [(row, 0, DOTS - 1) if i % 2 == 0 else (row, DOTS - 1, 0) for i, row in enumerate(rows)]


QUARTER = [0, 4, 8, 12]
# File name: the segments (row, first column, last column) of the chain, in order.
WIRINGS = {
    '16_0': [(0, 0, DOTS - 1)],
    '8_0': snake([0, 8]),
    '8_1': blocks(8, [8, 0]),
    '8_2': blocks(8, [0, 8]),
    '8_3': blocks(4, [0, 8]),
    '8_4': blocks(4, [8, 0]),
    '4_1': blocks(8, QUARTER),
    '4_2': blocks(8, QUARTER[::-1]),
    '4_3': blocks(4, QUARTER),
    '4_4': blocks(4, QUARTER[::-1]),
    '4_5': snake(QUARTER),
    '4_6': blocks(8, [4, 0, 12, 8]),
    '4_7': blocks(8, [8, 12, 0, 4]),
}


def centre(row, col):
    return MARGIN + col * PITCH + PITCH // 2, MARGIN + row * PITCH + PITCH // 2


def dot(c, x, y, colour):
    c.rect(x - 2, y - 2, x + 2, y + 2, colour)
    for dx, dy in ((-2, -2), (2, -2), (-2, 2), (2, 2)):
        c.set(x + dx, y + dy, BOARD)


def draw(segments):
    c = Canvas(SIZE, SIZE, BACK)
    c.rect(MARGIN - 4, MARGIN - 4, SIZE - MARGIN + 3, SIZE - MARGIN + 3, EDGE)
    c.rect(MARGIN - 3, MARGIN - 3, SIZE - MARGIN + 2, SIZE - MARGIN + 2, BOARD)
    lit = {row for row, _, _ in segments}
    for row in range(DOTS):
        for col in range(DOTS):
            dot(c, *centre(row, col), LIT if row in lit else DARK)
    points = []
    for row, first, last in segments:
        points.append(centre(row, first))
        points.append(centre(row, last))
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1, CHAIN)
    # The input arrow points at the first dot of the chain.
    x, y = points[0]
    x -= 7
    c.line(2, y, x, y, ARROW)
    for i in range(4):
        c.line(x - i, y - i, x - i, y + i, ARROW)
    return c


def write_bmp(path, pixels):
    """A 4-bit palette BMP, rows bottom up."""
    h, w = len(pixels), len(pixels[0])
    palette = []
    for row in pixels:
        for p in row:
            if p not in palette:
                palette.append(p)
    assert len(palette) <= 16, len(palette)
    palette += [(0, 0, 0)] * (16 - len(palette))
    index = {p: i for i, p in enumerate(palette)}
    stride = ((w + 1) // 2 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        for x, p in enumerate(row):
            line[x // 2] |= index[p] << (0 if x % 2 else 4)
        body += line
    offset = 14 + 40 + 16 * 4
    header = struct.pack('<2sIHHI', b'BM', offset + len(body), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(body), 2835, 2835, 16, 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    with open(path, 'wb') as f:
        f.write(header + info + colours + bytes(body))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, segments in WIRINGS.items():
        write_bmp(os.path.join(OUT, name + '.bmp'), draw(segments).p)


if __name__ == '__main__':
    sys.exit(main())
