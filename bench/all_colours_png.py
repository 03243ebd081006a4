#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the 640x350 picture whose every printed band holds all 16 EGA colours.

    bench/all_colours_png.py OUTPUT.png

Blocks of 40x22 pixels, the block at (x, y) in colour (x / 40 + y / 22) mod 16: at magnification
2 each band of the printout holds every ink, so the dump sends the most bytes a picture of this
size can (496,004 with the built-in settings).
"""
import struct
import sys
import zlib

COLOURS = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]
WIDTH, HEIGHT = 640, 350


def chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data +
            struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))


rows = b''.join(b'\0' + bytes((x // 40 + y // 22) % 16 for x in range(WIDTH))
                for y in range(HEIGHT))
png = (b'\x89PNG\r\n\x1a\n' +
       chunk(b'IHDR', struct.pack('>IIBBBBB', WIDTH, HEIGHT, 8, 3, 0, 0, 0)) +
       chunk(b'PLTE', b''.join(bytes(colour) for colour in COLOURS)) +
       chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
with open(sys.argv[1], 'wb') as out:
    out.write(png)
