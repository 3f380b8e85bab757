// Device contexts of windows: reading what a window shows and drawing onto it.
#include <gtest/gtest.h>

#include "ControlsFixture.h"

namespace {

// Draws on its parent the way the fading label does: at its first paint it copies what the
// parent shows at another place into a bitmap, and every paint it puts a picture there.
class TParentPainter : public TGraphicControl {
public:
  explicit TParentPainter(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 10, 10); }
  TBitmap Back, Picture;
  TPoint At{100, 60};
  int Paints = 0;
  void Dispatch(TMessage& m) override
  {
    if (m.Msg != WM_PAINT) {
      TGraphicControl::Dispatch(m);
      return;
    }
    ++Paints;
    HDC dc = GetDC(Parent()->Handle());
    if (Paints == 1) {
      Back.SetSize(Picture.Width(), Picture.Height());
      BitBlt(Back.Canvas()->Handle(), 0, 0, Back.Width(), Back.Height(), dc, At.x, At.y, SRCCOPY);
    }
    BitBlt(dc, At.x, At.y, Picture.Width(), Picture.Height(), Picture.Canvas()->Handle(), 0, 0, SRCCOPY);
    ReleaseDC(Parent()->Handle(), dc);
    m.Result = 0;
  }
};

class DeviceContext : public ::testing::Test {
protected:
  TShownForm F{160, 100};
  TTestPanel* Panel = nullptr;
  TTestBox* Box = nullptr;
  void SetUp() override
  {
    Panel = new TTestPanel(F.Form);
    Panel->SetParent(F.Form);
    Panel->SetBounds(10, 10, 20, 20);
    Panel->SetColor(clBlue);
    Box = new TTestBox(F.Form);
    Box->SetParent(F.Form);
    Box->SetBounds(40, 10, 20, 20);
    Box->SetColor(clRed);
  }
  // What a context shows at a point, read through BitBlt.
  static TColor Read(HDC dc, int x, int y)
  {
    TBitmap one;
    one.SetSize(1, 1);
    BitBlt(one.Canvas()->Handle(), 0, 0, 1, 1, dc, x, y, SRCCOPY);
    return one.GetPixel(0, 0);
  }
};

}  // namespace

TEST_F(DeviceContext, WindowContextReadsTheWindowWithItsChildren)
{
  F.Show();
  HDC dc = GetDC(F.Form->Handle());
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(Read(dc, 5, 5), clWhite);
  EXPECT_EQ(Read(dc, 15, 15), clBlue);
  EXPECT_EQ(Read(dc, 45, 15), clRed);
  EXPECT_EQ(ReleaseDC(F.Form->Handle(), dc), 1);
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(&F)), nullptr);
  TBitmap b;
  b.SetSize(1, 1);
  EXPECT_FALSE(BitBlt(b.Canvas()->Handle(), 0, 0, 1, 1, reinterpret_cast<HDC>(&b), 0, 0, SRCCOPY));
}

TEST_F(DeviceContext, DrawingOnAWindowStaysUntilItRepaintsThere)
{
  F.Show();
  TBitmap green;
  green.SetSize(80, 10);
  green.Canvas()->Brush()->SetColor(clLime);
  green.Canvas()->FillRect(TRect(0, 0, 80, 10));
  HDC dc = GetDC(F.Form->Handle());
  BitBlt(dc, 0, 15, 80, 10, green.Canvas()->Handle(), 0, 0, SRCCOPY);
  ReleaseDC(F.Form->Handle(), dc);

  // Over the window and its windowless box, under its windowed panel.
  QImage shot = Shot(F.Form);
  EXPECT_EQ(PixelOf(shot, 5, 20), clLime);
  EXPECT_EQ(PixelOf(shot, 45, 20), clLime);
  EXPECT_EQ(PixelOf(shot, 15, 20), clBlue);
  SaveControlShot(F.Form, "drawn-on-window");

  // The box repaints its own place only; the window's repaint takes everything away.
  Box->Invalidate();
  shot = Shot(F.Form);
  EXPECT_EQ(PixelOf(shot, 45, 20), clRed);
  EXPECT_EQ(PixelOf(shot, 5, 20), clLime);
  F.Form->Invalidate();
  shot = Shot(F.Form);
  EXPECT_EQ(PixelOf(shot, 5, 20), clWhite);
}

TEST_F(DeviceContext, ControlCapturesItsParentFromItsOwnPaintAndDrawsElsewhere)
{
  auto* painter = new TParentPainter(F.Form);
  painter->SetParent(F.Form);
  painter->Picture.SetSize(30, 20);
  painter->Picture.Canvas()->Brush()->SetColor(clYellow);
  painter->Picture.Canvas()->FillRect(TRect(0, 0, 30, 20));
  // Under the picture's place: a windowed child, so the capture must compose.
  auto* under = new TTestPanel(F.Form);
  under->SetParent(F.Form);
  under->SetBounds(90, 50, 20, 20);
  under->SetColor(clGreen);
  F.Show();
  ASSERT_GE(painter->Paints, 1);
  // The capture saw the window and its child, without painting itself again.
  EXPECT_EQ(painter->Back.GetPixel(0, 0), clGreen);  // (100, 60)
  EXPECT_EQ(painter->Back.GetPixel(15, 15), clWhite);
  // The picture lies on the window outside the control's own rectangle, under the panel.
  const QImage shot = Shot(F.Form);
  EXPECT_EQ(PixelOf(shot, 120, 70), clYellow);
  EXPECT_EQ(PixelOf(shot, 105, 65), clGreen);
  EXPECT_EQ(PixelOf(shot, 5, 5), clWhite);
  SaveControlShot(F.Form, "parent-painter");
}
