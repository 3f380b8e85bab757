// The large button: enter and leave as the start screen's labels use them, clicks by mouse
// and keys, focus, its looks and the parent's background in its corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ControlsFixture.h"
#include "dxButton.h"

namespace {

int Luma(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

class DxButtonTest : public ::testing::Test {
protected:
  TLog Log;
  TShownForm F{420, 200};

  TdxButton* Button(const std::string& name, int left, int top)
  {
    auto* b = new TdxButton(F.Form);
    b->SetName(name);
    b->SetParent(F.Form);
    b->SetBounds(left, top, 120, 33);
    b->SetCaption(name);
    b->SetColor(0xC4EDFD);
    b->Font()->SetHeight(-19);
    b->OnMouseEnter = [this, name](TObject*) { Log.push_back(name + " enter"); };
    b->OnMouseLeave = [this, name](TObject*) { Log.push_back(name + " leave"); };
    b->OnClick = [this, name](TObject*) { Log.push_back(name + " click"); };
    return b;
  }
};

}  // namespace

TEST_F(DxButtonTest, EnterAndLeaveFollowThePointerFromButtonToButton)
{
  TdxButton* a = Button("newGame", 10, 10);
  TdxButton* b = Button("problems", 10, 50);  // right below: the pointer goes straight over
  b->SetBounds(10, 43, 120, 33);
  F.Show();
  EXPECT_EQ(a->Cursor(), crHandPoint);
  EXPECT_TRUE(a->TabStop());

  Move(F.Form, 300, 150);
  Move(a, 60, 15);
  Move(a, 60, 32);
  Move(b, 60, 0);
  Move(F.Form, 300, 150);
  EXPECT_EQ(Log, (TLog{"newGame enter", "newGame leave", "problems enter", "problems leave"}));
}

TEST_F(DxButtonTest, ClickByMouseAndKeysTakesTheFocus)
{
  auto* edit = new TTestPanel(F.Form);
  edit->SetParent(F.Form);
  edit->SetBounds(300, 10, 40, 20);
  edit->OnExit = [this](TObject*) { Log.push_back("edit exit"); };
  TdxButton* decide = Button("decide", 10, 10);
  F.Show();
  edit->SetFocus();

  ClickAt(decide, 30, 15);
  EXPECT_EQ(Log, (TLog{"decide enter", "edit exit", "decide click"}));
  EXPECT_TRUE(decide->Focused());

  // Enter and Space click the focused button; the form's preview runs first and may take
  // the key for itself.
  Log.clear();
  F.Form->SetKeyPreview(true);
  F.Form->OnKeyDown = [this](TObject*, Word& key, TShiftState) {
    Log.push_back("form key " + std::to_string(key));
    if (key == VK_ESCAPE) key = 0;
  };
  decide->OnKeyDown = [this](TObject*, Word& key, TShiftState) { Log.push_back("button key " + std::to_string(key)); };
  QTest::keyClick(F.Window(), Qt::Key_Return);
  QTest::keyClick(F.Window(), Qt::Key_Space);
  QTest::keyClick(F.Window(), Qt::Key_Escape);
  EXPECT_EQ(Log, (TLog{"form key 13", "button key 13", "decide click", "form key 32", "button key 32", "decide click",
                       "form key 27"}));

  // A quick second press is a second click; a disabled button takes none.
  Log.clear();
  QTest::mouseDClick(F.Window(), Qt::LeftButton, Qt::NoModifier, WindowPoint(decide, 30, 15));
  EXPECT_EQ(Log, (TLog{"decide click", "decide click"}));
  Log.clear();
  decide->SetEnabled(false);
  ClickAt(decide, 30, 15);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "decide click"), 0);
}

TEST_F(DxButtonTest, LooksDeepenUnderTheMouseAndTheCornersShowTheParent)
{
  // The form's background is a brush bitmap of stripes, as the screens' textures.
  TBitmap texture;
  texture.SetSize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) texture.SetPixel(x, y, (x + y) % 2 ? 0x3060C0 : 0x20A040);
  F.Form->Brush()->SetBitmap(&texture);
  TdxButton* b = Button("back", 13, 21);
  b->SetCaption(Utf8ToAnsi("назад"));
  b->SetQuality(bqHigh);
  TdxButton* flat = Button("low", 150, 21);
  TdxButton* navy = Button("navy", 280, 21);
  navy->SetCaption(Utf8ToAnsi("Новая игра"));
  navy->SetColor(clNavy);
  navy->SetQuality(bqHigh);
  F.Show();
  SaveControlShot(F.Form, "dx-buttons-rest");

  QImage img = Shot(b);
  SaveControlShot(b, "dx-button-rest");
  // The very corner is the parent's texture at that place of the form.
  EXPECT_EQ(PixelOf(img, 0, 0), texture.GetPixel(13 % 8, 21 % 8));
  EXPECT_EQ(PixelOf(img, 119, 32), texture.GetPixel((13 + 119) % 8, (21 + 32) % 8));
  const int rest = Luma(img, 10, 16);
  // The frame is the colour darkened.
  EXPECT_LT(Luma(img, 60, 0), rest - 30);
  // Light at the top, deeper at the bottom.
  EXPECT_GT(Luma(img, 10, 3), Luma(img, 10, 29));

  Move(b, 10, 16);
  img = Shot(b);
  SaveControlShot(b, "dx-button-hot");
  const int hot = Luma(img, 10, 16);
  EXPECT_LT(hot, rest);
  Press(b, 10, 16);
  img = Shot(b);
  SaveControlShot(b, "dx-button-down");
  EXPECT_LT(Luma(img, 10, 3), Luma(img, 10, 29)) << "pressed: the shading turns over";
  Release(b, 10, 16);

  // High quality smooths the corner: blends that are neither texture nor frame nor face.
  auto blends = [&](TdxButton* c) {
    const QImage s = Shot(c);
    std::set<QRgb> colours;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) colours.insert(s.pixel(x, y));
    return colours.size();
  };
  EXPECT_GT(blends(b), blends(flat));

  Move(F.Form, 400, 180);
  b->SetEnabled(false);
  SaveControlShot(b, "dx-button-disabled");
  img = Shot(b);
  // Pale and flat: no shading.
  EXPECT_GT(Luma(img, 10, 16), 200);
  EXPECT_EQ(img.pixel(10, 3), img.pixel(10, 29));
  SaveControlShot(F.Form, "dx-buttons");
}

TEST_F(DxButtonTest, GlyphStandsLeftOfTheCaptionWithoutItsTransparentColour)
{
  TdxButton* buy = Button("buy", 10, 10);
  buy->SetBounds(10, 10, 197, 33);
  buy->SetCaption(Utf8ToAnsi("посмотреть ответ"));
  TBitmap glyph;
  glyph.SetSize(16, 16);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
  glyph.Canvas()->Brush()->SetColor(clRed);
  glyph.Canvas()->FillRect(TRect(4, 4, 12, 12));
  buy->SetGlyph(&glyph);
  F.Show();
  SaveControlShot(buy, "dx-button-glyph");
  QImage img = Shot(buy);
  int reds = 0, fuchsia = 0, firstRed = 999, firstDark = 999;
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 197; ++x) {
      const TColor c = PixelOf(img, x, y);
      if (c == clRed) {
        ++reds;
        firstRed = std::min(firstRed, x);
      }
      fuchsia += c == clFuchsia;
      if (qGray(img.pixel(x, y)) < 60) firstDark = std::min(firstDark, x);
    }
  EXPECT_EQ(reds, 64);
  EXPECT_EQ(fuchsia, 0);
  EXPECT_LT(firstRed, firstDark);
  buy->SetGlyph(nullptr);
  img = Shot(buy);
  int left = 0;
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 197; ++x) left += PixelOf(img, x, y) == clRed;
  EXPECT_EQ(left, 0);
}
