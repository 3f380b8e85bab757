#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses (fuzz/corpus/<harness>/) and the media
module that fuzz_store loads its players' logos from (fuzz/data/media.dll).

Every seed is a small, well-formed example of what its reader takes, made here from the
formats themselves; the engine mutates them into the malformed inputs. The resource modules
are made with the real resource compiler and linker (Debian binutils-mingw-w64-i686), as the
tests make theirs.

    python3 fuzz/make_corpus.py            # rewrites the seeds in place

Only the Python standard library is needed.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
DATA = os.path.join(HERE, "data")

WINDRES = shutil.which("i686-w64-mingw32-windres")
LD = shutil.which("i686-w64-mingw32-ld")


def write(harness, name, data):
    folder = os.path.join(CORPUS, harness)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def clear(harness):
    folder = os.path.join(CORPUS, harness)
    if os.path.isdir(folder):
        shutil.rmtree(folder)


# ------------------------------------------------------------------------------------------
# DIBs: header, masks or palette, pixels, as a bitmap resource holds them.

def colour(i):
    first = [(255, 255, 255), (0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
    if i < len(first):
        return first[i]
    return ((i * 53 + 17) & 0xFF, (i * 29 + 101) & 0xFF, (i * 71 + 43) & 0xFF)


def dib(bits, width, height, top_down=False, header=40, masks=None, colours_used=0):
    """A packed DIB. masks (r, g, b) at 16 or 32 bits make a BI_BITFIELDS bitmap."""
    compression = 3 if masks else 0
    stride = (width * bits + 31) // 32 * 4
    b = struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height, 1, bits,
                    compression, stride * height, 2835, 2835, colours_used, 0)
    if masks:
        b += struct.pack("<III", *masks)
    # In the longer headers the masks above are the header's own fields.
    b = b.ljust(header, b"\0")
    entries = colours_used or (1 << bits if bits <= 8 else 0)
    for i in range(entries):
        r, g, bl = colour(i)
        b += bytes([bl, g, r, 0])
    pixels = b""
    for row in range(height):
        line = bytearray(stride)
        for x in range(width):
            index = (x + 3 * row) % (entries or 256)
            r, g, bl = colour(index)
            if bits == 1:
                line[x // 8] |= (index & 1) << (7 - x % 8)
            elif bits == 4:
                line[x // 2] |= (index & 15) << (0 if x % 2 else 4)
            elif bits == 8:
                line[x] = index & 0xFF
            elif bits == 16:
                m = masks or (0x7C00, 0x03E0, 0x001F)
                v = 0
                for c, mask in zip((r, g, bl), m):
                    width_bits = bin(mask).count("1")
                    shift = (mask & -mask).bit_length() - 1
                    v |= (c >> (8 - width_bits)) << shift
                line[2 * x:2 * x + 2] = struct.pack("<H", v)
            elif bits == 24:
                line[3 * x:3 * x + 3] = bytes([bl, g, r])
            elif bits == 32:
                m = masks or (0xFF0000, 0xFF00, 0xFF)
                v = 0
                for c, mask in zip((r, g, bl), m):
                    shift = (mask & -mask).bit_length() - 1
                    v |= c << shift
                line[4 * x:4 * x + 4] = struct.pack("<I", v)
        pixels += bytes(line)
    return b + pixels


DIBS = {
    "mono1.dib": dib(1, 13, 5),
    "pal4.dib": dib(4, 7, 5, colours_used=5),
    "pal8.dib": dib(8, 9, 4, colours_used=20),
    "pal8-full.dib": dib(8, 3, 2),
    "rgb555.dib": dib(16, 5, 3),
    "rgb565-fields.dib": dib(16, 5, 3, masks=(0xF800, 0x07E0, 0x001F)),
    "rgb24.dib": dib(24, 7, 5),
    "rgb24-topdown.dib": dib(24, 7, 5, top_down=True),
    "bgrx32.dib": dib(32, 6, 3),
    "xrgb32-fields.dib": dib(32, 4, 2, masks=(0x0000FF00, 0x00FF0000, 0xFF000000)),
    "v3-52.dib": dib(16, 3, 2, header=52, masks=(0x7C00, 0x03E0, 0x001F)),
    "v3-56.dib": dib(32, 3, 2, header=56, masks=(0xFF0000, 0xFF00, 0xFF)),
    "v4.dib": dib(24, 3, 3, header=108),
    "v5-fields.dib": dib(32, 3, 3, header=124, masks=(0xFF0000, 0xFF00, 0xFF)),
}


# ------------------------------------------------------------------------------------------
# Problem data files: "M", text, answer kind, 32 answer bytes, strings, solution.

def cp1251(text):
    return text.encode("cp1251")


def datafile(text, kind, answer, strings, solution, pad=0, tail=b""):
    b = b"M" + struct.pack("<i", len(text)) + text + bytes([kind]) + answer.ljust(32, b"\0")
    b += bytes([len(strings)])
    for s in strings:
        entry = bytes([len(s)]) + s + b" " * pad
        b += bytes([len(entry)]) + entry
    b += struct.pack("<i", len(solution)) + solution + tail
    return b


def answer_text(s):
    return bytes([len(s)]) + s


DATAFILES = {
    "empty-fields.dat": datafile(b"", 0, struct.pack("<i", 0), [], b""),
    "integer.dat": datafile(cp1251("Сколько ножек у трёх табуреток?"), 0, struct.pack("<i", 12),
                            [cp1251("Ответ:")], cp1251("По четыре у каждой: 3 × 4 = 12.".replace("×", "x"))),
    "text.dat": datafile(cp1251("Назовите город на Неве."), 1, answer_text(cp1251("Питер")),
                         [cp1251("Город:")], cp1251("Это Санкт-Петербург."), pad=3),
    "time.dat": datafile(b"When do the hands meet after noon?", 2, struct.pack("<d", 0.5449459876543209),
                         [b"Time:"], b"At 13:05:27."),
    "choice.dat": datafile(cp1251("Кто лишний?"), 3, answer_text(cp1251("кит")),
                           [cp1251("Выберите:"), cp1251("кот"), cp1251("кит"), cp1251("пёс")],
                           cp1251("Кит живёт в море.")),
    "list.dat": datafile(b"Three numbers.", 4, bytes([3, 0, 0, 0]) + struct.pack("<7i", 1, 2, 3, 0, 0, 0, 0),
                         [b"Numbers:", b"a", b"b", b"c"], b"1, 2, 3.", tail=b"ignored tail"),
}


# ------------------------------------------------------------------------------------------
# Registry store files, as the program writes them (UTF-8).

HEADER = "Windows Registry Editor Version 5.00\n\n"
USERS = "HKEY_CURRENT_USER\\Software\\Brenvoll\\Tazmerin\\Users info"


def hex_list(prefix, data):
    """A byte list as the export format writes it: lines end in ",\\" from column 76 on."""
    out = prefix
    col = len(prefix)
    for i, byte in enumerate(data):
        out += "%02x" % byte
        col += 2
        if i + 1 < len(data):
            out += ","
            col += 1
            if col > 76:
                out += "\\\n  "
                col = 2
    return out


def quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def player(name, label=1, scores=30, level=1, counters=(0,) * 6, used=(), on_level=()):
    lines = ["[%s\\%s]" % (USERS, name), '"Name"=' + quote(name)]
    lines.append('"Scores"=dword:%08x' % (scores & 0xFFFFFFFF))
    lines.append('"Level"=dword:%08x' % level)
    lines.append('"Label Index"=dword:%08x' % label)
    for key, v in zip(("LD", "MD", "HD", "LU", "MU", "HU"), counters):
        lines.append('"%s"=dword:%08x' % (key, v))
    lines.append('"Used Problems count"=dword:%08x' % len(used))
    lines.append(hex_list('"Used Problems Info"=hex:', b"".join(struct.pack("<H", i) for i in used)))
    lines.append('"Problems on Level count"=dword:%08x' % len(on_level))
    lines.append(hex_list('"Problems on Level Info"=hex:',
                          b"".join(struct.pack("<HBBH", *e) for e in on_level)))
    return "\n".join(lines) + "\n\n"


def keys_above():
    parts = USERS.split("\\")
    return "".join("[%s]\n\n" % "\\".join(parts[:i]) for i in range(2, len(parts) + 1))


STORES = {
    "empty.reg": "",
    "header-only.reg": HEADER,
    "new-player.reg": HEADER + keys_above() + player("Маша", label=3),
    "two-players.reg": HEADER + keys_above()
    + player("Петя", label=5, scores=-5, level=3, counters=(4, 2, 1, 3, 0, 7),
             used=(10, 11, 12), on_level=((300, 1, 1, 2), (301, 0, 0, 0)))
    + player("Ёж \"колючий\"", label=2, level=5, used=tuple(range(1, 171)),
             on_level=tuple((400 + i, i & 1, 0, i) for i in range(33))),
    "typed-values.reg": "\ufeff" + HEADER.replace("\n", "\r\n")
    + "[HKEY_CURRENT_USER\\Software\\Brenvoll]\r\n"
    + "@=\"default\"\r\n"
    + "; a comment\r\n"
    + hex_list('"Lines"=hex(1):', "две\nстроки\0".encode("utf-16-le")) + "\r\n"
    + hex_list('"Path"=hex(2):', "%HOME%\\x\0".encode("utf-16-le")) + "\r\n"
    + '"Quad"=hex(b):01,02,03,04,05,06,07,08\r\n'
    + '"Number"=hex(4):2a,00,00,00\r\n'
    + '"One"=dword:00000001\r\n'
    + "\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"x\"=\"y\"\r\n",
    "bad-line.reg": HEADER + keys_above() + '[%s\\Вася]\n"Name"=Вася\n' % USERS,
    # UTF-16 text is not a store file: it is moved aside.
    "utf16.reg": ("\ufeff" + (HEADER + keys_above()).replace("\n", "\r\n")).encode("utf-16-le"),
}


# ------------------------------------------------------------------------------------------
# INI files: the catalogue and the quirks of the profile functions (1251 text).

INIS = {
    "catalogue.lst": cp1251(
        "[12]\r\nDifficult=0\r\nName=Табуретки\r\nImageFN=stools.jpg\r\nDataFN=stools.dat\r\n\r\n"
        "[7]\r\nDifficult=0x2\r\nName=Город\r\nImageFN=city.jpg\r\nDataFN=city.dat\r\n\r\n"
        "[70000]\r\ndifficult=abc\r\nNAME=\r\nImageFN=a.jpg\r\nDataFN=a.dat\r\n"),
    "quirks.ini": b"\xef\xbb\xbfbefore=any section\n; comment\n[ Main ]\n  key = \"quoted\" \nbare line\n=no key\n"
    b"[main]\nkey=second\n[Empty]\n[Numbers]\nhex=$1F\nneg=-12\nbig=99999999999\n[Unclosed\nx='y'\r"
    b"[12]\rDifficult=1\rName=Mac lines\rImageFN=\rDataFN=d\r",
}


# ------------------------------------------------------------------------------------------
# Cursor files: a directory of images, each a DIB with its AND mask below it, or a PNG.

def cursor_dib(bits, side, colours_used=0):
    """A cursor or icon image: the header's height counts the colour image and the mask."""
    entries = colours_used or (1 << bits if bits <= 8 else 0)
    stride = (side * bits + 31) // 32 * 4
    mask_stride = (side + 31) // 32 * 4
    b = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, bits, 0, (stride + mask_stride) * side,
                    0, 0, colours_used, 0)
    for i in range(entries):
        r, g, bl = colour(i)
        b += bytes([bl, g, r, 0])
    for row in range(side):
        line = bytearray(stride)
        for x in range(side):
            index = (x + row) % (entries or 256)
            if bits == 1:
                line[x // 8] |= (index & 1) << (7 - x % 8)
            elif bits == 4:
                line[x // 2] |= (index & 15) << (0 if x % 2 else 4)
            elif bits == 8:
                line[x] = index
            elif bits == 24:
                line[3 * x:3 * x + 3] = bytes([x * 8 & 0xFF, row * 8 & 0xFF, 0x80])
            elif bits == 32:
                alpha = 0xFF if x < side - row else 0  # a triangle
                line[4 * x:4 * x + 4] = bytes([x * 8 & 0xFF, row * 8 & 0xFF, 0x80, alpha])
        b += bytes(line)
    for row in range(side):
        b += bytes([0x0F] * (side // 8) + [0] * (mask_stride - side // 8))
    return b


def png(side):
    import zlib
    # Each row: filter type 0, then RGBA pixels; the upper right triangle is opaque.
    raw = b"".join(b"\0" + b"".join(bytes([x * 16 & 0xFF, y * 16 & 0xFF, 0x40, 0xFF if x >= y else 0])
                                     for x in range(side))
                   for y in range(side))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def cursor_file(kind, images):
    """kind 2: a cursor, each image with its hot spot; kind 1: an icon."""
    b = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for side, hot, data in images:
        b += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, hot[0], hot[1], len(data), offset)
        offset += len(data)
        body += data
    return b + body


CURSORS = {
    "arrow32.cur": cursor_file(2, [(32, (1, 2), cursor_dib(32, 32))]),
    "mono16.cur": cursor_file(2, [(16, (15, 15), cursor_dib(1, 16))]),
    "pal4-and-rgb24.cur": cursor_file(2, [(16, (3, 4), cursor_dib(4, 16, colours_used=6)),
                                          (32, (40, 40), cursor_dib(24, 32))]),
    "icon8.ico": cursor_file(1, [(8, (0, 0), cursor_dib(8, 8, colours_used=16))]),
    "png.cur": cursor_file(2, [(16, (8, 8), png(16))]),
}


# ------------------------------------------------------------------------------------------
# Resource modules: every resource the game asks for, built with windres and ld.

GAME_BITMAPS = ["StartScreen", "GAMEPANEL", "TEXTURE", "ListPanel", "QUESTION", "TRUEANSWERB",
                "FALSEANSWERB", "LEVELUP", "DIFF1", "DIFF2", "DIFF3", "mDIFF1", "mDIFF2", "mDIFF3",
                "COST10", "COST20", "COST30", "COST40", "PRICE", "S1", "S2"]
WAVES = ["CLICK", "ERROR", "LEVELUP", "TRUEANSWER", "FALSEANSWER"]
LOGO_NAMES = ["Лиса", "Ёжик", "Сова", "Кот ✓", "Заяц"]


def wave(samples):
    data = b"".join(struct.pack("<h", s) for s in samples)
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16) + b"data" +
            struct.pack("<I", len(data)) + data)


def bmp_file(d):
    """A .bmp file around a DIB, as windres takes it."""
    header = struct.unpack_from("<I", d, 0)[0]
    bits = struct.unpack_from("<H", d, 14)[0]
    compression, used = struct.unpack_from("<I", d, 16)[0], struct.unpack_from("<I", d, 32)[0]
    entries = used or (1 << bits if bits <= 8 else 0)
    off = 14 + header + (12 if compression == 3 and header == 40 else 0) + 4 * entries
    return b"BM" + struct.pack("<IHHI", 14 + len(d), 0, 0, off) + d


def build_module(work, rc, out):
    with open(os.path.join(work, "module.rc"), "w", encoding="utf-8") as f:
        f.write(rc)
    subprocess.run([WINDRES, "--preprocessor=cpp", "--preprocessor-arg=-P", "-c", "65001",
                    "module.rc", "-O", "coff", "-o", "module.o"], cwd=work, check=True)
    subprocess.run([LD, "--dll", "-e", "0", "--subsystem", "windows", "-o", out, "module.o"],
                   cwd=work, check=True)
    with open(out, "rb") as f:
        return f.read()


def to_pe32_plus(pe):
    """The same module with the 64-bit optional header (16 bytes longer)."""
    u16 = lambda o: struct.unpack_from("<H", pe, o)[0]
    u32 = lambda o: struct.unpack_from("<I", pe, o)[0]
    lfanew = u32(0x3C)
    coff = lfanew + 4
    opt = coff + 20
    sections, opt_size = u16(coff + 2), u16(coff + 16)
    table = opt + opt_size
    table_end = table + 40 * sections
    for i in range(sections):
        if u32(table + 40 * i + 20) < table_end + 16:
            return None
    h = bytearray(pe[opt:opt + 24])
    h[0:2] = b"\x0b\x02"
    h += struct.pack("<II", u32(opt + 28), 0)
    h += pe[opt + 32:opt + 72]
    for i in range(72, 88, 4):
        h += struct.pack("<II", u32(opt + i), 0)
    h += pe[opt + 88:opt + opt_size]
    h += pe[table:table_end]
    out = bytearray(pe)
    out[coff:coff + 2] = b"\x64\x86"
    struct.pack_into("<H", out, coff + 16, opt_size + 16)
    struct.pack_into("<H", out, coff + 18, u16(coff + 18) & ~0x0100)
    out[opt:opt + len(h)] = h
    return bytes(out)


def modules():
    if not (WINDRES and LD):
        print("i686-w64-mingw32-windres/-ld not found: resource modules left as they are", file=sys.stderr)
        return None
    work = tempfile.mkdtemp(prefix="taz-corpus-")
    try:
        depths = [dib(1, 3, 2), dib(4, 3, 2, colours_used=3), dib(8, 2, 2, colours_used=4),
                  dib(16, 2, 1), dib(24, 2, 2), dib(32, 1, 2), dib(24, 2, 2, top_down=True)]
        rc = "#pragma code_page(65001)\n"
        for i, name in enumerate(GAME_BITMAPS):
            fn = "b%d.bmp" % i
            with open(os.path.join(work, fn), "wb") as f:
                f.write(bmp_file(depths[i % len(depths)]))
            rc += '%s BITMAP "%s"\n' % (name, fn)
        for i in range(1, 6):
            fn = "logo%d.bmp" % i
            with open(os.path.join(work, fn), "wb") as f:
                f.write(bmp_file(dib(24, i + 1, 3)))
            rc += '%d BITMAP "%s"\n' % (i, fn)
        for i, name in enumerate(WAVES):
            fn = "w%d.wav" % i
            with open(os.path.join(work, fn), "wb") as f:
                f.write(wave([0, 1000 * (i + 1), 0, -1000 * (i + 1)]))
            rc += '%s WAVE "%s"\n' % (name, fn)
        rc += "STRINGTABLE\nBEGIN\n"
        for i, name in enumerate(LOGO_NAMES, 1):
            rc += '  %d "%s"\n' % (i, name)
        rc += "  17 \"second block\"\nEND\n"
        full = build_module(work, rc, os.path.join(work, "media.dll"))

        small_rc = ('#pragma code_page(65001)\nCLICK WAVE "w0.wav"\n1 BITMAP "logo1.bmp"\n'
                    'StartScreen BITMAP "b0.bmp"\nSTRINGTABLE\nBEGIN\n  1 "один"\n  5 ""\nEND\n')
        small = build_module(work, small_rc, os.path.join(work, "small.dll"))
        return full, small, to_pe32_plus(small)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    for harness, seeds in (("fuzz_dib", DIBS), ("fuzz_datafile", DATAFILES),
                           ("fuzz_store", STORES), ("fuzz_ini", INIS), ("fuzz_cursor", CURSORS)):
        clear(harness)
        for name, data in seeds.items():
            write(harness, name, data)

    built = modules()
    if built:
        full, small, small64 = built
        clear("fuzz_resmodule")
        write("fuzz_resmodule", "media.dll", full)
        write("fuzz_resmodule", "small.dll", small)
        if small64:
            write("fuzz_resmodule", "small64.dll", small64)
        os.makedirs(DATA, exist_ok=True)
        with open(os.path.join(DATA, "media.dll"), "wb") as f:
            f.write(full)

    for harness in sorted(os.listdir(CORPUS)):
        folder = os.path.join(CORPUS, harness)
        files = os.listdir(folder)
        total = sum(os.path.getsize(os.path.join(folder, f)) for f in files)
        print("%-16s %3d seeds, %6d bytes" % (harness, len(files), total))


if __name__ == "__main__":
    main()
