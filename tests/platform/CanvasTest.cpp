// Canvas drawing on bitmaps, pixel by pixel: the Windows rules for rectangles, lines, frames,
// polygons, text, scaled and transparent pictures; fonts; DrawTextA's layout.
#include <gtest/gtest.h>

#include <QFont>

#include "FilePaths.h"
#include "Graphics.h"
#include "GraphicsQt.h"
#include "MediaFixture.h"
#include "TestUtil.h"
#include "Windows.h"

namespace {

struct TCanvasFixture : ::testing::Test {
  TBitmap Bmp;
  TCanvas* C = nullptr;
  void SetUp() override
  {
    Bmp.SetSize(40, 30);  // white
    C = Bmp.Canvas();
    C->Font()->SetName("DejaVu Sans");
  }
  TColor At(int x, int y) const { return Bmp.GetPixel(x, y); }
  // The bounding box of the pixels that are not `background` (within `area`).
  TRect Ink(TColor background = clWhite, TRect area = TRect(0, 0, 1000, 1000)) const
  {
    TRect r(1000, 1000, -1, -1);
    for (int y = std::max(area.Top, 0); y < std::min(Bmp.Height(), area.Bottom); ++y)
      for (int x = std::max(area.Left, 0); x < std::min(Bmp.Width(), area.Right); ++x)
        if (At(x, y) != background) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  }
};

using Canvas = TCanvasFixture;

}  // namespace

TEST_F(Canvas, ShapesKeepTheWindowsPixelRules)
{
  C->Brush()->SetColor(clRed);
  C->FillRect(TRect(2, 2, 6, 6));
  C->Brush()->SetColor(clBlue);
  C->FrameRect(TRect(8, 2, 14, 8));  // framed with the brush, one pixel
  C->Pen()->SetColor(clBlack);
  C->Brush()->SetColor(clLime);
  C->Rectangle(2, 10, 8, 16);
  C->MoveTo(10, 20);
  C->LineTo(15, 20);  // the last pixel is left out
  C->Brush()->SetStyle(bsClear);
  C->FillRect(TRect(20, 2, 30, 12));  // a clear brush fills nothing
  C->Rectangle(20, 14, 26, 20);       // and leaves the inside of a rectangle alone

  struct TPx {
    int X, Y;
    TColor Color;
  };
  const TPx expected[] = {
      {2, 2, clRed},    {5, 5, clRed},    {6, 5, clWhite},  {5, 6, clWhite},  {8, 2, clBlue},  {13, 7, clBlue},
      {11, 5, clWhite}, {14, 7, clWhite}, {2, 10, clBlack}, {7, 15, clBlack}, {4, 12, clLime}, {8, 15, clWhite},
      {10, 20, clBlack}, {14, 20, clBlack}, {15, 20, clWhite}, {25, 7, clWhite}, {20, 14, clBlack},
      {25, 19, clBlack}, {22, 16, clWhite},
  };
  for (const TPx& p : expected) EXPECT_EQ(At(p.X, p.Y), p.Color) << p.X << "," << p.Y;
  EXPECT_EQ(C->PenPos(), TPoint(15, 20));
}

TEST_F(Canvas, PolygonIsFilledWithTheBrushAndOutlinedWithThePen)
{
  C->Pen()->SetColor(clRed);
  C->Brush()->SetColor(clBlue);
  C->Polygon({TPoint(4, 4), TPoint(24, 4), TPoint(14, 20)});
  EXPECT_EQ(At(4, 4), clRed);
  EXPECT_EQ(At(24, 4), clRed);
  EXPECT_EQ(At(14, 20), clRed);
  EXPECT_EQ(At(14, 4), clRed);
  EXPECT_EQ(At(14, 10), clBlue);
  EXPECT_EQ(At(5, 15), clWhite);
  EXPECT_EQ(Ink(), TRect(4, 4, 25, 21));
}

TEST_F(Canvas, TextOutPutsTheCellAtTheTopLeftWithTheBrushBehind)
{
  C->Font()->SetHeight(-14);
  C->Font()->SetColor(clBlack);
  C->Brush()->SetColor(clYellow);
  const int w = C->TextWidth("Ab"), h = C->TextHeight("Ab");
  EXPECT_GT(w, 8);
  EXPECT_GE(h, 14);
  C->TextOut(3, 2, "Ab");
  EXPECT_EQ(C->PenPos(), TPoint(3 + w, 2));
  // The whole cell takes the brush; the glyphs lie inside it.
  EXPECT_EQ(Ink(), TRect(3, 2, 3 + w, 2 + h));
  EXPECT_EQ(At(3, 2 + h - 1), clYellow);
  const TRect glyphs = Ink(clYellow, TRect(3, 2, 3 + w, 2 + h));
  EXPECT_GE(glyphs.Left, 3);
  EXPECT_LE(glyphs.Bottom, 2 + h);
  EXPECT_LT(glyphs.Top, 2 + h / 2);

  // With a clear brush only the glyphs are drawn.
  Bmp.Canvas()->Brush()->SetColor(clWhite);
  C->FillRect(TRect(0, 0, 40, 30));
  C->Brush()->SetStyle(bsClear);
  C->TextOut(3, 2, "Ab");
  const TRect ink = Ink();
  EXPECT_GT(ink.Left, 2);
  EXPECT_LT(ink.Right, 3 + w + 1);
  EXPECT_EQ(At(3, 2 + h - 1), clWhite);
}

TEST_F(Canvas, FontHeightsAndSizes)
{
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Size(), 8);
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -13);
  f.SetName("DejaVu Sans");
  f.SetHeight(-20);
  EXPECT_EQ(ToQFont(f).pixelSize(), 20);
  EXPECT_FALSE(ToQFont(f).kerning());
  f.SetStyle(TFontStyles{fsBold, fsUnderline});
  EXPECT_TRUE(ToQFont(f).bold());
  EXPECT_TRUE(ToQFont(f).underline());
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  f.SetColor(clRed);
  f.SetColor(clRed);
  EXPECT_EQ(changes, 1);

  // A positive height is the cell: the text is that high as the canvas measures it.
  C->Font()->SetHeight(24);
  EXPECT_NEAR(C->TextHeight("x"), 24, 1);
  EXPECT_LT(ToQFont(*C->Font()).pixelSize(), 24);
}

TEST_F(Canvas, StretchDrawScalesSmoothlyAndDrawLeavesOutTheTransparentColour)
{
  TBitmap two;
  two.SetSize(2, 1);
  two.SetPixel(0, 0, clBlack);
  two.SetPixel(1, 0, clWhite);
  C->StretchDraw(TRect(0, 0, 40, 1), &two);
  const int mid = At(20, 0) & 0xFF;
  EXPECT_GT(mid, 40);
  EXPECT_LT(mid, 215);
  EXPECT_LT(At(0, 0) & 0xFF, 40);
  EXPECT_GT(At(39, 0) & 0xFF, 215);

  // The key is the colour of the bottom-left pixel, unless one is set.
  TBitmap pic;
  pic.SetSize(3, 3);
  pic.Canvas()->Brush()->SetColor(clLime);
  pic.Canvas()->FillRect(TRect(0, 0, 3, 3));
  pic.SetPixel(1, 1, clRed);
  pic.SetPixel(2, 0, clBlue);
  pic.SetTransparent(true);
  EXPECT_EQ(pic.TransparentColor(), clLime);
  C->Brush()->SetColor(clGray);
  C->FillRect(TRect(0, 5, 40, 30));
  C->Draw(10, 10, &pic);
  EXPECT_EQ(At(10, 10), clGray);
  EXPECT_EQ(At(11, 11), clRed);
  EXPECT_EQ(At(12, 10), clBlue);
  pic.SetTransparentColor(clBlue);
  C->Draw(20, 10, &pic);
  EXPECT_EQ(At(20, 10), clLime);
  EXPECT_EQ(At(22, 10), clGray);
  pic.SetTransparent(false);
  C->Draw(30, 10, &pic);
  EXPECT_EQ(At(32, 10), clBlue);
}

TEST_F(Canvas, CopyRectPixelsAndCanvasesWithoutAContext)
{
  TBitmap src;
  src.SetSize(4, 4);
  src.Canvas()->Brush()->SetColor(clRed);
  src.Canvas()->FillRect(TRect(0, 0, 2, 4));
  C->CopyRect(TRect(0, 0, 8, 8), src.Canvas(), TRect(0, 0, 4, 4));
  EXPECT_EQ(At(3, 7), clRed);
  EXPECT_EQ(At(4, 0), clWhite);
  EXPECT_EQ(At(8, 0), clWhite);  // outside the destination
  C->SetPixels(30, 20, clNavy);
  EXPECT_EQ(C->Pixels(30, 20), clNavy);
  EXPECT_EQ(C->Pixels(-1, 0), clNone);
  TCanvas bare;
  EXPECT_THROW(bare.FillRect(TRect(0, 0, 1, 1)), EInvalidOperation);
}

TEST_F(Canvas, DrawTextLaysOutLikeWindows)
{
  C->Font()->SetHeight(-12);
  C->Brush()->SetStyle(bsClear);
  HDC dc = C->Handle();
  const int lineH = C->TextHeight("W");

  TRect r(0, 0, 1, 1);
  EXPECT_EQ(DrawTextA(dc, "Hello", -1, &r, DT_CALCRECT | DT_SINGLELINE), lineH);
  EXPECT_EQ(r, TRect(0, 0, C->TextWidth("Hello"), lineH));
  r = TRect(0, 0, 1, 1);
  DrawTextA(dc, "a&&b&c", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.Right, C->TextWidth("a&bc"));
  r = TRect(0, 0, 1, 1);
  DrawTextA(dc, "a&b", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(r.Right, C->TextWidth("a&b"));

  // Word breaks keep whole words; lines end at CR LF.
  r = TRect(0, 0, C->TextWidth("word word") + 2, 0);
  EXPECT_EQ(DrawTextA(dc, "word word word", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * lineH);
  EXPECT_EQ(r.Bottom, 2 * lineH);
  r = TRect(0, 0, 40, 0);
  EXPECT_EQ(DrawTextA(dc, "a\r\nb\nc", -1, &r, DT_CALCRECT), 3 * lineH);

  // One line centred both ways.
  r = TRect(0, 0, 40, 30);
  DrawTextA(dc, "ii", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  const TRect ink = Ink();
  EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 20, 2);
  EXPECT_GE(ink.Top, (30 - lineH) / 2);
  EXPECT_LE(ink.Bottom, (30 + lineH) / 2 + 1);

  // A frame with a brush handle; a handle that is no brush is refused.
  TBrush brush;
  brush.SetColor(clRed);
  RECT fr = {30, 0, 35, 5};
  EXPECT_EQ(FrameRect(dc, &fr, brush.Handle()), 1);
  EXPECT_EQ(At(30, 0), clRed);
  EXPECT_EQ(At(32, 2), clWhite);
  EXPECT_EQ(FrameRect(dc, &fr, reinterpret_cast<HBRUSH>(&fr)), 0);
  HBRUSH made = CreateSolidBrush(RGB(0, 0, 255));
  EXPECT_EQ(FillRect(dc, &fr, made), 1);
  EXPECT_EQ(At(32, 2), clBlue);
  EXPECT_TRUE(DeleteObject(made));
  EXPECT_FALSE(DeleteObject(made));
}

TEST(Picture, LoadsBitmapFilesCopiesGraphicsAndRefusesUnknownKinds)
{
  TempDir dir("picture");
  WriteFileBytes(dir / "Logo.BMP", MakeBmpFile(kRgb24));
  TPicture pic;
  int changes = 0;
  pic.OnChange = [&](TObject*) { ++changes; };
  pic.LoadFromFile(PathToAnsi(dir.Path()) + "\\logo.bmp");
  ASSERT_NE(dynamic_cast<TBitmap*>(pic.Graphic()), nullptr);
  EXPECT_TRUE(HasPattern(*pic.Bitmap(), kRgb24));
  EXPECT_EQ(pic.Width(), kRgb24.Width);

  // Drawing into the picture's bitmap is a change of the picture.
  changes = 0;
  pic.Bitmap()->Canvas()->Pixels(0, 0);
  pic.Bitmap()->Canvas()->SetPixels(0, 0, clRed);
  EXPECT_EQ(changes, 1);

  TPicture copy;
  copy.Assign(&pic);
  EXPECT_NE(copy.Graphic(), pic.Graphic());
  EXPECT_EQ(copy.Bitmap()->GetPixel(0, 0), clRed);
  pic.Bitmap()->SetPixel(0, 0, clBlue);
  EXPECT_EQ(copy.Bitmap()->GetPixel(0, 0), clRed);

  WriteFileBytes(dir / "a.gif", Bytes{1, 2, 3});
  EXPECT_THROW(pic.LoadFromFile(PathToAnsi(dir / "a.gif")), EInvalidGraphic);
  EXPECT_EQ(pic.Bitmap()->GetPixel(0, 0), clBlue);  // a failed load keeps the picture
}

TEST(CanvasBrush, ABitmapBrushPaintsItsBitmapEvenWithAClearStyle)
{
  // The game screen's bands are drawn with no pen, a clear brush and then a brush bitmap.
  TBitmap tile;
  tile.SetSize(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) tile.SetPixel(x, y, 0x0000FF);
  TBitmap target;
  target.SetSize(4, 4);
  target.Canvas()->Brush()->SetColor(clWhite);
  target.Canvas()->FillRect(Rect(0, 0, 4, 4));
  target.Canvas()->Brush()->SetStyle(bsClear);
  target.Canvas()->Brush()->SetBitmap(&tile);
  target.Canvas()->FillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(target.GetPixel(3, 3), 0x0000FF);
  target.Canvas()->Brush()->SetBitmap(nullptr);
  target.Canvas()->Brush()->SetColor(clWhite);  // a colour makes a clear brush solid again
  target.Canvas()->Brush()->SetStyle(bsClear);
  target.Canvas()->FillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(target.GetPixel(3, 3), 0x0000FF) << "a clear brush without a bitmap paints nothing";
}
