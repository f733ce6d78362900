#!/usr/bin/env python3
"""Generates src/machine/font_cp860.cpp, the program's 8x8 display font.

The glyphs come from the public-domain console font Uni2-VGA8 of Debian's
console-setup-linux package. Every code page 860 byte is turned into its
Unicode character and the font's Unicode table gives the glyph. Glyphs that the
font lacks, and those whose table entry points at a bitmap of a different
character, are drawn below by hand in the font's style (two-pixel strokes, seven
columns, last row free for descenders).

Usage:
    make_font.py [--font FONT.psf.gz] [--output font_cp860.cpp] [--preview out.ppm]

The preview is a PPM picture of the 256 glyphs on a 16x16 grid, scaled up.
Standard library only; this is run by hand, not by the build.
"""

import argparse
import gzip
import os
import struct
import sys

DEFAULT_FONT = "/usr/share/consolefonts/Uni2-VGA8.psf.gz"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.normpath(os.path.join(HERE, "..", "..", "src", "machine", "font_cp860.cpp"))

# The classic PC symbols shown for bytes 1..31 (byte 0 is blank) and 127. Bytes
# 16 and 17 are the solid triangles, 24 and 25 the up and down arrows.
LOW_SYMBOLS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼▶◀↕‼¶§▬↨↑↓→←∟↔▲▼"
HOUSE = "⌂"


def parse_art(block):
    """Reads glyphs drawn side by side: a line naming the characters, then eight
    rows per glyph ('#' lit, '.' dark), the glyphs separated by spaces."""
    glyphs = {}
    lines = [line for line in block.strip("\n").split("\n")]
    i = 0
    while i < len(lines):
        if not lines[i].strip():
            i += 1
            continue
        names = lines[i].split()
        rows = [lines[i + 1 + r].split() for r in range(8)]
        for k, name in enumerate(names):
            code = ord(name) if len(name) == 1 else int(name[2:], 16)
            bits = []
            for r in range(8):
                cells = rows[r][k]
                if len(cells) != 8 or set(cells) - set("#."):
                    raise ValueError("bad row %r of hand-drawn %s" % (cells, name))
                bits.append(int(cells.replace("#", "1").replace(".", "0"), 2))
            glyphs[code] = bytes(bits)
        i += 9
    return glyphs


# Characters the font has no glyph for.
MISSING_ART = parse_art("""
₧        ∞        ∩        ≡
####.... ........ ........ ........
##.##... ........ .#####.. #######.
##.##.#. .##..##. ##...##. ........
####.### ##.##.## ##...##. #######.
##....#. ##.##.## ##...##. ........
##....#. .##..##. ##...##. #######.
##.....# ........ ##...##. ........
........ ........ ........ ........
""")

# Characters whose entry in the font's table leads to the bitmap of another
# character (the Greek letters and a few mathematical signs show box-drawing
# pieces or each other; the triangles show arrows; the double-line box pieces
# show single lines; some signs are drawn one pixel thin, unlike the rest).
WRONG_ART = parse_art("""
α        Γ        π        Σ        σ        τ        Φ        Θ
........ #######. ........ #######. ........ ........ .######. ..###...
........ ##...##. ........ ##...##. ........ .###.##. ...##... .##.##..
.###.##. ##...... #######. .##..... .######. ##.###.. ..####.. ##...##.
##.###.. ##...... .##.##.. ..##.... ##.##... ...##... .##..##. #######.
##..#... ##...... .##.##.. .##..... ##.##... ...##... .##..##. ##...##.
##.###.. ##...... .##.##.. ##...##. ##.##... ...##... ..####.. .##.##..
.###.##. ##...... .##.##.. #######. .###.... ...##... ...##... ..###...
........ ........ ........ ........ ........ ........ .######. ........

Ω        δ        φ        ε        ⌠        ⌡        ≈        √
..###... ....###. ......## ...####. ....###. ...##... ........ ....####
.##.##.. ...##... .....##. ..##.... ...##.## ...##... .###.##. ....##..
##...##. ....##.. .######. .##..... ...##.## ...##... ##.###.. ....##..
##...##. ..#####. ##.##.## .######. ...##... ...##... ........ ....##..
.##.##.. .##..##. ##.##.## .##..... ...##... ...##... .###.##. ###.##..
.##.##.. .##..##. .######. ..##.... ...##... ##.##... ##.###.. .##.##..
###.###. ..####.. .##..... ...####. ...##... ##.##... ........ ..####..
........ ........ ##...... ........ ...##... .###.... ........ ...###..

ⁿ        ∙        ▶        ◀        ▲        ▼
.####... ........ #....... ......#. ........ ........
.##.##.. ........ ###..... ....###. ...#.... #######.
.##.##.. ........ #####... ..#####. ..###... .#####..
.##.##.. ...##... #######. #######. .#####.. ..###...
.##.##.. ...##... #####... ..#####. #######. ...#....
........ ........ ###..... ....###. ........ ........
........ ........ #....... ......#. ........ ........
........ ........ ........ ........ ........ ........

╡        ╢        ╖        ╕        ╣        ║        ╗        ╝
...##... ..##.##. ........ ........ ..##.##. ..##.##. ........ ..##.##.
...##... ..##.##. ........ ........ ..##.##. ..##.##. ........ ..##.##.
#####... ..##.##. ........ #####... ####.##. ..##.##. #######. ####.##.
...##... ..##.##. ........ ...##... .....##. ..##.##. .....##. .....##.
#####... ####.##. #######. #####... ####.##. ..##.##. ####.##. #######.
...##... ..##.##. ..##.##. ...##... ..##.##. ..##.##. ..##.##. ........
...##... ..##.##. ..##.##. ...##... ..##.##. ..##.##. ..##.##. ........
...##... ..##.##. ..##.##. ...##... ..##.##. ..##.##. ..##.##. ........

╜        ╛        ╞        ╟        ╚        ╔        ╩        ╦
..##.##. ...##... ...##... ..##.##. ..##.##. ........ ..##.##. ........
..##.##. ...##... ...##... ..##.##. ..##.##. ........ ..##.##. ........
..##.##. #####... ...##### ..##.##. ..##.### ..###### ####.### ########
..##.##. ...##... ...##... ..##.##. ..##.... ..##.... ........ ........
#######. #####... ...##### ..##.### ..###### ..##.### ######## ####.###
........ ........ ...##... ..##.##. ........ ..##.##. ........ ..##.##.
........ ........ ...##... ..##.##. ........ ..##.##. ........ ..##.##.
........ ........ ...##... ..##.##. ........ ..##.##. ........ ..##.##.

╠        ═        ╬        ╧        ╨        ╤        ╥        ╙
..##.##. ........ ..##.##. ...##... ..##.##. ........ ........ ..##.##.
..##.##. ........ ..##.##. ...##... ..##.##. ........ ........ ..##.##.
..##.### ######## ####.### ######## ..##.##. ######## ........ ..##.##.
..##.... ........ ........ ........ ..##.##. ........ ........ ..##.##.
..##.### ######## ####.### ######## ######## ######## ######## ..######
..##.##. ........ ..##.##. ........ ........ ...##... ..##.##. ........
..##.##. ........ ..##.##. ........ ........ ...##... ..##.##. ........
..##.##. ........ ..##.##. ........ ........ ...##... ..##.##. ........

╘        ╒        ╓        ╫        ╪
...##... ........ ........ ..##.##. ...##...
...##... ........ ........ ..##.##. ...##...
...##### ...##### ........ ..##.##. ########
...##... ...##... ........ ..##.##. ...##...
...##### ...##### ..###### ######## ########
........ ...##... ..##.##. ..##.##. ...##...
........ ...##... ..##.##. ..##.##. ...##...
........ ...##... ..##.##. ..##.##. ...##...
""")

BLANK_BYTES = (0x00, 0x20, 0xFF)


def load_psf(path):
    """Returns (bitmaps, table) of a PSF 1 or 2 font of 8x8 glyphs; the table maps a
    code point to the index of its glyph (first entry wins)."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        if not mode & 2:
            sys.exit("%s: the font has no Unicode table" % path)
        start, size, width = 4, height, 8
        utf8_table = False
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, start, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        if not flags & 1:
            sys.exit("%s: the font has no Unicode table" % path)
        utf8_table = True
    else:
        sys.exit("%s: not a PSF font" % path)
    if width != 8 or height != 8 or size != 8:
        sys.exit("%s: glyphs are %dx%d, not 8x8" % (path, width, height))
    bitmaps = [data[start + i * size : start + (i + 1) * size] for i in range(count)]
    table = {}
    p = start + count * size
    for index in range(count):
        in_sequence = False
        if utf8_table:
            end = data.index(b"\xff", p)
            entry = data[p:end]
            p = end + 1
            for part_number, part in enumerate(entry.split(b"\xfe")):
                if part_number == 0:
                    for ch in part.decode("utf-8"):
                        table.setdefault(ord(ch), index)
        else:
            while True:
                (u,) = struct.unpack_from("<H", data, p)
                p += 2
                if u == 0xFFFF:
                    break
                if u == 0xFFFE:
                    in_sequence = True
                elif not in_sequence:
                    table.setdefault(u, index)
    return bitmaps, table


def code_point(byte):
    """The character a code page 860 byte shows on screen."""
    if byte in BLANK_BYTES:
        return None
    if byte < 0x20:
        return ord(LOW_SYMBOLS[byte - 1])
    if byte == 0x7F:
        return ord(HOUSE)
    if byte < 0x80:
        return byte
    return ord(bytes([byte]).decode("cp860"))


def build(bitmaps, table):
    """The 256 glyphs and the characters drawn by hand, in two lists."""
    glyphs = []
    missing = []
    replaced = []
    for byte in range(256):
        cp = code_point(byte)
        if cp is None:
            glyphs.append(bytes(8))
        elif cp in WRONG_ART:
            glyphs.append(WRONG_ART[cp])
            replaced.append((byte, cp))
        elif cp in table:
            glyphs.append(bitmaps[table[cp]])
        elif cp in MISSING_ART:
            glyphs.append(MISSING_ART[cp])
            missing.append((byte, cp))
        else:
            sys.exit("byte 0x%02X: U+%04X %s is not in the font and has no drawing" % (byte, cp, chr(cp)))
    return glyphs, missing, replaced


def check(glyphs):
    """Faults that the drawings must not have: blanks where a sign belongs and two
    bytes that look the same."""
    problems = []
    seen = {}
    for byte, glyph in enumerate(glyphs):
        if byte in BLANK_BYTES:
            continue
        if not any(glyph):
            problems.append("byte 0x%02X is blank" % byte)
        if glyph in seen:
            problems.append("bytes 0x%02X and 0x%02X have the same glyph" % (seen[glyph], byte))
        seen.setdefault(glyph, byte)
    return problems


def describe(byte):
    cp = code_point(byte)
    if byte == 0xFF:
        return "0xFF U+00A0 no-break space, blank"
    if cp is None:
        return "0x%02X blank" % byte
    if cp == 0x5C:  # a backslash would carry the comment onto the next line
        return "0x5C U+005C backslash"
    return "0x%02X U+%04X %s" % (byte, cp, chr(cp))


def write_source(path, glyphs, font_path):
    lines = [
        "// The display font of code page 860: 8x8 glyphs, rows top to bottom, high bit",
        "// leftmost. Generated by tools/make_font/make_font.py from the public-domain",
        "// console font %s (Debian console-setup); edit the script, not this" % os.path.basename(font_path),
        "// file.",
        '#include "machine/font.h"',
        "",
        "namespace ondefica {",
        "",
        "// clang-format off",
        "const std::array<Glyph, 256> font_cp860 = {{",
    ]
    for byte, glyph in enumerate(glyphs):
        rows = ", ".join("0x%02X" % b for b in glyph)
        lines.append("    {{%s}},  // %s" % (rows, describe(byte)))
    lines += ["}};", "// clang-format on", "", "}  // namespace ondefica", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def write_preview(path, glyphs, scale=4):
    cell = 10 * scale
    width = height = 16 * cell
    pixels = bytearray(b"\x30\x30\x60" * width * height)
    for byte, glyph in enumerate(glyphs):
        left = (byte % 16) * cell + scale
        top = (byte // 16) * cell + scale
        for r in range(8):
            for c in range(8):
                lit = glyph[r] >> (7 - c) & 1
                colour = b"\xff\xff\xff" if lit else b"\x00\x00\x00"
                for dy in range(scale):
                    o = ((top + r * scale + dy) * width + left + c * scale) * 3
                    pixels[o : o + 3 * scale] = colour * scale
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(pixels)


def main():
    parser = argparse.ArgumentParser(description="Generates the 8x8 code page 860 display font.")
    parser.add_argument("--font", default=DEFAULT_FONT, help="PSF console font with a Unicode table")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="C++ source to write")
    parser.add_argument("--preview", help="PPM picture of all 256 glyphs to write")
    args = parser.parse_args()

    bitmaps, table = load_psf(args.font)
    glyphs, missing, replaced = build(bitmaps, table)
    problems = check(glyphs)
    for problem in problems:
        print("problem: " + problem, file=sys.stderr)
    if problems:
        return 1

    write_source(args.output, glyphs, args.font)
    if args.preview:
        write_preview(args.preview, glyphs)
    print("wrote %s" % args.output)
    print("drawn by hand, not in the font: " + " ".join(chr(cp) for _, cp in missing))
    print("drawn by hand, the font's glyph shows another sign: " + " ".join(chr(cp) for _, cp in replaced))
    return 0


if __name__ == "__main__":
    sys.exit(main())
