#!/usr/bin/python3
"""Makes the game font, Fonts/comic.ttf, from Andika's regular and bold faces.

    makefont.py --regular Andika-Regular.ttf --bold Andika-Bold.ttf --out comic.ttf

The windows were laid out for a face whose line (ascent + descent) is about 1.39 em; Andika's
is 1.61 em, which makes every label and button line taller than its box. This script:
  - sets the vertical metrics of both faces to ascent 2250 and descent 600 units of 2048
    (1.392 em), the same in the OS/2 Windows metrics (what the layer's Windows-like text
    metrics read), the OS/2 typographic metrics and hhea (what Qt reads), so that both agree;
    at 11, 13, 16, 19, 20, 21, 27 and 29 pixels this gives lines of 15, 18, 23, 27, 28, 29, 38
    and 40 pixels. Every glyph the game's Windows-1251 texts use stays inside these lines;
  - renames the family, as the font's licence requires of a modified version (its Reserved
    Font Names may not be used), and says so in the version string;
  - takes a little of the spacing off every letter (TRACKING below);
  - writes both faces into one file, a TrueType collection, so that the one file the game
    adds gives bold text its real bold face instead of a smeared regular one.
The output depends on nothing but the two inputs: no time stamp is touched.
"""

import argparse
import sys

from fontTools.ttLib import TTCollection, TTFont

FAMILY = "Tazmerin Sans"
POSTSCRIPT_FAMILY = "TazmerinSans"
RESERVED = ("Andika", "SIL")
ASCENT = 2250
DESCENT = 600
UNITS_PER_EM = 2048
# Andika is spaced generously for beginning readers, a shade wider than the face the windows
# were drawn for; 16 units (0.8 % of the em) off each advance brings the tightest boxes (the
# bold "Продолжить игру" in its radio button, "Выйти в Windows" in its label) within them with
# a pixel or two to spare, while "Уровень " at 20 pixels keeps its 84.
TRACKING = 16

# Every character the game's texts use: printable ASCII, the Russian letters and the
# punctuation the texts hold.
GAME_CHARACTERS = (
    [chr(c) for c in range(0x20, 0x7F)]
    + [chr(c) for c in range(0x410, 0x450)]
    + list("ЁёЙй«»—–…№")
)


def fail(message):
    print("makefont: " + message, file=sys.stderr)
    sys.exit(1)


def check_fits(font, path):
    """Every game character has a glyph, and each lies within the new line."""
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    for ch in GAME_CHARACTERS:
        name = cmap.get(ord(ch))
        if name is None:
            fail("%s: no glyph for U+%04X" % (path, ord(ch)))
        g = glyf[name]
        if g.numberOfContours == 0:
            continue
        if g.yMax > ASCENT or g.yMin < -DESCENT:
            fail("%s: the glyph of U+%04X (%d..%d) leaves the line" % (path, ord(ch), g.yMin, g.yMax))


def set_metrics(font):
    os2 = font["OS/2"]
    os2.usWinAscent = ASCENT
    os2.usWinDescent = DESCENT
    os2.sTypoAscender = ASCENT
    os2.sTypoDescender = -DESCENT
    os2.sTypoLineGap = 0
    hhea = font["hhea"]
    hhea.ascent = ASCENT
    hhea.descent = -DESCENT
    hhea.lineGap = 0
    # Per-size Windows metrics would contradict the new line; Andika has none, but drop any.
    for tag in ("VDMX", "hdmx", "LTSH"):
        if tag in font:
            del font[tag]


def rename(font, style):
    name = font["name"]
    full = FAMILY if style == "Regular" else "%s %s" % (FAMILY, style)
    postscript = "%s-%s" % (POSTSCRIPT_FAMILY, style)
    version = None
    for rec in name.names:
        if rec.nameID == 5:
            version = rec.toUnicode()
            break
    if version is None:
        fail("the font has no version string")
    replaced = {
        1: FAMILY,
        2: style,
        3: "%s %s: %s" % (FAMILY, style, version),
        4: full,
        5: "%s; vertical metrics, spacing and names changed for the game Tazmerin" % version,
        6: postscript,
    }
    # The typographic family and style, variation and WWS names would still say the old name.
    for name_id in (16, 17, 18, 21, 22, 25):
        name.removeNames(nameID=name_id)
    for name_id, text in sorted(replaced.items()):
        name.setName(text, name_id, 3, 1, 0x409)
    # The names that name the font (the maker, trademark and licence lines still credit the
    # original, as they must).
    for rec in name.names:
        if rec.nameID not in (1, 3, 4, 6):
            continue
        text = rec.toUnicode()
        if any(r in text for r in RESERVED):
            fail("name %d still holds a reserved name: %s" % (rec.nameID, text))


def tighten(font, units):
    """Takes units off every advance that has room for it, all from the right side bearing:
    the outlines, their hinting and their anchors stay as they are."""
    hmtx = font["hmtx"].metrics
    for name, (advance, lsb) in list(hmtx.items()):
        if advance > 4 * units:
            hmtx[name] = (advance - units, lsb)


def load(path, style, bold):
    font = TTFont(path, recalcTimestamp=False, recalcBBoxes=False)
    if font["head"].unitsPerEm != UNITS_PER_EM:
        fail("%s: expected %d units per em" % (path, UNITS_PER_EM))
    if bool(font["head"].macStyle & 1) != bold:
        fail("%s is not the %s face" % (path, style.lower()))
    check_fits(font, path)
    set_metrics(font)
    tighten(font, TRACKING)
    rename(font, style)
    return font


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--regular", required=True)
    ap.add_argument("--bold", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    collection = TTCollection()
    collection.fonts = [load(args.regular, "Regular", False), load(args.bold, "Bold", True)]
    collection.save(args.out, shareTables=True)


if __name__ == "__main__":
    main()
