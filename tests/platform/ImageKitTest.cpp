// Reading JPEG pictures into bitmaps.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>

#include "FilePaths.h"
#include "ImageKit.h"
#include "MediaFixture.h"
#include "TestUtil.h"

namespace {

// Left half red, right half blue; JPEG keeps such flat areas close to their colours.
void WriteJpeg(const std::filesystem::path& path, int w, int h)
{
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(220, 30, 30));
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) img.setPixel(x, y, qRgb(20, 40, 210));
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(img.save(QString::fromStdString(path.string()), "JPG", 95));
}

bool Near(TColor c, int r, int g, int b)
{
  return std::abs((c & 0xFF) - r) < 24 && std::abs(((c >> 8) & 0xFF) - g) < 24 && std::abs(((c >> 16) & 0xFF) - b) < 24;
}

void FillMarker(TBitmap& bmp)
{
  bmp.SetSize(3, 2);
  bmp.SetPixel(2, 1, 0x123456);
  bmp.SetPixelFormat(pf8bit);
}

bool HasMarker(const TBitmap& bmp)
{
  return bmp.Width() == 3 && bmp.Height() == 2 && bmp.GetPixel(2, 1) == 0x123456 && bmp.PixelFormat() == pf8bit;
}

}  // namespace

TEST(ImageKit, ReadsAJpegAtItsOwnSizeIn24Bits)
{
  TempDir dir("jpeg");
  WriteJpeg(dir / "Images" / "Pic.JPG", 40, 30);
  TBitmap bmp;
  FillMarker(bmp);
  // A game path: backslashes, and letter case that differs from the file's.
  ASSERT_TRUE(ReadJpegFile(PathToAnsi(dir.Path()) + "\\images\\pic.jpg", 24, &bmp, 0));
  EXPECT_EQ(bmp.Width(), 40);
  EXPECT_EQ(bmp.Height(), 30);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  EXPECT_TRUE(Near(bmp.GetPixel(8, 15), 220, 30, 30)) << std::hex << bmp.GetPixel(8, 15);
  EXPECT_TRUE(Near(bmp.GetPixel(32, 15), 20, 40, 210)) << std::hex << bmp.GetPixel(32, 15);
}

TEST(ImageKit, OnlyJpegContentIsRead)
{
  TempDir dir("jpeg");
  // A JPEG under another name is still a JPEG; a BMP or text under a JPEG name is not.
  WriteJpeg(dir / "photo.bmp", 8, 6);
  WriteFileBytes(dir / "bitmap.jpg", MakeBmpFile(kRgb24));
  WriteFileText(dir / "text.jpg", "not a picture");
  WriteFileBytes(dir / "empty.jpg", Bytes{});

  TBitmap bmp;
  EXPECT_TRUE(ReadJpegFile(PathToAnsi(dir / "photo.bmp"), 24, &bmp));
  EXPECT_EQ(bmp.Width(), 8);

  for (const char* name : {"bitmap.jpg", "text.jpg", "empty.jpg", "missing.jpg"}) {
    SCOPED_TRACE(name);
    TBitmap other;
    FillMarker(other);
    EXPECT_FALSE(ReadJpegFile(PathToAnsi(dir / name), 24, &other));
    EXPECT_TRUE(HasMarker(other));
  }
  EXPECT_FALSE(ReadJpegFile(PathToAnsi(dir / "photo.bmp"), 24, nullptr));
}
