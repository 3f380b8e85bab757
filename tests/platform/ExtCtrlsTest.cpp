// Images (placement, stretching, centring, transparency, automatic size, drawing into the
// picture, painting overrides), shapes, bevels and speed buttons.
#include <gtest/gtest.h>

#include "Buttons.h"
#include "ExtCtrls.h"
#include "StdCtrlsFixture.h"

namespace {

// 20 x 10: the left half red, the right half blue, the bottom-left pixel green.
void MakePicture(TBitmap* b)
{
  b->SetSize(20, 10);
  b->Canvas()->Brush()->SetColor(clRed);
  // Right and bottom edges are exclusive, so the two fills meet at x = 10 without overlapping.
  b->Canvas()->FillRect(TRect(0, 0, 10, 10));
  b->Canvas()->Brush()->SetColor(clBlue);
  b->Canvas()->FillRect(TRect(10, 0, 20, 10));
  // Set last, since the red fill covers this place. The colour occurs nowhere else in the picture,
  // so with transparency on just this one pixel drops out.
  b->SetPixel(0, 9, clLime);
}

class ExtCtrlsTest : public ::testing::Test {
protected:
  TShownForm F{200, 150};
  // The control is 40x40 and the picture 20x10; the spare room makes stretching, centring and the
  // form behind visible.
  TImage* NewImage(int left, int top)
  {
    auto* image = new TImage(F.Form);
    image->SetParent(F.Form);
    image->SetBounds(left, top, 40, 40);
    MakePicture(image->Picture()->Bitmap());
    return image;
  }
};

}  // namespace

TEST_F(ExtCtrlsTest, ImageDrawsItsPictureAsStretchCenterAndTransparentSay)
{
  TImage* plain = NewImage(0, 0);
  TImage* clear = NewImage(50, 0);
  clear->SetTransparent(true);
  TImage* stretched = NewImage(100, 0);
  stretched->SetStretch(true);
  TImage* centred = NewImage(150, 0);
  centred->SetCenter(true);
  F.Show();

  const QImage p = ShotOnForm(plain);
  EXPECT_EQ(PixelOf(p, 5, 5), clRed);
  EXPECT_EQ(PixelOf(p, 15, 5), clBlue);
  EXPECT_EQ(PixelOf(p, 0, 9), clLime);
  EXPECT_EQ(PixelOf(p, 30, 30), clWhite);  // beyond the picture the form shows
  const QImage c = ShotOnForm(clear);
  EXPECT_EQ(PixelOf(c, 0, 9), clWhite);  // the bottom-left pixel's colour is left out
  EXPECT_EQ(PixelOf(c, 5, 5), clRed);
  const QImage s = ShotOnForm(stretched);
  EXPECT_EQ(PixelOf(s, 5, 5), clRed);
  // Stretching scales by 2 across and 4 down, so (35, 30) shows source pixel (17, 7), which is
  // blue. Unstretched, this point would lie outside the picture.
  EXPECT_EQ(PixelOf(s, 35, 30), clBlue);
  EXPECT_EQ(PixelOf(s, 15, 20), clRed);
  const QImage m = ShotOnForm(centred);
  EXPECT_EQ(PixelOf(m, 5, 5), clWhite);
  // Centring puts the picture at ((40 - 20) / 2, (40 - 10) / 2) = (10, 15), so this is source
  // pixel (2, 2).
  EXPECT_EQ(PixelOf(m, 12, 17), clRed);
  EXPECT_EQ(PixelOf(m, 28, 17), clBlue);
  SaveControlShot(F.Form, "images");

  // AutoSize takes the picture's size now and whenever the picture changes.
  plain->SetAutoSize(true);
  EXPECT_EQ(plain->Width(), 20);
  EXPECT_EQ(plain->Height(), 10);
  // Resizes the bitmap and not the control, which has to follow by itself.
  plain->Picture()->Bitmap()->SetSize(30, 12);
  EXPECT_EQ(plain->Width(), 30);
  EXPECT_EQ(plain->Height(), 12);
}

namespace {

// Frames its bitmap before painting it, as the logo picker does.
class TFramedImage : public TImage {
public:
  using TImage::TImage;
  int Paints = 0;

protected:
  // Drawing on Canvas() changes the picture in the middle of a paint. If that change asked for
  // another paint, the control would repaint without end; the counter lets the test notice. The
  // base class paints last so that the frame is part of what appears.
  void Paint() override
  {
    ++Paints;
    Canvas()->Brush()->SetColor(clGray);
    Canvas()->FrameRect(TRect(0, 0, Width(), Height()));
    TImage::Paint();
  }
};

}  // namespace

TEST_F(ExtCtrlsTest, ImageCanvasDrawsIntoThePictureAndPaintingMayChangeIt)
{
  auto* image = new TImage(F.Form);
  image->SetParent(F.Form);
  image->SetBounds(10, 10, 30, 20);
  ASSERT_EQ(image->Picture()->Graphic(), nullptr);
  // The first use of the canvas creates the bitmap, in the control's size of 30x20 and filled with
  // white.
  image->Canvas()->Brush()->SetColor(clRed);
  image->Canvas()->FillRect(TRect(0, 0, 5, 5));
  ASSERT_NE(image->Picture()->Graphic(), nullptr);
  EXPECT_EQ(image->Picture()->Width(), 30);
  EXPECT_EQ(image->Picture()->Bitmap()->GetPixel(2, 2), clRed);
  EXPECT_EQ(image->Picture()->Bitmap()->GetPixel(20, 10), clWhite);

  auto* framed = new TFramedImage(F.Form);
  framed->SetParent(F.Form);
  framed->SetBounds(60, 10, 20, 10);
  MakePicture(framed->Picture()->Bitmap());
  F.Show();
  EXPECT_EQ(PixelOf(ShotOnForm(image), 2, 2), clRed);
  // Gives queued paints time to run, so that the count read next has settled.
  for (int i = 0; i < 5; ++i) {
    QTest::qWait(10);
    QApplication::processEvents();
  }
  const int paints = framed->Paints;
  EXPECT_GE(paints, 1);
  // A few paints while the window comes up are accepted; a control that keeps invalidating itself
  // would go past this bound or fail the equality check below.
  EXPECT_LE(paints, 3);
  QTest::qWait(30);
  EXPECT_EQ(framed->Paints, paints);  // framing the bitmap asked for no further paint
  const QImage shot = ShotOnForm(framed);
  EXPECT_EQ(PixelOf(shot, 0, 0), clGray);
  EXPECT_EQ(PixelOf(shot, 5, 5), clRed);

  // Drawing through the canvas outside painting shows.
  image->Canvas()->Brush()->SetColor(clBlue);
  image->Canvas()->FillRect(TRect(20, 10, 30, 20));
  // Lets the repaint requested by the drawing run before the picture is taken.
  QApplication::processEvents();
  EXPECT_EQ(PixelOf(ShotOnForm(image), 25, 15), clBlue);
}

TEST_F(ExtCtrlsTest, ShapeFramesWithAClearBrushAndTilesABitmapBrush)
{
  auto* frame = new TShape(F.Form);
  frame->SetParent(F.Form);
  frame->SetBounds(10, 10, 30, 20);
  frame->Brush()->SetStyle(bsClear);
  frame->Pen()->SetColor(clGray);
  TBitmap tile;
  tile.SetSize(2, 1);
  tile.SetPixel(0, 0, clRed);
  tile.SetPixel(1, 0, clBlue);
  auto* band = new TShape(F.Form);
  band->SetParent(F.Form);
  band->SetBounds(50, 10, 30, 20);
  band->Pen()->SetStyle(psClear);
  band->Brush()->SetStyle(bsClear);
  // The bitmap takes effect although the brush style was set to clear just before.
  band->Brush()->SetBitmap(&tile);
  auto* bevel = new TBevel(F.Form);
  bevel->SetParent(F.Form);
  bevel->SetBounds(100, 10, 20, 20);
  F.Show();

  const QImage f = ShotOnForm(frame);
  EXPECT_EQ(PixelOf(f, 0, 0), clGray);
  EXPECT_EQ(PixelOf(f, 29, 19), clGray);
  EXPECT_EQ(PixelOf(f, 15, 10), clWhite);
  const QImage b = ShotOnForm(band);
  EXPECT_EQ(PixelOf(b, 0, 5), clRed);
  EXPECT_EQ(PixelOf(b, 1, 5), clBlue);
  // The tile is 2 pixels wide, so even columns are red and odd ones blue.
  EXPECT_EQ(PixelOf(b, 28, 18), clRed);
  // Column 29 would be blue if the fill reached it.
  EXPECT_EQ(PixelOf(b, 29, 5), clWhite);  // with no pen the fill stops a pixel short
  const QImage v = ShotOnForm(bevel);
  // The button colours are system colours and must be resolved to RGB before they can be compared
  // with a pixel.
  EXPECT_EQ(PixelOf(v, 0, 5), ColorToRGB(clBtnShadow));  // lowered: dark at the top left
  EXPECT_EQ(PixelOf(v, 19, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelOf(v, 10, 10), clWhite);
  SaveControlShot(F.Form, "shapes");
}

TEST_F(ExtCtrlsTest, SpeedButtonClicksOnReleaseAndFlatOneFramesOnlyUnderThePointer)
{
  // A colour that neither the button's frame nor the glyph uses, so that the form showing through
  // a flat button can be recognised.
  F.Form->SetColor(clYellow);
  auto* b = new TSpeedButton(F.Form);
  b->SetParent(F.Form);
  b->SetBounds(10, 10, 40, 30);
  b->SetFlat(true);
  b->SetCaption("?");
  TBitmap glyph;
  glyph.SetSize(10, 10);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect(0, 0, 10, 10));
  glyph.Canvas()->Brush()->SetColor(clBlack);
  glyph.Canvas()->FillRect(TRect(3, 3, 7, 7));
  auto* g = new TSpeedButton(F.Form);
  g->SetParent(F.Form);
  g->SetBounds(60, 10, 30, 30);
  g->SetFlat(true);
  g->SetGlyph(&glyph);
  TLog log;
  b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
  b->OnClick = [&](TObject*) { log.push_back("click"); };
  F.Show();

  // With the pointer elsewhere the flat button draws no frame, and its corner shows the form.
  EXPECT_EQ(PixelOf(ShotOnForm(b), 0, 0), clYellow);
  Move(b, 20, 15);
  QApplication::processEvents();
  EXPECT_TRUE(b->MouseInControl());
  EXPECT_EQ(PixelOf(ShotOnForm(b), 0, 0), ColorToRGB(clBtnHighlight));
  SaveControlShot(F.Form, "speedbutton-hot");
  Press(b, 20, 15);
  EXPECT_EQ(b->State(), bsDown);
  EXPECT_EQ(PixelOf(ShotOnForm(b), 0, 0), ColorToRGB(clBtnShadow));
  SaveControlShot(F.Form, "speedbutton-down");
  Release(b, 20, 15);
  // OnMouseUp runs before OnClick.
  EXPECT_EQ(log, (TLog{"up", "click"}));
  log.clear();
  Press(b, 20, 15);
  // Leaves the 40x30 button with the mouse still held: it springs up, and the release outside
  // still reaches OnMouseUp but makes no click.
  Move(b, 100, 100);
  EXPECT_EQ(b->State(), bsUp);
  Release(b, 100, 100);
  EXPECT_EQ(log, (TLog{"up"}));
  Move(b, 150, 120);
  QApplication::processEvents();
  EXPECT_EQ(PixelOf(ShotOnForm(b), 0, 0), clYellow);

  const QImage gs = ShotOnForm(g);
  // The 10x10 glyph is centred in the 30x30 button and starts at (10, 10). This is glyph pixel (5,
  // 5), inside the black square; (11, 11) below is glyph pixel (1, 1), on the fuchsia ground.
  EXPECT_EQ(PixelOf(gs, 15, 15), clBlack);
  EXPECT_EQ(PixelOf(gs, 11, 11), clYellow);  // the glyph's ground is left out
}

TEST_F(ExtCtrlsTest, SpeedButtonsOfAGroupAreDownOneAtATime)
{
  TSpeedButton* b[3];
  for (int i = 0; i < 3; ++i) {
    b[i] = new TSpeedButton(F.Form);
    b[i]->SetParent(F.Form);
    b[i]->SetBounds(10 + 30 * i, 10, 25, 25);
    // The first two buttons share group 1 and the third is alone in group 2.
    b[i]->SetGroupIndex(i < 2 ? 1 : 2);
  }
  F.Show();
  ClickAt(b[0], 5, 5);
  EXPECT_TRUE(b[0]->Down());
  ClickAt(b[2], 5, 5);  // another group
  EXPECT_TRUE(b[0]->Down());
  // Pressing a button releases the other one of its group.
  ClickAt(b[1], 5, 5);
  EXPECT_FALSE(b[0]->Down());
  EXPECT_TRUE(b[1]->Down());
  ClickAt(b[1], 5, 5);
  EXPECT_TRUE(b[1]->Down());  // one of the group stays down
  // With this set, clicking the button that is down releases it and leaves the group with none
  // down.
  b[1]->SetAllowAllUp(true);
  ClickAt(b[1], 5, 5);
  EXPECT_FALSE(b[1]->Down());
  EXPECT_EQ(b[1]->State(), bsUp);
}
