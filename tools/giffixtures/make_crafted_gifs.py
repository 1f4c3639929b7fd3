#!/usr/bin/env python3
"""Writes the small hand-made GIF files of tests/data/gif/crafted: each holds one thing that a careless
reader gets wrong, inside an otherwise valid file of two 2 x 2 frames."""
import struct
import sys
from pathlib import Path

CLEAR, END, MIN_CODE_SIZE = 4, 5, 2


def image_data(pixels, extra_codes=0, block=255):
    # A clear code before every literal keeps codes 3 bits wide; extra codes are pixels past the frame's end.
    codes = []
    for p in list(pixels) + [p % 4 for p in range(extra_codes)]:
        codes += [CLEAR, p]
    codes.append(END)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits)
    data = bytearray([MIN_CODE_SIZE])
    for i in range(0, len(out), block):
        chunk = out[i:i + block]
        data += bytes([len(chunk)]) + chunk
    return bytes(data + b"\x00")


def gce(delay, disposal=1, transparent=None):
    packed = (disposal << 2) | (1 if transparent is not None else 0)
    return b"\x21\xF9\x04" + struct.pack("<BHB", packed, delay, transparent or 0) + b"\x00"


def frame(pixels, **data):
    return b"\x2C" + struct.pack("<HHHHB", 0, 0, 2, 2, 0) + image_data(pixels, **data)


def gif(*blocks):
    header = b"GIF89a" + struct.pack("<HHBBB", 2, 2, 0x81, 0, 0)
    palette = bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    return header + palette + b"".join(blocks) + b"\x3B"


def main(target):
    target = Path(target)
    target.mkdir(parents=True, exist_ok=True)
    first, second = [0, 1, 2, 3], [3, 2, 1, 0]
    files = {
        # An extension label that is none of the known four, with two sub-blocks.
        "unknown-extension.gif": gif(gce(10), frame(first), b"\x21\x99\x03abc\x02de\x00", gce(20), frame(second)),
        # Codes left after the last pixel of frame 0 fill three more sub-blocks.
        "lzw-leftover.gif": gif(gce(10), frame(first, extra_codes=300, block=100), gce(20), frame(second)),
        # Disposal values 4 and 7, which the format reserves.
        "disposal-reserved.gif": gif(gce(10, disposal=7), frame(first), gce(20, disposal=4), frame(second)),
    }
    for name, data in files.items():
        (target / name).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "tests/data/gif/crafted")
