#!/usr/bin/env python3
"""Writes the main window's pictures (imgResources) as one XPM strip of 24 x 24 images into
src/app/main/art: the tree's screen, program and area pictures, the tool buttons' pictures and the
language items' flags, each at the index the window uses. Fuchsia is see-through.
Also the application's own icon, 48 x 48: as an XPM beside the strip for every window and the About
box, and as a PNG for the desktop entry."""
import os
import struct
import sys
import zlib

import make_art
from make_art import Canvas, RGB

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'app', 'main', 'art')
S = 24
COUNT = 93
KEY = RGB['fuchsia']
DARK = (40, 40, 40)


def tile(c, colour):
    c.rect(2, 2, 21, 21, colour)
    for x, y in ((2, 2), (21, 2), (2, 21), (21, 21)):
        c.set(x, y, KEY)


def screen(c):
    c.rect(1, 3, 22, 17, DARK)
    c.rect(3, 5, 20, 15, (0, 0, 0))
    for y in range(6, 15, 2):
        for x in range(4, 20, 2):
            c.set(x, y, (255, 40, 40) if (x + y) % 4 else (255, 200, 0))
    c.rect(10, 18, 13, 19, DARK)
    c.rect(6, 20, 17, 21, DARK)


def program(c):
    c.rect(3, 3, 20, 20, (0, 90, 160))
    c.rect(5, 5, 18, 18, (235, 240, 250))
    for y in (8, 11, 14):
        c.line(7, y, 16, y, (0, 90, 160))


def subtitle(c):
    tile(c, (0, 120, 200))
    c.line(5, 8, 18, 8, RGB['white'], 2)
    c.line(5, 13, 14, 13, RGB['white'], 2)
    c.line(15, 16, 19, 13, RGB['white'], 1)
    c.line(15, 10, 19, 13, RGB['white'], 1)


def text(c):
    tile(c, (70, 70, 160))
    c.line(6, 6, 17, 6, RGB['white'], 2)
    c.line(11, 6, 11, 18, RGB['white'], 2)


def clock(c, colour=(0, 140, 70)):
    c.ring(12, 12, 0, 10, colour)
    c.ring(12, 12, 0, 8, RGB['white'])
    c.line(12, 12, 12, 6, DARK, 2)
    c.line(12, 12, 16, 14, DARK, 2)


def analog(c):
    clock(c, (150, 90, 0))
    for x, y in ((12, 5), (12, 19), (5, 12), (19, 12)):
        c.set(x, y, (150, 90, 0))


def countdown(c):
    c.rect(5, 3, 18, 4, DARK)
    c.rect(5, 19, 18, 20, DARK)
    for i in range(7):
        c.line(6 + i, 5 + i, 17 - i, 5 + i, (200, 140, 0))
        c.line(6 + i, 18 - i, 17 - i, 18 - i, (200, 140, 0) if i < 3 else (230, 200, 120))


def count(c):
    c.ring(12, 12, 0, 10, (0, 130, 130))
    c.line(7, 12, 17, 12, RGB['white'], 2)
    c.line(12, 7, 12, 17, RGB['white'], 2)


def weather(c):
    c.rect(10, 3, 13, 16, (200, 0, 0))
    c.rect(11, 4, 12, 15, RGB['white'])
    c.rect(11, 9, 12, 15, (220, 0, 0))
    c.ring(11.5, 18, 0, 4, (220, 0, 0))


def picture(c):
    c.rect(2, 4, 21, 19, (0, 100, 0))
    c.rect(3, 5, 20, 18, (150, 210, 255))
    c.ring(16, 9, 0, 2.5, (255, 200, 0))
    for i in range(8):
        c.line(8 - i, 10 + i, 8 + i, 10 + i, (40, 150, 40))


def gif(c):
    for i, colour in enumerate(((120, 0, 120), (170, 60, 170), (220, 130, 220))):
        c.rect(2 + i * 4, 2 + i * 4, 13 + i * 4, 13 + i * 4, colour)


def voice(c):
    c.rect(3, 9, 7, 15, DARK)
    for i in range(6):
        c.line(8 + i, 9 - i, 8 + i, 15 + i, DARK)
    c.ring(12, 12, 8, 9, (0, 120, 200), 200, 340)


def coolword(c):
    gold = (230, 160, 0)
    for i in range(9):
        c.line(12 - i, 4 + i * 2, 12 + i, 4 + i * 2, gold)
    for i in range(6):
        c.line(3 + i, 9 + i // 2, 21 - i, 9 + i // 2, gold)


def preview(c):
    for i in range(9):
        c.line(7, 3 + i, 7 + int(i * 1.3), 3 + i, (0, 150, 0))
        c.line(7, 21 - i, 7 + int(i * 1.3), 21 - i, (0, 150, 0))
    c.line(7, 12, 19, 12, (0, 150, 0))


def stop(c):
    c.rect(5, 5, 18, 18, (200, 0, 0))


def find(c):
    c.ring(10, 10, 5, 7.5, (0, 70, 160))
    c.line(15, 15, 20, 20, DARK, 3)


def delete(c):
    c.line(5, 5, 18, 18, (200, 0, 0), 3)
    c.line(18, 5, 5, 18, (200, 0, 0), 3)


def send(c):
    c.rect(3, 14, 20, 20, DARK)
    c.rect(4, 15, 19, 19, (120, 200, 120))
    c.line(11, 2, 11, 12, (0, 120, 0), 3)
    for i in range(5):
        c.line(7 + i, 8 + i, 16 - i, 8 + i, (0, 120, 0))


def light(c):
    sun = (240, 180, 0)
    c.ring(12, 12, 0, 5, sun)
    for a, b, x, y in ((12, 1, 12, 4), (12, 20, 12, 23), (1, 12, 4, 12), (20, 12, 23, 12),
                       (4, 4, 6, 6), (18, 18, 20, 20), (4, 20, 6, 18), (18, 6, 20, 4)):
        c.line(a, b, x, y, sun, 2)


def usb(c):
    c.rect(8, 2, 15, 8, (160, 160, 160))
    c.rect(6, 9, 17, 21, (0, 80, 160))
    c.rect(9, 4, 10, 5, DARK)
    c.rect(13, 4, 14, 5, DARK)


def timing(c):
    clock(c, (0, 90, 160))
    c.line(14, 18, 21, 11, (0, 150, 0), 2)


def clear(c):
    for i in range(9):
        c.line(4 + i, 16 - i, 10 + i, 22 - i, (230, 120, 150) if i < 5 else (100, 100, 220))
    c.line(4, 21, 20, 21, DARK)


def flag(colours):
    def draw(c):
        c.rect(2, 5, 21, 18, DARK)
        h = 12 // len(colours)
        for i, colour in enumerate(colours):
            c.rect(3, 6 + i * h, 20, 5 + (i + 1) * h if i + 1 < len(colours) else 17, colour)
    return draw


# Index: picture. The tree's pictures and the preview pair are fixed by the window; the other tool
# buttons and the language flags take the free indexes listed here.
PICTURES = {
    0: screen, 1: find, 2: delete, 3: send, 4: light, 5: usb, 6: text, 7: timing, 8: clear,
    11: preview, 32: stop, 58: coolword, 59: program, 60: count, 61: clock, 62: countdown,
    63: weather, 64: picture, 65: gif, 66: subtitle, 67: analog, 68: voice,
}
FLAGS = [((220, 0, 0), (255, 220, 0)), ((0, 40, 140), (255, 255, 255), (200, 0, 0)),
         ((0, 0, 0), (220, 0, 0), (255, 200, 0)), ((0, 80, 200), (255, 255, 255), (220, 0, 0)),
         ((0, 140, 70), (255, 255, 255), (220, 0, 0)), ((255, 255, 255), (220, 0, 0)),
         ((0, 110, 60), (255, 255, 255), (255, 130, 0)), ((220, 0, 0), (255, 255, 255), (0, 140, 70)),
         ((0, 90, 180), (255, 210, 0)), ((255, 255, 255), (0, 50, 150), (220, 0, 0)),
         ((220, 0, 0), (255, 255, 255)), ((0, 120, 60), (255, 255, 255)),
         ((0, 60, 160), (255, 255, 255)), ((200, 0, 60), (255, 255, 255), (0, 60, 160))]
for i, colours in enumerate(FLAGS):
    PICTURES[(78 + i) if i < 12 else (91 + i - 12)] = flag(colours)


ICON = 48


def app_icon():
    """A framed LED panel whose red and green dots spell a T, with a stand: None is see-through."""
    c = Canvas(ICON, ICON, None)
    frame, panel = (70, 75, 85), (12, 12, 16)
    for x0, y0, x1, y1, colour in ((2, 6, 45, 37, frame), (4, 8, 43, 35, panel),
                                    (21, 38, 26, 41, frame), (13, 42, 34, 44, frame)):
        c.rect(x0, y0, x1, y1, colour)
    dark, red, green = (60, 20, 20), (255, 40, 30), (40, 220, 60)
    lit = set()
    for x in range(1, 10):
        lit.add((x, 1))
    for y in range(2, 7):
        lit.add((5, y))
    for row in range(7):
        for col in range(11):
            x, y = 7 + col * 3 + (col > 4), 11 + row * 3
            if (col, row) in lit:
                colour = red if row < 2 else green
            else:
                colour = dark
            c.rect(x, y, x + 1, y + 1, colour)
    return c


def write_png(path, pixels):
    """pixels: rows of RGB tuples or None (see-through)."""
    h, w = len(pixels), len(pixels[0])
    raw = b''.join(b'\0' + b''.join(bytes((0, 0, 0, 0)) if p is None else bytes(p) + b'\xff' for p in row)
                   for row in pixels)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def main():
    os.makedirs(OUT, exist_ok=True)
    icon = app_icon()
    make_art.OUT = OUT
    make_art.write_xpm('TAVRINO', icon.p)
    write_png(os.path.join(OUT, 'tavrino.png'), icon.p)
    strip = Canvas(S * COUNT, S, KEY)
    for index, draw in PICTURES.items():
        c = Canvas(S, S, KEY)
        draw(c)
        for y in range(S):
            for x in range(S):
                strip.set(index * S + x, y, c.get(x, y))
    make_art.write_xpm('IMGRESOURCES', strip.p)


if __name__ == '__main__':
    sys.exit(main())
