// The imaging kit's bitmap -> DIB -> scaled DIB -> bitmap path that makes the game screen's
// 335 x 350 preview of a 440 x 460 problem picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QPainter>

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
