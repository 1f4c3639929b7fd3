#!/usr/bin/env python3
"""Writes the controls' pictures as XPM files into src/controls/art: the stock glyphs of the bit
buttons, the track bar thumbs, and the track bar and size bar cursors. Run it after changing a
drawing here; the files are embedded with the Qt resource system."""
import math
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'controls', 'art')

# The key colours the track bar maps to system colours, and the few fixed ones.
RGB = {
    'olive': (128, 128, 0), 'silver': (192, 192, 192), 'gray': (128, 128, 128), 'yellow': (255, 255, 0),
    'green': (0, 128, 0), 'blue': (0, 0, 255), 'navy': (0, 0, 128), 'aqua': (0, 255, 255),
    'red': (255, 0, 0), 'maroon': (128, 0, 0), 'fuchsia': (255, 0, 255), 'teal': (0, 128, 128),
    'purple': (128, 0, 128), 'lime': (0, 255, 0), 'black': (0, 0, 0), 'white': (255, 255, 255),
}


def write_xpm(name, pixels):
    """pixels: rows of RGB tuples, or None for a see-through pixel (cursors)."""
    h, w = len(pixels), len(pixels[0])
    colours = []
    for row in pixels:
        for p in row:
            if p not in colours:
                colours.append(p)
    chars = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'
    key = {c: chars[i] for i, c in enumerate(colours)}
    lines = ['/* XPM */', 'static const char* %s[] = {' % name.lower(), '"%d %d %d 1",' % (w, h, len(colours))]
    for c in colours:
        lines.append('"%s c %s",' % (key[c], 'None' if c is None else '#%02X%02X%02X' % c))
    for i, row in enumerate(pixels):
        lines.append('"%s"%s' % (''.join(key[p] for p in row), ',' if i + 1 < h else ''))
    lines.append('};')
    with open(os.path.join(OUT, name + '.xpm'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.p = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def get(self, x, y):
        return self.p[y][x]

    def rect(self, x0, y0, x1, y1, c):  # inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, thick=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            for dx in range(thick):
                for dy in range(thick):
                    self.set(int(round(x)) + dx, int(round(y)) + dy, c)

    def ring(self, cx, cy, r0, r1, c, a0=0, a1=360):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = math.degrees(math.atan2(cx - (x + 0.5), cy - (y + 0.5))) % 360
                if r0 <= d <= r1 and a0 <= a <= a1:
                    self.set(x, y, c)

    def parse(self, x0, y0, art, palette):
        for y, row in enumerate(art):
            for x, ch in enumerate(row):
                if ch in palette:
                    self.set(x0 + x, y0 + y, palette[ch])


# ---- Stock glyphs: 32 x 16, the normal picture and its disabled look side by side, olive showing
# what lies behind.

def stock(name, draw):
    c = Canvas(16, 16, RGB['olive'])
    draw(c)
    strip = Canvas(32, 16, RGB['olive'])
    for y in range(16):
        for x in range(16):
            strip.set(x, y, c.get(x, y))
    # Disabled: the shape embossed, white one pixel down and right under grey; white details stay open.
    shape = {(x, y) for y in range(16) for x in range(16) if c.get(x, y) not in (RGB['olive'], RGB['white'])}
    for x, y in shape:
        strip.set(16 + x + 1, y + 1, RGB['white'])
    for x, y in shape:
        strip.set(16 + x, y, RGB['gray'])
    write_xpm(name, strip.p)


def check(c, colour, dark, dx=0, dy=0):
    for i in range(4):
        c.line(2 + dx, 7 + i + dy, 5 + dx, 10 + i + dy, colour, 1)
    c.line(5 + dx, 13 + dy, 13 + dx, 3 + dy, colour, 2)
    c.line(6 + dx, 13 + dy, 14 + dx, 4 + dy, dark, 1)


def draw_ok(c):
    check(c, RGB['green'], (0, 96, 0))


def draw_cancel(c):
    red, dark = (220, 0, 0), RGB['maroon']
    c.line(3, 3, 12, 12, red, 2)
    c.line(12, 3, 3, 12, red, 2)
    c.line(4, 13, 13, 4, dark, 1)


def draw_help(c):
    blue = (0, 0, 160)
    c.parse(4, 1, [
        ' xxxxxx ',
        'xxx  xxx',
        'xx    xx',
        '      xx',
        '     xxx',
        '    xxx ',
        '   xxx  ',
        '   xx   ',
        '   xx   ',
        '        ',
        '   xx   ',
        '   xx   ',
    ], {'x': blue})


def draw_yes(c):
    check(c, (0, 160, 0), RGB['green'])
    c.ring(12.5, 12.5, 0, 2.6, (0, 160, 0))


def draw_no(c):
    red = (200, 0, 0)
    c.ring(8, 8, 5, 7, red)
    c.line(4, 11, 11, 4, red, 2)


def draw_close(c):
    wood, dark = (160, 96, 32), (96, 48, 0)
    c.rect(3, 1, 11, 14, dark)
    c.rect(4, 2, 10, 14, wood)
    c.set(9, 8, RGB['yellow'])
    c.line(12, 8, 15, 8, RGB['navy'])
    c.line(13, 6, 15, 8, RGB['navy'])
    c.line(13, 10, 15, 8, RGB['navy'])


def draw_abort(c):
    red = (200, 0, 0)
    c.ring(8, 8, 0, 7, red)
    c.rect(4, 7, 11, 8, RGB['white'])


def draw_retry(c):
    blue = (0, 64, 192)
    c.ring(8, 8, 4, 6.2, blue, 40, 330)
    c.parse(1, 0, ['xxxxx', ' xxx ', '  x  '], {'x': blue})


def draw_ignore(c):
    navy = RGB['navy']
    for x0 in (2, 8):
        c.line(x0, 3, x0 + 4, 8, navy, 2)
        c.line(x0, 12, x0 + 4, 8, navy, 2)


def draw_all(c):
    check(c, RGB['green'], (0, 96, 0), -1, -1)
    for i in range(3):
        c.line(6, 11 + i, 8, 13 + i, (0, 160, 0))
    c.line(8, 14, 14, 7, (0, 160, 0), 2)


# ---- Track bar thumbs. Horizontal pictures are drawn here; vertical ones are their transposes
# (the tip at the top becomes the tip at the left). Each style has a normal, hot and disabled image
# (black outside the thumb, for the OR step) and a mask (white outside, black inside, for the AND step).

K = RGB


def thumb_shape(w, h, tip_top, tip_bottom):
    """Inside test and edge classes of a box with optional pointed ends."""
    half = w // 2
    tip = half + 1 if (tip_top or tip_bottom) else 0

    def inside(x, y):
        if not (0 <= x < w and 0 <= y < h):
            return False
        if tip_top and y < tip:
            return abs(x - half) <= y
        if tip_bottom and y >= h - tip:
            return abs(x - half) <= h - 1 - y
        return True
    return inside


def shade_thumb(w, h, inside, palette):
    """palette: outer light, inner light, face, inner dark, outer dark, stripe (or None)."""
    c = Canvas(w, h, K['black'])
    for y in range(h):
        for x in range(w):
            if not inside(x, y):
                continue
            left_out = not inside(x - 1, y) or not inside(x, y - 1)
            right_out = not inside(x + 1, y) or not inside(x, y + 1)
            left_in = not inside(x - 2, y) or not inside(x, y - 2)
            right_in = not inside(x + 2, y) or not inside(x, y + 2)
            if right_out:
                col = palette[4]
            elif left_out:
                col = palette[0]
            elif right_in:
                col = palette[3]
            elif left_in:
                col = palette[1]
            else:
                col = palette[2]
            c.set(x, y, col)
    return c


def mask_of(w, h, inside):
    c = Canvas(w, h, K['white'])
    for y in range(h):
        for x in range(w):
            if inside(x, y):
                c.set(x, y, K['black'])
    return c


def transpose(c):
    t = Canvas(c.h, c.w, None)
    for y in range(c.h):
        for x in range(c.w):
            t.set(y, x, c.get(x, y))
    return t


NORMAL = (K['white'], K['yellow'], K['silver'], K['gray'], K['olive'])
HOT = (K['white'], K['fuchsia'], K['fuchsia'], K['red'], K['maroon'])
DISABLED = (K['white'], K['silver'], K['silver'], K['teal'], K['gray'])


def classic_thumb(base, vbase, w, h, tip_top=False, tip_bottom=False, groove=False, flat=False):
    inside = thumb_shape(w, h, tip_top, tip_bottom)
    pics = {}
    if flat:
        for suffix, (edge, face) in {'': (K['navy'], K['blue']), '_HOT': (K['maroon'], K['red']),
                                     '_DISABLED': (K['teal'], K['lime'])}.items():
            c = Canvas(w, h, K['black'])
            c.rect(0, 0, w - 1, h - 1, edge)
            c.rect(1, 1, w - 2, h - 2, face)
            if suffix == '':
                c.rect(2, 2, w - 3, 2, K['aqua'])
            pics[suffix] = c
    else:
        for suffix, palette in {'': NORMAL, '_HOT': HOT, '_DISABLED': DISABLED}.items():
            c = shade_thumb(w, h, inside, palette)
            if groove:
                mid = w // 2
                for y in range(3, h - 3):
                    c.set(mid - 1, y, K['purple'] if suffix != '_DISABLED' else K['teal'])
                    c.set(mid, y, K['white'])
            pics[suffix] = c
    pics['_MASK'] = mask_of(w, h, inside)
    for suffix, c in pics.items():
        if base:
            write_xpm(base + suffix, c.p)
        if vbase:
            write_xpm(vbase + suffix, transpose(c).p)


def xp_thumb(base, vbase, w, h, tip_top):
    inside = thumb_shape(w, h, tip_top, False)
    border, face_top, face_bottom = (28, 81, 128), (255, 255, 255), (214, 214, 206)
    looks = {'': ((33, 161, 33), (134, 222, 134)), '_HOT': ((232, 144, 0), (255, 206, 110)),
             '_DISABLED': ((201, 199, 186), (228, 226, 216))}
    for suffix, (stripe, stripe_light) in looks.items():
        c = Canvas(w, h, K['black'])
        edge = border if suffix != '_DISABLED' else (201, 199, 186)
        for y in range(h):
            t = y / max(h - 1, 1)
            face = tuple(int(face_top[i] + (face_bottom[i] - face_top[i]) * t) for i in range(3))
            for x in range(w):
                if not inside(x, y):
                    continue
                outer = not inside(x - 1, y) or not inside(x + 1, y) or not inside(x, y - 1) or not inside(x, y + 1)
                c.set(x, y, edge if outer else face)
        # A coloured band along the bottom end, and along the top end of a box (a pointer's top is its tip).
        bands = [(h - 3, stripe_light), (h - 2, stripe)]
        if not tip_top:
            bands += [(1, stripe), (2, stripe_light)]
        for y, colour in bands:
            for x in range(1, w - 1):
                if inside(x, y) and c.get(x, y) != edge:
                    c.set(x, y, colour)
        write_xpm(base + suffix, c.p)
        write_xpm(vbase + suffix, transpose(c).p)
    write_xpm(base + '_MASK', mask_of(w, h, inside).p)
    write_xpm(vbase + '_MASK', transpose(mask_of(w, h, inside)).p)


# ---- Cursors, 32 x 32, hot spot at (15, 15): black arrows with a white rim.

def cursor(name, vertical, splitter, hotspot):
    c = Canvas(32, 32, None)
    black, white = K['black'], K['white']

    def horizontal_arrows(cc):
        cc.rect(4, 14, 26, 16, black)
        for i in range(5):
            cc.line(4 + i, 15 - i, 4 + i, 15 + i, black)
            cc.line(26 - i, 15 - i, 26 - i, 15 + i, black)
        if splitter:
            cc.rect(13, 6, 13, 24, black)
            cc.rect(17, 6, 17, 24, black)
    shape = Canvas(32, 32, None)
    horizontal_arrows(shape)
    if hotspot:
        shape.rect(13, 22, 17, 26, black)
    if vertical:
        shape = transpose(shape)
    for y in range(32):
        for x in range(32):
            if shape.get(x, y) is black:
                for dx in (-1, 0, 1):
                    for dy in (-1, 0, 1):
                        c.set(x + dx, y + dy, white)
    for y in range(32):
        for x in range(32):
            if shape.get(x, y) is black:
                c.set(x, y, black)
    write_xpm(name, c.p)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in [('OK', draw_ok), ('CANCEL', draw_cancel), ('HELP', draw_help), ('YES', draw_yes),
                       ('NO', draw_no), ('CLOSE', draw_close), ('ABORT', draw_abort), ('RETRY', draw_retry),
                       ('IGNORE', draw_ignore), ('ALL', draw_all)]:
        stock('RZCOMMON_' + name, draw)
    classic_thumb('RZTRKBAR_H_PTR', 'RZTRKBAR_V_PTR', 11, 21, tip_top=True)
    classic_thumb('RZTRKBAR_WIN95', None, 11, 21, tip_bottom=True)
    classic_thumb('RZTRKBAR_H_MIXER', 'RZTRKBAR_V_MIXER', 21, 16, groove=True)
    classic_thumb('RZTRKBAR_H_BOX', 'RZTRKBAR_V_BOX', 11, 21)
    classic_thumb('RZTRKBAR_H_FLAT', 'RZTRKBAR_V_FLAT', 10, 20, flat=True)
    xp_thumb('RZTRKBAR_H_XPPTR', 'RZTRKBAR_V_XPPTR', 11, 21, tip_top=True)
    xp_thumb('RZTRKBAR_H_XPBOX', 'RZTRKBAR_V_XPBOX', 11, 21, tip_top=False)
    # The track bar cursors have plain arrows, the size bar cursors arrows across a splitter.
    cursor('RZTRKBAR_H_CURSOR', False, False, False)
    cursor('RZTRKBAR_V_CURSOR', True, False, False)
    cursor('RZSPLIT_HORZ', False, True, False)
    cursor('RZSPLIT_HORZHOTSPOT', False, True, True)
    cursor('RZSPLIT_VERT', True, True, False)
    cursor('RZSPLIT_VERTHOTSPOT', True, True, True)


if __name__ == '__main__':
    sys.exit(main())
