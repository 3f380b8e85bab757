// Bitmaps: the DIB decoder at every depth and orientation, what it refuses, files, copies.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "Classes.h"
#include "FilePaths.h"
#include "Graphics.h"
#include "MediaFixture.h"
#include "TestUtil.h"

namespace {

// Stores the low byte first, as DIB headers do. The caller makes sure that both bytes lie inside
// the buffer.
void SetU16(Bytes& b, std::size_t at, unsigned v)
{
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}

// Only the low 32 bits are stored, whatever the width of unsigned long, so a negative number cast
// by the caller arrives in two's complement: -7 becomes F9 FF FF FF.
void SetU32(Bytes& b, std::size_t at, unsigned long v)
{
  for (int k = 0; k < 4; ++k) b[at + k] = (v >> (8 * k)) & 0xFF;
}

// A bitmap with something in it, to show that a failed load leaves it alone.
void FillMarker(TBitmap& bmp)
{
  bmp.SetSize(3, 2);
  bmp.SetPixel(2, 1, 0x123456);
  bmp.SetPixelFormat(pf8bit);
}

// Compares size, pixel and format with the values FillMarker sets, so the two have to be changed
// together.
bool HasMarker(const TBitmap& bmp)
{
  return bmp.Width() == 3 && bmp.Height() == 2 && bmp.GetPixel(2, 1) == 0x123456 && bmp.PixelFormat() == pf8bit;
}

// The layout serves twice: MakeDib builds the input from it, and HasPattern checks the decoded
// picture against it.
struct TDecodeCase {
  TDibLayout Layout;
  TPixelFormat Format;
};

// After the label come bits, width, height, top-down, header size, whether masks are used, the
// red, green and blue masks, and the colour count. Many widths do not fill a row, which a DIB pads
// to 4 bytes: 13 pixels at 1 bit need 2 bytes and take 4, and 7 pixels at 24 bits need 21 and take
// 24. A decoder that forgot the padding would shift the later rows.
const TDecodeCase kDecodeCases[] = {
    {{"1 bit", 1, 13, 5}, pf1bit},
    {{"1 bit top-down", 1, 13, 5, true}, pf1bit},
    {{"4 bits, 5 colours", 4, 7, 5, false, 40, false, {}, 5}, pf4bit},
    {{"4 bits top-down", 4, 8, 3, true}, pf4bit},
    {{"8 bits", 8, 9, 4}, pf8bit},
    {{"8 bits, 3 colours, top-down", 8, 5, 3, true, 40, false, {}, 3}, pf8bit},
    {{"16 bits 5-5-5", 16, 5, 3}, pf15bit},
    {{"16 bits 5-6-5 masks", 16, 5, 3, false, 40, true, {0xF800, 0x07E0, 0x001F}}, pf16bit},
    {{"16 bits 5-6-5, V4 header, top-down", 16, 5, 3, true, 108, true, {0xF800, 0x07E0, 0x001F}}, pf16bit},
    {{"24 bits", 24, 7, 5}, pf24bit},
    {{"24 bits top-down", 24, 7, 5, true}, pf24bit},
    {{"24 bits with a colour table", 24, 3, 2, false, 40, false, {}, 2}, pf24bit},
    {{"32 bits BGRX", 32, 6, 3}, pf32bit},
    {{"32 bits RGBX masks", 32, 6, 3, false, 40, true, {0x000000FF, 0x0000FF00, 0x00FF0000}}, pf32bit},
    {{"32 bits, V5 header, top-down", 32, 4, 4, true, 124, true, {0xFF000000, 0x00FF0000, 0x0000FF00}}, pf32bit},
};

}  // namespace

TEST(BitmapDib, DecodesEveryDepthAndOrientation)
{
  for (const TDecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.Layout.Label);
    const Bytes dib = MakeDib(c.Layout);
    TBitmap bmp;
    bmp.LoadFromDIB(dib.data(), dib.size());
    EXPECT_EQ(bmp.PixelFormat(), c.Format);
    EXPECT_TRUE(HasPattern(bmp, c.Layout));
  }
}

TEST(BitmapDib, RefusesMalformedHeadersAndKeepsThePicture)
{
  const TDibLayout pal8{"8 bits", 8, 7, 5};
  const TDibLayout mono{"1 bit", 1, 13, 5};
  const TDibLayout rgb{"24 bits", 24, 7, 5};
  struct TCase {
    const char* Label;
    const TDibLayout* Layout;
    // Spoils one well-formed DIB in place. The offsets are those of the DIB header: 0 header size,
    // 4 width, 8 height, 14 bits per pixel, 16 compression, 32 colour count.
    std::function<void(Bytes&)> Patch;
  };
  // Several values aim at arithmetic. INT_MIN has no positive counterpart in 32 bits, so the
  // height cannot simply be negated. 0x40000000 colours of 4 bytes are exactly 2^32, which wraps
  // to 0 in 32 bits and would make the table look empty. 267 colours take 11 * 4 = 44 bytes more
  // than a full table of 256, while the 7 by 5 picture has only 5 rows of 8, or 40 bytes, to give.
  const TCase cases[] = {
      {"header size 0", &pal8, [](Bytes& b) { SetU32(b, 0, 0); }},
      {"header size 41", &pal8, [](Bytes& b) { SetU32(b, 0, 41); }},
      {"header size beyond the data", &pal8, [](Bytes& b) { SetU32(b, 0, 124); b.resize(100); }},
      {"header size 0xFFFFFFFF", &pal8, [](Bytes& b) { SetU32(b, 0, 0xFFFFFFFF); }},
      {"width 0", &pal8, [](Bytes& b) { SetU32(b, 4, 0); }},
      {"negative width", &pal8, [](Bytes& b) { SetU32(b, 4, static_cast<unsigned long>(-7)); }},
      {"height 0", &pal8, [](Bytes& b) { SetU32(b, 8, 0); }},
      {"width 16385", &mono, [](Bytes& b) { SetU32(b, 4, 16385); }},
      {"height -16385", &mono, [](Bytes& b) { SetU32(b, 8, static_cast<unsigned long>(-16385)); }},
      {"height INT_MIN", &mono, [](Bytes& b) { SetU32(b, 8, 0x80000000UL); }},
      {"16384 x 16384 claimed by a small file", &mono,
       [](Bytes& b) { SetU32(b, 4, 16384); SetU32(b, 8, 16384); }},
      {"0 bits", &pal8, [](Bytes& b) { SetU16(b, 14, 0); }},
      {"2 bits", &pal8, [](Bytes& b) { SetU16(b, 14, 2); }},
      {"64 bits", &pal8, [](Bytes& b) { SetU16(b, 14, 64); }},
      {"run-length compression", &pal8, [](Bytes& b) { SetU32(b, 16, 1); }},
      {"bit fields at 8 bits", &pal8, [](Bytes& b) { SetU32(b, 16, 3); }},
      {"bit fields at 24 bits", &rgb, [](Bytes& b) { SetU32(b, 16, 3); }},
      {"JPEG compression", &rgb, [](Bytes& b) { SetU32(b, 16, 4); }},
      {"colour table past the end", &pal8, [](Bytes& b) { SetU32(b, 32, 0x40000000); }},
      {"colour table pushing the pixels past the end", &pal8, [](Bytes& b) { SetU32(b, 32, 267); }},
      {"colour count 0xFFFFFFFF at 24 bits", &rgb, [](Bytes& b) { SetU32(b, 32, 0xFFFFFFFF); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Bytes dib = MakeDib(*c.Layout);
    c.Patch(dib);
    TBitmap bmp;
    FillMarker(bmp);
    // Caught by hand so that the message can be compared too. A load that succeeds is recorded as
    // a failure, and the marker check below still runs.
    try {
      bmp.LoadFromDIB(dib.data(), dib.size());
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    }
    // The old picture must survive, so a load may not touch the bitmap before the data has been
    // accepted.
    EXPECT_TRUE(HasMarker(bmp));
  }
}

TEST(BitmapDib, EveryTruncationIsRefused)
{
  const TDibLayout specs[] = {
      kMono1,
      kPal8,
      {"16 bits, masks after the header", 16, 5, 3, false, 40, true, {0xF800, 0x07E0, 0x001F}},
      {"32 bits, V5 header", 32, 4, 4, false, 124, true, {0xFF0000, 0xFF00, 0xFF}},
  };
  for (const TDibLayout& s : specs) {
    SCOPED_TRACE(s.Label);
    const Bytes dib = MakeDib(s);
    // Runs from no bytes at all to one byte short of the whole, so header, masks, colour table and
    // pixels are each cut at every position.
    for (std::size_t cut = 0; cut < dib.size(); ++cut) {
      // An exact-size copy, so that a read past the cut is caught by the sanitizer.
      const Bytes part(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(cut));
      TBitmap bmp;
      // An empty vector may return any pointer from data(), so null is passed explicitly to fix
      // the case of null with size 0.
      EXPECT_THROW(bmp.LoadFromDIB(part.empty() ? nullptr : part.data(), part.size()), EInvalidGraphic)
          << "cut at " << cut;
    }
  }
}

TEST(BitmapDib, MasksAreNotTrusted)
{
  // An empty red mask, a green mask with holes and an all-ones blue mask still give colours
  // in range, never garbage or undefined shifts.
  const TDibLayout s{"32 bits", 32, 3, 2, false, 40, true, {0xFF0000, 0xFF00, 0xFF}};
  Bytes dib = MakeDib(s);
  // The masks follow the 40-byte header in the order red, green, blue, so they sit at 40, 44 and
  // 48.
  SetU32(dib, 40, 0x00000000);
  SetU32(dib, 44, 0xF0F0F0F0);
  SetU32(dib, 48, 0xFFFFFFFF);
  TBitmap bmp;
  bmp.LoadFromDIB(dib.data(), dib.size());
  ASSERT_EQ(bmp.Width(), 3);
  // A colour keeps red in its low byte, and with an empty red mask that byte has to be 0 in each
  // of the six pixels.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp.GetPixel(x, y) & 0xFF, 0) << x << "," << y;
}

TEST(BitmapFile, LoadsABmpFileThroughTheGamePath)
{
  TempDir dir("bmp");
  WriteFileBytes(dir / "Pictures" / "Logo.BMP", MakeBmpFile(kPal4, 6));  // pixels after a gap
  TBitmap bmp;
  // The path uses backslashes and lower case while the file was made as Pictures/Logo.BMP, so the
  // load has to find it regardless of case. The gap before the pixels means their start must be
  // taken from the file header.
  bmp.LoadFromFile(PathToAnsi(dir.Path()) + "\\pictures\\logo.bmp");
  EXPECT_EQ(bmp.PixelFormat(), pf4bit);
  EXPECT_TRUE(HasPattern(bmp, kPal4));
}

TEST(BitmapFile, RefusesWhatIsNotABmpFile)
{
  TempDir dir("bmp");
  Bytes notBmp = MakeBmpFile(kRgb24);
  notBmp[0] = 'X';
  WriteFileBytes(dir / "x.bmp", notBmp);
  // The signature is right, but 4 bytes are fewer than the 14 of a BMP file header.
  WriteFileBytes(dir / "short.bmp", Bytes{'B', 'M', 0, 0});
  const Bytes rgb = MakeBmpFile(kRgb24);
  WriteFileBytes(dir / "cut.bmp", Bytes(rgb.begin(), rgb.end() - 1));
  for (const char* name : {"x.bmp", "short.bmp", "cut.bmp"}) {
    SCOPED_TRACE(name);
    TBitmap bmp;
    FillMarker(bmp);
    EXPECT_THROW(bmp.LoadFromFile(PathToAnsi(dir / name)), EInvalidGraphic);
    EXPECT_TRUE(HasMarker(bmp));
  }
  TBitmap bmp;
  // A file that cannot be opened has its own exception, apart from the one for bad contents.
  EXPECT_THROW(bmp.LoadFromFile(PathToAnsi(dir / "missing.bmp")), EFOpenError);
}

TEST(Bitmap, AssignCopiesPixelsAndFormat)
{
  const Bytes dib = MakeDib(kPal8);
  TBitmap source;
  source.LoadFromDIB(dib.data(), dib.size());
  TBitmap copy;
  copy.Assign(&source);
  source.SetPixel(0, 0, 0x000000);  // the copy is its own
  EXPECT_EQ(copy.PixelFormat(), pf8bit);
  EXPECT_TRUE(HasPattern(copy, kPal8));

  TBitmap target;
  FillMarker(target);
  // A real object of the wrong kind, to show that Assign looks at the type and not just for null.
  TStringList notABitmap;
  EXPECT_THROW(target.Assign(nullptr), EConvertError);
  EXPECT_THROW(target.Assign(&notABitmap), EConvertError);
  EXPECT_TRUE(HasMarker(target));
}

TEST(Bitmap, SizeKeepsPixelsAndOutsideIsNone)
{
  TBitmap bmp;
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(bmp.GetPixel(0, 0), clNone);
  bmp.SetSize(4, 3);
  bmp.SetPixel(1, 2, 0x0A0B0C);
  // Widening from 4 to 6 keeps the old pixels and fills the new columns 4 and 5 with white; x = 6
  // is the first one outside and reads as clNone.
  bmp.SetWidth(6);
  EXPECT_EQ(bmp.Width(), 6);
  EXPECT_EQ(bmp.Height(), 3);
  EXPECT_EQ(bmp.GetPixel(1, 2), 0x0A0B0C);
  EXPECT_EQ(bmp.GetPixel(5, 0), clWhite);
  EXPECT_EQ(bmp.GetPixel(6, 0), clNone);
  EXPECT_EQ(bmp.GetPixel(-1, 0), clNone);
  bmp.SetPixel(-1, 7, 0);  // ignored
  // A height of 0 is enough to make the bitmap empty, though the width was not set to 0.
  bmp.SetHeight(0);
  EXPECT_TRUE(bmp.Empty());
}
