// The imaging kit's bitmap -> DIB -> scaled DIB -> bitmap path that makes the game screen's
// 335 x 350 preview of a 440 x 460 problem picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GraphicsQt.h"
#include "ImageKit.h"
#include "WinMisc.h"

namespace {

// Red on the left half, blue on the right.
void TwoColours(TBitmap& b, int w, int h)
{
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h, QColor(255, 0, 0));
  p.fillRect(w / 2, 0, w - w / 2, h, QColor(0, 0, 255));
  p.end();
  SetBitmapImage(b, img);
}

// Every message the kit reports while a test runs.
class ImageKitOps : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetMessageBoxHook([this](QMessageBox& box) {
      Reports.push_back(box.text().toStdString());
      box.close();
    });
  }
  void TearDown() override
  {
    SetMessageBoxHook({});
    EXPECT_EQ(GlobalBlocksAlive(), 0u) << "every block is freed once";
  }
  std::vector<std::string> Reports;
};

}  // namespace

TEST_F(ImageKitOps, PreviewPathKeepsThePictureAndFreesEveryBlock)
{
  TBitmap picture;
  TwoColours(picture, 440, 460);
  TBitmap preview;
  preview.SetSize(335, 350);

  HGLOBAL dib = BitmapToDIB(&picture);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(GlobalSize(dib), 40u + 1320u * 460u) << "24-bit rows of 440 pixels are 1320 bytes";
  HGLOBAL scaled = ScaleDIB(dib, 335, 350);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(GlobalFree(dib), nullptr);
  DIBToBitmap(scaled, &preview);
  EXPECT_EQ(GlobalFree(scaled), nullptr);
  EXPECT_EQ(GlobalFree(scaled), scaled) << "a second free is refused, not a double free";

  EXPECT_EQ(preview.Width(), 335);
  EXPECT_EQ(preview.Height(), 350);
  EXPECT_EQ(preview.PixelFormat(), pf24bit);
  // The smooth filter blends only near the seam; each side keeps its colour, and the DIB's
  // bottom-up rows come back the right way up.
  for (int y : {0, 175, 349}) {
    EXPECT_EQ(preview.GetPixel(10, y), 0x0000FF) << y;
    EXPECT_EQ(preview.GetPixel(324, y), 0xFF0000) << y;
  }
  EXPECT_TRUE(Reports.empty());
}

TEST_F(ImageKitOps, TopAndBottomSurviveTheRoundTrip)
{
  QImage img(4, 2, QImage::Format_RGB32);
  img.fill(QColor(0, 255, 0));
  img.setPixelColor(0, 0, QColor(10, 20, 30));
  TBitmap b;
  SetBitmapImage(b, img);
  HGLOBAL dib = BitmapToDIB(&b);
  TBitmap back;
  DIBToBitmap(dib, &back);
  GlobalFree(dib);
  EXPECT_EQ(back.GetPixel(0, 0), 0x1E140A);
  EXPECT_EQ(back.GetPixel(0, 1), 0x00FF00);
}

TEST_F(ImageKitOps, Failures)
{
  TBitmap empty;
  EXPECT_THROW(BitmapToDIB(&empty), EImageKitError);

  // A scaling that cannot be done reports itself and gives no block.
  TBitmap picture;
  TwoColours(picture, 8, 8);
  HGLOBAL dib = BitmapToDIB(&picture);
  EXPECT_EQ(ScaleDIB(dib, 0, 350), nullptr);
  int stale = 0;
  EXPECT_EQ(ScaleDIB(&stale, 335, 350), nullptr) << "not a block";
  EXPECT_EQ(Reports.size(), 2u);
  GlobalFree(dib);

  // No block leaves the target as it was.
  TBitmap preview;
  TwoColours(preview, 6, 6);
  DIBToBitmap(nullptr, &preview);
  EXPECT_EQ(preview.Width(), 6);
  EXPECT_EQ(preview.GetPixel(0, 0), 0x0000FF);
}

namespace {

// A picture in which neighbouring pixels differ, so that any pixel out of place or rounded
// otherwise shows.
void Noise(TBitmap& b, int w, int h, std::uint32_t seed)
{
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      line[x] = 0xFF000000u | (seed >> 8);
    }
  }
  SetBitmapImage(b, img);
}

// The block's bytes as its holder reads them.
std::vector<unsigned char> BlockBytes(HGLOBAL block)
{
  const auto* p = static_cast<const unsigned char*>(GlobalLock(block));
  std::vector<unsigned char> bytes(p, p + GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}

// The game screen's preview path; with `look`, the holder locks each block as soon as it has
// it, so that the kit meets only blocks whose bytes were written out.
void Preview(const TBitmap& picture, TBitmap& preview, bool look)
{
  HGLOBAL dib = BitmapToDIB(&picture);
  if (look) BlockBytes(dib);
  HGLOBAL scaled = ScaleDIB(dib, preview.Width(), preview.Height());
  GlobalFree(dib);
  if (look) BlockBytes(scaled);
  DIBToBitmap(scaled, &preview);
  GlobalFree(scaled);
}

}  // namespace

TEST_F(ImageKitOps, OnePreviewBitmapRefilledShowsEachPictureAsTheToolkitScalesIt)
{
  TBitmap preview, looked;
  preview.SetSize(335, 350);
  looked.SetSize(335, 350);
  TBitmap shown, shownLooked;  // the picture control's copies of the previews
  for (std::uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    TBitmap picture;
    Noise(picture, 440, 460, seed);
    const QImage expected =
        BitmapImage(picture).scaled(335, 350, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage before = BitmapImage(shown), beforeLooked = BitmapImage(shownLooked);
    Preview(picture, preview, false);
    Preview(picture, looked, true);
    EXPECT_TRUE(BitmapImage(preview) == expected) << "the toolkit's smooth scaling, pixel for pixel";
    EXPECT_TRUE(BitmapImage(looked) == expected) << "the same through blocks read back from their bytes";
    EXPECT_EQ(preview.PixelFormat(), pf24bit);
    EXPECT_TRUE(BitmapImage(shown) == before) << "a copy taken earlier keeps its pixels";
    EXPECT_TRUE(BitmapImage(shownLooked) == beforeLooked) << "a copy taken earlier keeps its pixels";
    shown.Assign(&preview);
    shownLooked.Assign(&looked);
  }
  EXPECT_TRUE(Reports.empty());
}

TEST_F(ImageKitOps, ABlockHoldsThePictureAsItWasAndWhatItsHolderWritesIntoIt)
{
  // 5 pixels a row: 15 bytes and one byte of padding.
  TBitmap picture;
  Noise(picture, 5, 3, 7);
  const QImage original = BitmapImage(picture);
  HGLOBAL dib = BitmapToDIB(&picture);
  picture.SetPixel(0, 0, 0x000000);  // after the block was made: not in it

  std::vector<unsigned char> b = BlockBytes(dib);
  ASSERT_EQ(b.size(), 40u + 16u * 3u);
  auto u32 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24); };
  EXPECT_EQ(u32(0), 40u);
  EXPECT_EQ(u32(4), 5u);
  EXPECT_EQ(u32(8), 3u) << "bottom-up";
  EXPECT_EQ(u32(12), 1u | (24u << 16)) << "one plane of 24 bits";
  EXPECT_EQ(u32(16), 0u) << "uncompressed";
  EXPECT_EQ(u32(20), 48u);
  for (std::size_t at = 24; at < 40; at += 4) EXPECT_EQ(u32(at), 0u) << at;
  for (int y = 0; y < 3; ++y) {
    const std::size_t row = 40 + 16 * static_cast<std::size_t>(2 - y);
    for (int x = 0; x < 5; ++x) {
      const QRgb p = original.pixel(x, y);
      EXPECT_EQ(b[row + 3 * x], qBlue(p));
      EXPECT_EQ(b[row + 3 * x + 1], qGreen(p));
      EXPECT_EQ(b[row + 3 * x + 2], qRed(p));
    }
    EXPECT_EQ(b[row + 15], 0) << "padding";
  }

  // The holder paints pixel (1, 1) white through the block: scaling and reading it see that.
  auto* p = static_cast<unsigned char*>(GlobalLock(dib));
  std::memset(p + 40 + 16 + 3, 0xFF, 3);
  GlobalUnlock(dib);
  TBitmap back;
  DIBToBitmap(dib, &back);
  HGLOBAL same = ScaleDIB(dib, 5, 3);
  TBitmap scaled;
  DIBToBitmap(same, &scaled);
  GlobalFree(same);
  GlobalFree(dib);
  for (TBitmap* seen : {&back, &scaled}) {
    EXPECT_EQ(seen->GetPixel(1, 1), 0xFFFFFF);
    EXPECT_EQ(seen->GetPixel(0, 0), FromQRgb(original.pixel(0, 0)));
    EXPECT_EQ(seen->GetPixel(4, 2), FromQRgb(original.pixel(4, 2)));
  }
}

TEST_F(ImageKitOps, BlocksMadeAgainAfterAFreeAreCleanAndOfTheirOwnSize)
{
  // Large blocks freed are kept for the next ones: what one held never shows in another.
  HGLOBAL big = GlobalAlloc(GHND, 1 << 20);
  ASSERT_NE(big, nullptr);
  std::memset(GlobalLock(big), 0xAB, 1 << 20);
  GlobalUnlock(big);
  EXPECT_EQ(GlobalFree(big), nullptr);
  EXPECT_EQ(GlobalFree(big), big) << "freed, it is no block";
  for (std::size_t size : {std::size_t{1} << 20, std::size_t{700000}}) {
    SCOPED_TRACE(size);
    HGLOBAL again = GlobalAlloc(GHND, size);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GlobalSize(again), size);
    const auto* q = static_cast<const unsigned char*>(GlobalLock(again));
    EXPECT_EQ(std::count(q, q + size, 0), static_cast<std::ptrdiff_t>(size)) << "zeroed";
    GlobalUnlock(again);
    std::memset(GlobalLock(again), 0xCD, size);
    GlobalUnlock(again);
    GlobalFree(again);
  }
}
