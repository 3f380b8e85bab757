// Cursor files built byte by byte: 32-bit, 1-bit with a mask and PNG images, the entry chosen
// of several, and broken copies that must give no cursor (and never read past the file).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <string>
#include <vector>

#include "CursorHandle.h"
#include "FilePaths.h"
#include "TestUtil.h"
#include "Windows.h"

namespace {

// One directory entry together with the image bytes it points to. The directory size and the size
// in the header inside Data are given separately, and nothing here checks that they agree.
struct Image {
  int DirW, DirH;  // what the directory says (0 is 256)
  int HotX, HotY;
  Bytes Data;
};

// Lays the file out as a 6-byte header, 16 bytes per entry, then the image data in the same order
// as the entries. Type 2 marks a cursor and 1 an icon.
Bytes CursorFile(const std::vector<Image>& images, unsigned type = 2)
{
  Bytes b;
  PutU16(b, 0);
  PutU16(b, type);
  PutU16(b, static_cast<unsigned>(images.size()));
  // Image data starts right behind the directory: at 22 for one image, at 54 for three. The
  // broken-file edits further down rely on that 22.
  unsigned long offset = 6 + 16 * images.size();
  for (const Image& i : images) {
    // The field is one byte wide, so a size of 256 is stored as 0.
    PutU8(b, i.DirW & 0xFF);
    PutU8(b, i.DirH & 0xFF);
    PutU8(b, 0);
    PutU8(b, 0);
    // In an icon file these two words hold the colour planes and bit depth instead of a hot spot.
    PutU16(b, i.HotX);
    PutU16(b, i.HotY);
    PutU32(b, i.Data.size());
    PutU32(b, offset);
    offset += i.Data.size();
  }
  for (const Image& i : images) b.insert(b.end(), i.Data.begin(), i.Data.end());
  return b;
}

// Appends the 40-byte bitmap header. When the image starts at byte 22 of the file, the width lies
// at 26, the height at 30, the depth at 36, the compression at 38 and the colour count at 54.
void PutInfoHeader(Bytes& b, int w, int h, int bits, unsigned colors = 0)
{
  PutU32(b, 40);
  PutI32(b, w);
  PutI32(b, 2 * h);  // colour image and mask
  PutU16(b, 1);
  PutU16(b, bits);
  PutU32(b, 0);
  PutU32(b, 0);
  PutI32(b, 0);
  PutI32(b, 0);
  PutU32(b, colors);
  PutU32(b, 0);
}

// Rows bottom-up, padded to 32 bits; `bit(x, y)` for the top-down pixel.
void PutBitRows(Bytes& b, int w, int h, const std::function<bool(int, int)>& bit)
{
  // Rounds up to whole 32-bit words: 16 and 32 pixels both take 4 bytes, 33 pixels take 8.
  const int stride = ((w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < w; ++x)
      if (bit(x, y)) row[x / 8] |= 0x80 >> (x % 8);
    b.insert(b.end(), row.begin(), row.end());
  }
}

// 32-bit: `argb(x, y)`, and an all-clear mask.
Bytes Dib32(int w, int h, const std::function<unsigned(int, int)>& argb)
{
  Bytes b;
  PutInfoHeader(b, w, h, 32);
  // No padding is needed here, since rows of 4-byte pixels already end on a 32-bit boundary.
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) PutU32(b, argb(x, y));
  PutBitRows(b, w, h, [](int, int) { return false; });
  return b;
}

// 1-bit, palette black and white: `white(x, y)` for the colour bit, `clear(x, y)` for the mask.
Bytes Dib1(int w, int h, const std::function<bool(int, int)>& white, const std::function<bool(int, int)>& clear)
{
  Bytes b;
  PutInfoHeader(b, w, h, 1, 2);
  // Entry 0 is black and entry 1 white, so a set colour bit means white.
  PutU32(b, 0x000000);
  PutU32(b, 0xFFFFFF);
  PutBitRows(b, w, h, white);
  PutBitRows(b, w, h, clear);
  return b;
}

// Holds a complete PNG stream with no bitmap header and no mask. The buffer writes into `data`,
// which is therefore read after the save.
Bytes Png(int w, int h, QRgb color)
{
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(color);
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return Bytes(data.begin(), data.end());
}

// A 32x32 arrow-like shape: opaque red on the diagonal half, clear elsewhere.
unsigned RedTriangle(int x, int y) { return x <= y ? 0xFFFF0000u : 0x00000000u; }

class CursorTest : public ::testing::Test {
protected:
  TempDir dir{"cursor"};

  // Goes through a real file, because the loader takes a path. The caller gets the handle and has
  // to destroy it. Calls with the default name reuse one path.
  HCURSOR Load(const Bytes& bytes, const std::string& name = "c.cur")
  {
    WriteFileBytes(dir / name, bytes);
    return LoadCursorFromFileA(PathToAnsi(dir / name).c_str());
  }
  // Dereferences the handle, so tests assert that it is not null before calling this.
  static QImage ImageOf(HCURSOR c) { return c->Cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }
};

TEST_F(CursorTest, ThirtyTwoBitImageWithAlphaAndHotSpot)
{
  HCURSOR c = Load(CursorFile({{32, 32, 5, 7, Dib32(32, 32, RedTriangle)}}));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->HotX, 5);
  EXPECT_EQ(c->HotY, 7);
  EXPECT_EQ(c->Cursor.hotSpot(), QPoint(5, 7));
  const QImage img = ImageOf(c);
  ASSERT_EQ(img.size(), QSize(32, 32));
  EXPECT_EQ(img.pixel(0, 31), 0xFFFF0000u);  // bottom-up rows land the right way up
  // This corner is what catches an upside-down image: flipped, it would show source pixel (31,
  // 31), which is red. The other two points are red either way.
  EXPECT_EQ(qAlpha(img.pixel(31, 0)), 0);
  EXPECT_EQ(img.pixel(3, 3), 0xFFFF0000u);
  EXPECT_TRUE(DestroyCursor(c));
  EXPECT_FALSE(DestroyCursor(c));  // a handle is freed once
}

TEST_F(CursorTest, OneBitImageTakesItsShapeFromTheMask)
{
  // Left half white, right half black; the top 8 rows masked out.
  auto white = [](int x, int) { return x < 16; };
  // A set mask bit leaves the pixel out. Together with the colour bit this gives four cases, and
  // the pixels read below cover one of each.
  auto clear = [](int, int y) { return y < 8; };
  HCURSOR c = Load(CursorFile({{32, 32, 31, 0, Dib1(32, 32, white, clear)}}));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Cursor.hotSpot(), QPoint(31, 0));
  const QImage img = ImageOf(c);
  ASSERT_EQ(img.size(), QSize(32, 32));
  EXPECT_EQ(img.pixel(2, 20), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(30, 20), 0xFF000000u);
  EXPECT_EQ(qAlpha(img.pixel(30, 2)), 0);
  // Masked and white: Windows inverts the screen there; shown black, never clear.
  EXPECT_EQ(img.pixel(2, 2), 0xFF000000u);
  DestroyCursor(c);
}

TEST_F(CursorTest, PngImageAndTheEntryNearestStandardSize)
{
  // The 32x32 entry stands last and is neither the smallest nor the largest, so picking by
  // position or by extreme size fails. The differing hot spots tell which entry was taken.
  HCURSOR c = Load(CursorFile({{16, 16, 1, 1, Dib32(16, 16, RedTriangle)},
                               {48, 48, 2, 2, Dib32(48, 48, RedTriangle)},
                               {32, 32, 3, 4, Png(32, 32, 0xFF00FF00u)}}));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Cursor.hotSpot(), QPoint(3, 4));
  const QImage img = ImageOf(c);
  ASSERT_EQ(img.size(), QSize(32, 32));
  EXPECT_EQ(img.pixel(10, 10), 0xFF00FF00u);
  DestroyCursor(c);

  // An icon file shows its centre at the mouse.
  c = Load(CursorFile({{32, 32, 1, 32, Dib32(32, 32, RedTriangle)}}, 1), "i.ico");
  ASSERT_NE(c, nullptr);
  // Half of 32 each way. Reading the entry's words as a hot spot would give (1, 32).
  EXPECT_EQ(c->Cursor.hotSpot(), QPoint(16, 16));
  DestroyCursor(c);
}

TEST_F(CursorTest, GamePathFoundWithoutRegardToCase)
{
  WriteFileBytes(dir / "Hand.CUR", CursorFile({{32, 32, 9, 1, Dib32(32, 32, RedTriangle)}}));
  // The path differs from the stored name in letter case and uses a backslash as separator.
  HCURSOR c = LoadCursorFromFileA((PathToAnsi(dir.Path()) + "\\hand.cur").c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->HotX, 9);
  DestroyCursor(c);
  EXPECT_EQ(LoadCursorFromFileA((PathToAnsi(dir.Path()) + "\\missing.cur").c_str()), nullptr);
  EXPECT_EQ(LoadCursorFromFileA(nullptr), nullptr);
}

// Overwrites two bytes in place, low byte first. The buffer does not grow, so `at + 1` must lie
// inside it.
void Set16(Bytes& b, std::size_t at, unsigned v)
{
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Set32(Bytes& b, std::size_t at, unsigned long v)
{
  for (int k = 0; k < 4; ++k) b[at + k] = (v >> (8 * k)) & 0xFF;
}

TEST_F(CursorTest, BrokenFilesGiveNoCursor)
{
  // Each sample has a single entry, so the same positions hold for all three: data size at 14,
  // data offset at 18, image at 22.
  const Bytes samples[] = {
      CursorFile({{32, 32, 5, 7, Dib32(32, 32, RedTriangle)}}),
      CursorFile({{32, 32, 0, 0, Dib1(32, 32, [](int x, int) { return x < 16; }, [](int, int y) { return y < 8; })}}),
      CursorFile({{32, 32, 0, 0, Png(32, 32, 0xFF0000FFu)}}),
  };
  for (const Bytes& good : samples) {
    // The untouched sample must load first; otherwise a null result below would prove nothing
    // about the damage.
    HCURSOR ok = Load(good);
    ASSERT_NE(ok, nullptr);
    DestroyCursor(ok);
    // Cut short anywhere.
    for (std::size_t len = 0; len < good.size(); ++len)
      ASSERT_EQ(Load(Bytes(good.begin(), good.begin() + static_cast<long>(len))), nullptr) << len;

    // The huge values also probe sums that wrap in 32 bits: offset 22 plus size 0xFFFFFFFF comes
    // to 21, which would look like a valid end. The size of 60 leaves room for the 40-byte header
    // but not for the pixels.
    std::vector<std::pair<const char*, std::function<void(Bytes&)>>> edits = {
        {"reserved word", [](Bytes& b) { Set16(b, 0, 1); }},
        {"unknown type", [](Bytes& b) { Set16(b, 2, 3); }},
        {"no entries", [](Bytes& b) { Set16(b, 4, 0); }},
        {"count past the end", [](Bytes& b) { Set16(b, 4, 0xFFFF); }},
        {"offset past the end", [&](Bytes& b) { Set32(b, 18, good.size()); }},
        {"offset huge", [](Bytes& b) { Set32(b, 18, 0xFFFFFFF0u); }},
        {"offset into the directory", [](Bytes& b) { Set32(b, 18, 6); }},
        {"size past the end", [&](Bytes& b) { Set32(b, 14, good.size()); }},
        {"size huge", [](Bytes& b) { Set32(b, 14, 0xFFFFFFFFu); }},
        {"size zero", [](Bytes& b) { Set32(b, 14, 0); }},
        {"image cut inside its entry", [](Bytes& b) { Set32(b, 14, 60); }},
    };
    // A PNG signature starts with 0x89, while the bitmap header starts with its size, 40.
    const bool png = good[22] == 0x89;
    if (!png) {
      edits.push_back({"header size huge", [](Bytes& b) { Set32(b, 22, 0x7FFFFFFF); }});
      edits.push_back({"header size small", [](Bytes& b) { Set32(b, 22, 12); }});
      edits.push_back({"width zero", [](Bytes& b) { Set32(b, 26, 0); }});
      // Read as a signed number this is -32.
      edits.push_back({"width negative", [](Bytes& b) { Set32(b, 26, 0xFFFFFFE0u); }});
      edits.push_back({"width too big", [](Bytes& b) { Set32(b, 26, 100000); }});
      edits.push_back({"height negative", [](Bytes& b) { Set32(b, 30, 0x80000000u); }});
      // The stored height counts image and mask, so 128 claims 64 rows where the data has 32.
      edits.push_back({"height beyond the data", [](Bytes& b) { Set32(b, 30, 128); }});
      edits.push_back({"odd depth", [](Bytes& b) { Set16(b, 36, 7); }});
      edits.push_back({"compressed", [](Bytes& b) { Set32(b, 38, 1); }});
      // At 4 bytes an entry this palette takes 2^32 bytes, which wraps to 0 in 32-bit arithmetic.
      edits.push_back({"palette too big", [](Bytes& b) { Set32(b, 54, 0x40000000u); }});
    } else {
      // Byte 16 of a PNG is the width in its header chunk, behind the signature, chunk length and
      // chunk type. The edit also leaves the chunk's checksum wrong.
      edits.push_back({"PNG body damaged", [](Bytes& b) { Set32(b, 22 + 16, 0x7FFFFFFF); }});
    }
    for (const auto& [what, edit] : edits) {
      // A fresh copy for each edit, so that the damage does not add up.
      Bytes bad = good;
      edit(bad);
      EXPECT_EQ(Load(bad), nullptr) << what;
    }
  }
  // An animated cursor is a RIFF file, not a cursor directory.
  Bytes ani;
  PutBytes(ani, "RIFF");
  PutU32(ani, 4);
  PutBytes(ani, "ACON");
  EXPECT_EQ(Load(ani), nullptr);
}

TEST_F(CursorTest, SystemCursorsAreSharedAndOutliveDestroyCursor)
{
  struct Case {
    LPCSTR Id;
    Qt::CursorShape Shape;
  } cases[] = {{IDC_ARROW, Qt::ArrowCursor}, {IDC_HAND, Qt::PointingHandCursor}, {IDC_IBEAM, Qt::IBeamCursor}};
  for (const Case& c : cases) {
    HCURSOR a = LoadCursorA(nullptr, c.Id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Cursor.shape(), c.Shape);
    EXPECT_TRUE(a->Shared);
    // Destroying a shared cursor reports success but must leave it alive: the next load has to
    // return the same handle with its shape intact.
    EXPECT_TRUE(DestroyCursor(a));
    EXPECT_EQ(LoadCursorA(nullptr, c.Id), a);
    EXPECT_EQ(a->Cursor.shape(), c.Shape);
  }
  // Neither an unknown number nor a textual name finds a system cursor.
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, "ARROW"), nullptr);
}

TEST_F(CursorTest, ClassCursorGoesThroughTheWidgetLayer)
{
  // A made-up value is enough, as the handler below just records and compares it.
  HWND wnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  EXPECT_EQ(SetClassLongA(wnd, GCL_HCURSOR, arrow), 0u);  // nobody keeps class cursors yet

  HCURSOR stored = arrow;
  HWND seen = nullptr;
  // The handler stores the new cursor and returns the previous one, which SetClassLongA passes
  // back as its result.
  SetClassCursorHandler([&](HWND w, HCURSOR c) {
    seen = w;
    HCURSOR old = stored;
    stored = c;
    return old;
  });
  EXPECT_EQ(SetClassLongA(wnd, GCL_HCURSOR, hand), reinterpret_cast<ULONG_PTR>(arrow));
  EXPECT_EQ(seen, wnd);
  EXPECT_EQ(stored, hand);
  EXPECT_EQ(SetClassLongA(wnd, GCL_HICON, arrow), 0u);  // other slots are not kept
  EXPECT_EQ(stored, hand);
  // The handler captures locals of this test by reference, so it must be removed before they go
  // out of scope.
  SetClassCursorHandler({});
}

}  // namespace
