/*
 * Builds the binary inputs of the bitmap and resource tests and checks what was decoded from them.
 * Drawing and checking share one formula: PatternIndex picks a colour number from x and y, Nice
 * turns it into a colour, Pixels encodes it, and HasPattern later asks PatternColour for the same
 * value. MakeDib and MakeBmpFile join the same header and pixel bytes, the latter behind a file
 * header. TestMedia writes these images and a sound to a temporary folder and has them linked into
 * a DLL, while ToPe32Plus rewrites such an image with the longer optional header.
 */
#include "MediaFixture.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "ResourceModule.h"

namespace fs = std::filesystem;

const TDibLayout kMono1{"mono1", 1, 13, 5};
// Only 5 of the 16 possible palette entries are written, so the pattern wraps at 5 and no pixel
// refers to a missing entry.
const TDibLayout kPal4{"pal4", 4, 7, 5, false, 40, false, {}, 5};
const TDibLayout kPal8{"pal8", 8, 9, 4};
const TDibLayout kRgb24{"rgb24", 24, 7, 5};
const TDibLayout kBgrx32{"bgrx32", 32, 6, 3};
const TDibLayout kTopDown24{"topdown24", 24, 7, 5, true};

namespace {

// The first five colours are fixed; later ones are spread by multiplication and wrapped to a byte.
// Colour 5 has r = 282 & 0xFF = 26, g = 246 and b = 398 & 0xFF = 142, giving 0x8EF61A.
TColor Nice(int i)
{
  static const TColor first[] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
  if (i < 5) return first[i];
  const int r = (i * 53 + 17) & 0xFF, g = (i * 29 + 101) & 0xFF, b = (i * 71 + 43) & 0xFF;
  return r | (g << 8) | (b << 16);
}

int Entries(const TDibLayout& s)
{
  if (s.ColorsUsed) return s.ColorsUsed;
  return s.Bits <= 8 ? 1 << s.Bits : 0;
}

// Each row starts three colours further on than the row above, so swapped or flipped rows show up.
// The modulus keeps the index inside the palette that HeaderAndTable writes.
int PatternIndex(const TDibLayout& s, int x, int y) { return (x + 3 * y) % (s.Bits <= 8 ? Entries(s) : 256); }

void Masks(const TDibLayout& s, std::uint32_t m[3])
{
  if (s.BitFields) {
    for (int i = 0; i < 3; ++i) m[i] = s.Masks[i];
  } else if (s.Bits == 16) {
    m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
  } else {
    m[0] = 0xFF0000, m[1] = 0xFF00, m[2] = 0xFF;
  }
}

// An 8-bit channel value in the field of a mask (at most 8 bits wide).
std::uint32_t Field(int c8, std::uint32_t mask)
{
  // A zero mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined, so it must
  // leave here.
  if (!mask) return 0;
  const int width = std::popcount(mask);
  // Keeps the top bits of the channel: 0xFF with mask 0x03E0 has width 5, becomes 31 and lands at
  // bit 5 as 0x03E0.
  return (static_cast<std::uint32_t>(c8) >> (8 - width)) << std::countr_zero(mask);
}

// Rows are padded to whole 32-bit words: 7 pixels of 24 bits are 168 bits, which round up to 6
// words or 24 bytes.
int Stride(const TDibLayout& s) { return (s.Width * s.Bits + 31) / 32 * 4; }

Bytes HeaderAndTable(const TDibLayout& s)
{
  Bytes b;
  PutU32(b, static_cast<unsigned long>(s.HeaderSize));
  PutI32(b, s.Width);
  // A negative height is how a DIB says that its first stored row is the top one; Pixels must
  // order its rows to match.
  PutI32(b, s.TopDown ? -s.Height : s.Height);
  PutU16(b, 1);
  PutU16(b, static_cast<unsigned>(s.Bits));
  PutU32(b, s.BitFields ? 3 : 0);
  PutU32(b, static_cast<unsigned long>(Stride(s) * s.Height));
  PutU32(b, 2835);
  PutU32(b, 2835);
  PutU32(b, static_cast<unsigned long>(s.ColorsUsed));
  PutU32(b, 0);
  if (s.BitFields) {
    for (std::uint32_t m : s.Masks) PutU32(b, m);  // after the 40 bytes, or inside a longer header
  }
  while (b.size() < static_cast<std::size_t>(s.HeaderSize)) PutU8(b, 0);
  const int entries = Entries(s);
  for (int i = 0; i < entries; ++i) {
    const TColor c = Nice(i);
    // Palette entries are stored blue, green, red, zero, the reverse of the byte order in a
    // TColor.
    PutU8(b, (c >> 16) & 0xFF);
    PutU8(b, (c >> 8) & 0xFF);
    PutU8(b, c & 0xFF);
    PutU8(b, 0);
  }
  return b;
}

Bytes Pixels(const TDibLayout& s)
{
  std::uint32_t m[3];
  Masks(s, m);
  const int stride = Stride(s);
  Bytes out;
  for (int row = 0; row < s.Height; ++row) {
    // Bottom-up images store the last row first: with height 5, stored row 0 is y = 4.
    const int y = s.TopDown ? row : s.Height - 1 - row;
    Bytes line(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < s.Width; ++x) {
      const int index = PatternIndex(s, x, y);
      const TColor c = PatternColour(s, x, y);
      const int r = c & 0xFF, g = (c >> 8) & 0xFF, bl = (c >> 16) & 0xFF;
      switch (s.Bits) {
        // The leftmost pixel takes the highest bit of its byte, so x = 9 goes to bit 6 of byte 1.
        // At 4 bits, even x likewise takes the high half.
        case 1: line[x / 8] |= static_cast<unsigned char>(index << (7 - x % 8)); break;
        case 4: line[x / 2] |= static_cast<unsigned char>(index << (x % 2 ? 0 : 4)); break;
        case 8: line[x] = static_cast<unsigned char>(index); break;
        case 16: {
          const std::uint32_t v = Field(r, m[0]) | Field(g, m[1]) | Field(bl, m[2]);
          line[2 * x] = v & 0xFF;
          line[2 * x + 1] = (v >> 8) & 0xFF;
          break;
        }
        case 24:
          line[3 * x] = static_cast<unsigned char>(bl);
          line[3 * x + 1] = static_cast<unsigned char>(g);
          line[3 * x + 2] = static_cast<unsigned char>(r);
          break;
        case 32: {
          std::uint32_t v = Field(r, m[0]) | Field(g, m[1]) | Field(bl, m[2]);
          if (!s.BitFields) v |= 0x7F000000;  // the unused byte is not part of the colour
          for (int k = 0; k < 4; ++k) line[4 * x + k] = (v >> (8 * k)) & 0xFF;
          break;
        }
      }
    }
    // Row padding holds junk, as it may in real files.
    const int used = (s.Width * s.Bits + 7) / 8;
    for (int k = used; k < stride; ++k) line[k] = 0xA5;
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

}  // namespace

TColor PatternColour(const TDibLayout& layout, int x, int y) { return Nice(PatternIndex(layout, x, y)); }

int PatternTolerance(const TDibLayout& layout)
{
  if (layout.Bits != 16) return 0;
  std::uint32_t m[3];
  Masks(layout, m);
  int narrowest = 8;
  for (std::uint32_t mask : m) narrowest = std::min(narrowest, std::popcount(mask));
  // Dropping the low bits of a channel loses less than this: a 5-bit field loses at most 7, and
  // the result is 8.
  return 1 << (8 - narrowest);
}

Bytes MakeDib(const TDibLayout& layout)
{
  Bytes b = HeaderAndTable(layout);
  Bytes p = Pixels(layout);
  b.insert(b.end(), p.begin(), p.end());
  return b;
}

Bytes MakeBmpFile(const TDibLayout& layout, int gap)
{
  const Bytes head = HeaderAndTable(layout);
  const Bytes pixels = Pixels(layout);
  Bytes b;
  PutBytes(b, "BM");
  PutU32(b, 14 + head.size() + static_cast<unsigned long>(gap) + pixels.size());
  PutU32(b, 0);
  // Offset of the pixels from the start of the file. For kRgb24 it is 14 + 40 = 54, and a gap of
  // 10 makes it 64; a reader that ignores this field would take the filler for pixels.
  PutU32(b, 14 + head.size() + static_cast<unsigned long>(gap));
  b.insert(b.end(), head.begin(), head.end());
  b.insert(b.end(), static_cast<std::size_t>(gap), 0x5A);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

::testing::AssertionResult HasPattern(const TBitmap& bmp, const TDibLayout& layout)
{
  // Sizes are compared first so that the loops below stay inside the bitmap.
  if (bmp.Width() != layout.Width || bmp.Height() != layout.Height)
    return ::testing::AssertionFailure() << layout.Label << ": size " << bmp.Width() << "x" << bmp.Height();
  const int tol = PatternTolerance(layout);
  for (int y = 0; y < layout.Height; ++y)
    for (int x = 0; x < layout.Width; ++x) {
      const TColor got = bmp.GetPixel(x, y), want = PatternColour(layout, x, y);
      // Compares the three colour bytes one by one, as the tolerance holds per channel; the top
      // byte is ignored.
      for (int k = 0; k < 3; ++k) {
        const int a = (got >> (8 * k)) & 0xFF, b = (want >> (8 * k)) & 0xFF;
        if (std::abs(a - b) > tol) {
          char text[128];
          std::snprintf(text, sizeof text, "%s: pixel (%d,%d) is %06X, want %06X", layout.Label, x, y,
                        static_cast<unsigned>(got), static_cast<unsigned>(want));
          return ::testing::AssertionFailure() << text;
        }
      }
    }
  return ::testing::AssertionSuccess();
}

const TTestMedia& TestMedia()
{
  // Declared before the media so that the folder exists when the lambda runs; it is removed when
  // the program ends.
  static TempDir dir("media");
  static const TTestMedia media = [] {
    TTestMedia m;
    m.Dir = dir.Path();
    // The images and the sound must be on disk before the build below, because the resource script
    // is compiled in this folder.
    for (const TDibLayout* s : {&kMono1, &kPal4, &kPal8, &kRgb24, &kBgrx32, &kTopDown24})
      WriteFileBytes(m.Dir / (std::string(s->Label) + ".bmp"), MakeBmpFile(*s));
    m.Click = MakeWave({0, 3000, 6000, 3000, 0, -3000, -6000, -3000});
    WriteFileBytes(m.Dir / "click.wav", m.Click);
    const std::string rc = ReadFileText(fs::path(TAZ_TEST_SOURCE_DIR) / "platform" / "fixtures" / "media.rc");
    // An unreadable script comes back as an empty string, so it ends like a failed build: Dll and
    // DllBytes stay empty.
    if (!rc.empty() && BuildResourceModule(m.Dir, rc, m.Dir / "Media.dll")) {
      m.Dll = m.Dir / "Media.dll";
      m.DllBytes = ReadFileBytes(m.Dll);
    }
    return m;
  }();
  return media;
}

// Expects a complete PE image, as it follows the offsets stored in it. The file keeps its length:
// the optional header grows by 16 bytes into the slack after the section table, so the sections'
// file offsets remain valid.
Bytes ToPe32Plus(const Bytes& in)
{
  auto u16 = [&](std::size_t o) { return static_cast<unsigned>(in[o] | (in[o + 1] << 8)); };
  auto u32 = [&](std::size_t o) { return static_cast<unsigned long>(u16(o) | (u16(o + 2) << 16)); };
  const std::size_t pe = u32(0x3C), coff = pe + 4, opt = coff + 20;
  const unsigned sections = u16(coff + 2), optSize = u16(coff + 16);
  const std::size_t table = opt + optSize, tableEnd = table + 40 * sections;
  // The longer header pushes the section table 16 bytes on; it must stay before the first
  // section's data.
  for (unsigned i = 0; i < sections; ++i)
    if (u32(table + 40 * i + 20) < tableEnd + 16) return {};
  // Accepts only the 32-bit header, whose fixed part before the directories is 96 bytes long.
  if (u16(opt) != 0x10B || optSize < 96) return {};

  Bytes h;
  // Stops before BaseOfData at offset 24, which PE32+ lacks. Dropping those 4 bytes and widening
  // five fields by 4 each gives the net 16, so 224 becomes 240.
  for (std::size_t i = 0; i < 24; ++i) PutU8(h, in[opt + i]);  // magic .. BaseOfCode
  h[0] = 0x0B, h[1] = 0x02;
  PutU32(h, u32(opt + 28));                                     // ImageBase, widened
  PutU32(h, 0);
  for (std::size_t i = 32; i < 72; ++i) PutU8(h, in[opt + i]);  // alignments .. DllCharacteristics
  for (std::size_t i = 72; i < 88; i += 4) {                    // stack and heap sizes, widened
    PutU32(h, u32(opt + i));
    PutU32(h, 0);
  }
  for (std::size_t i = 88; i < optSize; ++i) PutU8(h, in[opt + i]);  // loader flags, count, directories
  // The section table follows the optional header directly, so it is copied along and moves with
  // it.
  for (std::size_t i = table; i < tableEnd; ++i) PutU8(h, in[i]);

  Bytes out = in;
  out[coff] = 0x64, out[coff + 1] = 0x86;  // x86-64
  const unsigned newOptSize = optSize + 16;
  out[coff + 16] = newOptSize & 0xFF, out[coff + 17] = (newOptSize >> 8) & 0xFF;
  const unsigned characteristics = u16(coff + 18) & ~0x0100u;  // no longer a 32-bit machine
  out[coff + 18] = characteristics & 0xFF, out[coff + 19] = (characteristics >> 8) & 0xFF;
  std::copy(h.begin(), h.end(), out.begin() + static_cast<std::ptrdiff_t>(opt));
  return out;
}
