"""The window's pixels as the game's page: its 16 colours and 80x30 text
cells, read with the program's own 8x16 font, so that a test can read the
screens whose contents are random (the opponent, the count) as well as
compare the fixed ones with the reference images of the script tests.
Pictures are read and written with ImageMagick's convert."""

import gzip
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
REFERENCE_DIR = os.path.join(REPO, "tests", "data")

WIDTH, HEIGHT = 640, 480
COLUMNS, ROWS = 80, 30

# The 16 colours of the game's palette, as the window shows them.
COLOURS = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
BLACK, BLUE, GREEN, CYAN, RED, WHITE = 0, 1, 2, 3, 4, 15
COLOUR_INDEX = {rgb: i for i, rgb in enumerate(COLOURS)}


# ---------------------------------------------------------------- the font


def load_font():
    """The 256 glyphs of 16 rows each, from the program's generated table."""
    table = os.path.join(REPO, "src", "screen", "font_data.cpp")
    if os.path.exists(table):
        with open(table, encoding="utf-8") as f:
            source = re.sub(r"//[^\n]*", "", f.read())
        body = source[source.index("{") + 1:source.rindex("}")]
        data = bytes(int(token, 16) for token in re.findall(r"0x([0-9a-fA-F]{2})", body))
        if len(data) == 256 * 16:
            return data
    with gzip.open("/usr/share/consolefonts/default8x16.psf.gz") as f:
        psf = f.read()
    return psf[4:4 + 256 * 16]


def glyph_lookup(font):
    """Bitmap (16 row bytes) -> code page 437 code; printable codes win."""
    order = list(range(32, 127)) + list(range(128, 255)) + list(range(1, 32)) + [127, 0, 255]
    lookup = {}
    for code in order:
        lookup.setdefault(font[code * 16:(code + 1) * 16], code)
    return lookup


GLYPHS = glyph_lookup(load_font())

# Code page 437 shows symbols at the positions of the control codes.
CONTROL_SYMBOLS = ("\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")


def cp437_character(code):
    if code < 32:
        return CONTROL_SYMBOLS[code]
    if code == 127:
        return "⌂"
    return bytes([code]).decode("cp437")


# ---------------------------------------------------------------- screens


class Shot:
    """One screenshot of the window: 640x480 RGB bytes."""

    def __init__(self, rgb):
        self.rgb = rgb

    def pixel(self, x, y):
        i = (y * WIDTH + x) * 3
        return tuple(self.rgb[i:i + 3])

    def colour(self, x, y):
        return COLOUR_INDEX.get(self.pixel(x, y), -1)

    def cell(self, row, column):
        """(character, foreground colour index) of a text cell, 1-based.

        A cell that holds more than one colour besides the background (a
        drawing over it) reads as '?'."""
        x0, y0 = (column - 1) * 8, (row - 1) * 16
        colours = set()
        for y in range(y0, y0 + 16):
            i = (y * WIDTH + x0) * 3
            row_bytes = self.rgb[i:i + 24]
            for x in range(8):
                colours.add(bytes(row_bytes[x * 3:x * 3 + 3]))
        black = bytes(COLOURS[BLACK])
        others = colours - {black}
        if not others:
            return " ", BLACK
        if len(others) > 1:
            return "?", -1
        fg = others.pop()
        bitmap = bytearray(16)
        for y in range(16):
            i = ((y0 + y) * WIDTH + x0) * 3
            bits = 0
            for x in range(8):
                if self.rgb[i + x * 3:i + x * 3 + 3] == fg:
                    bits |= 0x80 >> x
            bitmap[y] = bits
        code = GLYPHS.get(bytes(bitmap))
        fg_index = COLOUR_INDEX.get(tuple(fg), -1)
        if code is None:
            return "?", fg_index
        return cp437_character(code), fg_index

    def row_text(self, row):
        return "".join(self.cell(row, column)[0] for column in range(1, COLUMNS + 1))

    def row_colour(self, row, column, length):
        """The single foreground colour of a stretch of text, or -1."""
        colours = {self.cell(row, c)[1] for c in range(column, column + length)
                   if self.cell(row, c)[0] != " "}
        return colours.pop() if len(colours) == 1 else -1

    def text(self, first=1, last=ROWS):
        return "\n".join(self.row_text(r).rstrip() for r in range(first, last + 1))

    def differing_pixels(self, other_rgb):
        if len(other_rgb) != len(self.rgb):
            return WIDTH * HEIGHT
        count = 0
        a, b = self.rgb, other_rgb
        for i in range(0, len(a), 3):
            if a[i:i + 3] != b[i:i + 3]:
                count += 1
        return count

    def save(self, path):
        subprocess.run(["convert", "-size", f"{WIDTH}x{HEIGHT}", "-depth", "8", "rgb:-", path],
                       input=self.rgb, check=False)


def read_png_rgb(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                          check=True).stdout
