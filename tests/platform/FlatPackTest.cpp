// The flat component pack: buttons (looks, modal result before the click, focus on press),
// radio buttons (clicks and groups), the combo box (choices from code and by the user), the
// tab control, the gauge and the flat edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "CaptionFit.h"
#include "ControlsFixture.h"
#include "TFlatButtonUnit.h"
#include "TFlatComboBoxUnit.h"
#include "TFlatEditUnit.h"
#include "TFlatGaugeUnit.h"
#include "TFlatRadioButtonUnit.h"
#include "TFlatSpeedButtonUnit.h"
#include "TFlatTabControlUnit.h"

namespace {

// A TColor keeps red in its lowest byte and blue in its highest, so kLight is pure green, kShade
// 0xFF0000 is pure blue and kDown 0x4080FF is red 255, green 128, blue 64. The six values differ,
// so a single pixel tells which of them was painted.
constexpr TColor kFace = 0xC4EDFD, kHot = 0x9AE1FC, kDown = 0x4080FF, kBorder = 0x808080, kLight = 0x00FF00,
                 kShade = 0xFF0000;

// The colours of the look tests, set on either kind of flat button.
template <class T>
T* StyledButton(TForm* form, const AnsiString& caption)
{
  auto* b = new T(form);
  b->SetParent(form);
  // The pixel positions in CheckLooks rest on this size: 80 by 30 puts the last column at 79 and
  // the last row at 29. Change them together.
  b->SetBounds(20, 20, 80, 30);
  b->SetColor(kFace);
  b->SetColorFocused(kHot);
  b->SetColorDown(kDown);
  b->SetColorBorder(kBorder);
  b->SetColorHighLight(kLight);
  b->SetColorShadow(kShade);
  b->SetCaption(caption);
  return b;
}

// A bitmap of w x h in one colour with a differently coloured centre square.
TBitmap* Glyph(int w, int h, TColor back, TColor centre)
{
  // The caller owns the bitmap. The glyph test keeps it in a unique_ptr that lives until the test
  // ends, past the last picture taken of the button.
  auto* g = new TBitmap;
  g->SetSize(w, h);
  g->Canvas()->Brush()->SetColor(back);
  g->Canvas()->FillRect(TRect(0, 0, w, h));
  g->Canvas()->Brush()->SetColor(centre);
  // Right and bottom are outside a filled rectangle, so a 10 x 10 glyph gets its centre square on
  // pixels 3 to 6 in both directions.
  g->Canvas()->FillRect(TRect(w / 2 - 2, h / 2 - 2, w / 2 + 2, h / 2 + 2));
  return g;
}

int CountColour(const QImage& img, const TRect& r, TColor c)
{
  // The comparison counts as 0 or 1. Right and Bottom are excluded, so TRect(0, 0, 30, 30) covers
  // a 30 x 30 control exactly and an empty rectangle gives 0.
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += PixelOf(img, x, y) == c;
  return n;
}

// Pixels darker than `limit` (text in black, smoothed or not).
int CountDark(const QImage& img, const TRect& r, int limit = 100)
{
  // qGray is a weighted brightness from 0 to 255. At the default limit black text counts, while a
  // mid grey of 128 does not; a limit of 256 counts every pixel, which the gauge test uses as a
  // total.
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += qGray(img.pixel(x, y)) < limit;
  return n;
}

// Types into the focused toolkit widget, any characters.
void Type(const QString& text)
{
  // The focused widget is looked up again for each character, because handling a key may move the
  // focus. sendEvent delivers at once, so change handlers have run by the time this returns. The
  // character travels as the event's text and needs no key code, which is how Cyrillic and Chinese
  // letters can be typed.
  for (QChar ch : text) {
    QWidget* w = QApplication::focusWidget();
    // A fatal assertion leaves only this helper; the calling test goes on and reports its own
    // failures as well.
    ASSERT_NE(w, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
  }
}

// GoogleTest builds a new fixture for each test, so Log starts empty and the form holds only the
// controls that the test itself adds.
class FlatPackTest : public ::testing::Test {
protected:
  // Event handlers append a line here, and tests compare the whole list, which checks the order
  // and the number of events as well as their content.
  TLog Log;
  TShownForm F{300, 200};
};

// The four looks of both button kinds, with real mouse input.
template <class T>
void CheckLooks(TShownForm& f, const std::string& name)
{
  // The steps below depend on one another: the pointer position and the held button carry over
  // from each to the next, so they can't be reordered freely. Pixel 5,5 stands for the face, clear
  // of the centred caption, and pixels in columns 0 and 79 or rows 0 and 29 stand for the edges.
  T* b = StyledButton<T>(f.Form, "OK");
  f.Show();
  SaveControlShot(b, name + "-rest");
  QImage img = Shot(b);
  EXPECT_EQ(PixelOf(img, 0, 0), kBorder);
  EXPECT_EQ(PixelOf(img, 79, 29), kBorder);
  EXPECT_EQ(PixelOf(img, 5, 5), kFace);
  EXPECT_GT(CountDark(img, TRect(1, 1, 79, 29)), 5) << "the caption";

  Move(b, 40, 15);
  img = Shot(b);
  SaveControlShot(b, name + "-hot");
  EXPECT_EQ(PixelOf(img, 5, 5), kHot);
  EXPECT_EQ(PixelOf(img, 0, 10), kLight);
  EXPECT_EQ(PixelOf(img, 10, 0), kLight);
  EXPECT_EQ(PixelOf(img, 79, 10), kShade);
  EXPECT_EQ(PixelOf(img, 10, 29), kShade);

  // While the button is down the two edge colours change places: the shade moves to the left edge
  // and the light to the right, which makes the button look sunken.
  Press(b, 40, 15);
  img = Shot(b);
  SaveControlShot(b, name + "-down");
  EXPECT_EQ(PixelOf(img, 5, 5), kDown);
  EXPECT_EQ(PixelOf(img, 0, 10), kShade);
  EXPECT_EQ(PixelOf(img, 79, 10), kLight);
  // Held and dragged off the button: the rest look until the pointer comes back.
  Move(b, 120, 15);
  // x 120 lies beyond the 80 pixel width while the mouse button is still held, so the face must
  // fall back to the rest colour, not to the hot one.
  EXPECT_EQ(PixelOf(Shot(b), 5, 5), kFace);
  Move(b, 40, 15);
  EXPECT_EQ(PixelOf(Shot(b), 5, 5), kDown);
  Release(b, 40, 15);
  EXPECT_EQ(PixelOf(Shot(b), 5, 5), kHot);

  // The pointer first goes to an empty part of the form, as the button covers only x 20 to 99 and
  // y 20 to 49. Otherwise the hot state would still be in play when the button is disabled.
  Move(f.Form, 250, 150);
  b->SetEnabled(false);
  img = Shot(b);
  SaveControlShot(b, name + "-disabled");
  EXPECT_EQ(PixelOf(img, 5, 5), kFace);
  EXPECT_EQ(CountDark(img, TRect(1, 1, 79, 29)), 0) << "a disabled caption is grey";
  // The higher limit catches grey text that the default of 100 misses. The face colour has a
  // brightness of 236, so it adds nothing to the count.
  EXPECT_GT(CountDark(img, TRect(1, 1, 79, 29), 180), 5);
}

}  // namespace

// Both classes go through the same checks, and a failure points into the shared function; the
// test's name tells which class it was.
TEST_F(FlatPackTest, FlatButtonLooks) { CheckLooks<TFlatButton>(F, "flat-button"); }
TEST_F(FlatPackTest, FlatSpeedButtonLooks) { CheckLooks<TFlatSpeedButton>(F, "flat-speed-button"); }

TEST_F(FlatPackTest, ClickCopiesModalResultBeforeOnClickAndPressTakesTheFocus)
{
  auto* edit = new TTestPanel(F.Form);
  edit->SetName("edit");
  edit->SetParent(F.Form);
  edit->SetBounds(5, 5, 40, 20);
  // Leaving the panel is logged so that the focus change can be placed in order against the
  // button's own events.
  edit->OnExit = [this](TObject*) { Log.push_back("edit exit"); };
  auto* ok = StyledButton<TFlatButton>(F.Form, "OK");
  ok->SetModalResult(mrYes);
  // The form's result is read inside the handler. That is what proves it was copied before OnClick
  // ran, since a look after the click could not tell the two orders apart.
  ok->OnClick = [this](TObject*) { Log.push_back("click, form result " + std::to_string(F.Form->ModalResult())); };
  // Asking for the focus inside OnMouseDown shows that the button already has it when the handler
  // runs.
  ok->OnMouseDown = [this, ok](TObject*, TMouseButton, TShiftState, int, int) {
    Log.push_back(std::string("down, focused ") + (ok->Focused() ? "yes" : "no"));
  };
  auto* zero = StyledButton<TFlatButton>(F.Form, "0");
  // StyledButton puts every button at the same place, so a second one has to be moved away or the
  // two would overlap.
  zero->SetBounds(120, 20, 40, 30);
  zero->OnClick = [this](TObject*) { Log.push_back("zero, form result " + std::to_string(F.Form->ModalResult())); };
  F.Show();
  // The panel needs the focus first, or the press would have nothing to take it from and no exit
  // would be logged.
  edit->SetFocus();

  ClickAt(ok, 10, 10);
  EXPECT_EQ(Log, (TLog{"edit exit", "down, focused yes", "click, form result 6"}));
  EXPECT_TRUE(ok->Focused());
  // A zero ModalResult leaves the form's alone.
  Log.clear();
  // Nothing has reset the form since the previous click, so the handler still sees 6, the value of
  // mrYes.
  zero->Click();
  EXPECT_EQ(Log, (TLog{"zero, form result 6"}));
  // A click from code copies it too.
  F.Form->SetModalResult(mrNone);
  ok->SetModalResult(mrCancel);
  ok->Click();
  EXPECT_EQ(Log.back(), "click, form result 2");

  // Not a tab stop: Tab from the edit skips both buttons; Space clicks the focused one, Enter
  // does not.
  EXPECT_FALSE(ok->TabStop());
  // The search starts from no control, goes forward and takes tab stops only. Getting the panel
  // shows that neither button created after it is in the tab order ahead of it.
  EXPECT_EQ(F.Form->FindNextControl(nullptr, true, true), edit);
  Log.clear();
  ok->SetFocus();
  // Keys go to the form's window, which passes them to the focused control. The log must stay
  // empty after Enter, so that the single line after Space can only come from Space.
  QTest::keyClick(F.Window(), Qt::Key_Return);
  EXPECT_TRUE(Log.empty());
  QTest::keyClick(F.Window(), Qt::Key_Space);
  EXPECT_EQ(Log, (TLog{"click, form result 2"}));
}

TEST_F(FlatPackTest, QuickSecondClickIsAClickOfItsOwn)
{
  auto* b = StyledButton<TFlatButton>(F.Form, "+");
  auto* s = StyledButton<TFlatSpeedButton>(F.Form, "-");
  s->SetBounds(120, 20, 25, 25);
  int bc = 0, sc = 0;
  b->OnClick = [&](TObject*) { ++bc; };
  s->OnClick = [&](TObject*) { ++sc; };
  F.Show();
  // A double click is press, release, press, release, and Qt reports the second press as a
  // double-click event instead of a plain press. A button that heeded plain presses only would
  // count 1 here, not 2.
  QTest::mouseDClick(F.Window(), Qt::LeftButton, Qt::NoModifier, WindowPoint(b, 5, 5));
  QTest::mouseDClick(F.Window(), Qt::LeftButton, Qt::NoModifier, WindowPoint(s, 5, 5));
  EXPECT_EQ(bc, 2);
  EXPECT_EQ(sc, 2);
}

TEST_F(FlatPackTest, SpeedButtonLeavesTheFocusWhereItWas)
{
  auto* edit = new TTestPanel(F.Form);
  edit->SetParent(F.Form);
  edit->SetBounds(5, 5, 40, 20);
  int exits = 0, clicks = 0;
  edit->OnExit = [&](TObject*) { ++exits; };
  auto* zoom = StyledButton<TFlatSpeedButton>(F.Form, "+");
  zoom->OnClick = [&](TObject*) { ++clicks; };
  F.Show();
  edit->SetFocus();
  // The same press on a TFlatButton would move the focus to the button. Here the panel must get no
  // OnExit at all, not merely have the focus back afterwards.
  ClickAt(zoom, 5, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(edit->Focused());
}

TEST_F(FlatPackTest, GlyphLeavesOutItsTransparentColourAndGreysWhenDisabled)
{
  auto* b = StyledButton<TFlatSpeedButton>(F.Form, "");
  b->SetBounds(20, 20, 30, 30);
  std::unique_ptr<TBitmap> g(Glyph(10, 10, clFuchsia, clRed));
  b->SetGlyph(g.get());
  F.Show();
  QImage img = Shot(b);
  // A 10 x 10 glyph centred in 30 x 30 covers pixels 10 to 19, and its centre square 13 to 16, so
  // 15,15 is red. Pixel 11,11 lies within the glyph but on its back colour, so the button's face
  // has to show there.
  EXPECT_EQ(PixelOf(img, 15, 15), clRed);  // the glyph's centre, the glyph centred
  EXPECT_EQ(CountColour(img, TRect(0, 0, 30, 30), clFuchsia), 0);
  EXPECT_EQ(PixelOf(img, 11, 11), kFace);
  b->SetEnabled(false);
  img = Shot(b);
  const QRgb grey = img.pixel(15, 15);
  // Equal red, green and blue make a grey of any brightness, so the check does not tie the
  // disabled look to one shade.
  EXPECT_EQ(qRed(grey), qGreen(grey));
  EXPECT_EQ(qGreen(grey), qBlue(grey));
  // With a strip of two, the second picture is the disabled one.
  std::unique_ptr<TBitmap> strip(Glyph(20, 10, clFuchsia, clFuchsia));
  strip->Canvas()->Brush()->SetColor(clRed);
  // The strip is two pictures of 10 x 10 side by side. Adding 10 to the x range, 3 to 7 against 13
  // to 17, puts the second square at the same spot within its own picture, so one pixel checks
  // both.
  strip->Canvas()->FillRect(TRect(3, 3, 7, 7));
  strip->Canvas()->Brush()->SetColor(clLime);
  strip->Canvas()->FillRect(TRect(13, 3, 17, 7));
  b->SetGlyph(strip.get());
  b->SetNumGlyphs(2);
  // The button is still disabled from the step above, which is why the green second picture is
  // expected before the red first one.
  EXPECT_EQ(PixelOf(Shot(b), 15, 15), clLime);
  b->SetEnabled(true);
  EXPECT_EQ(PixelOf(Shot(b), 15, 15), clRed);

  // Beside a caption, a left glyph comes first.
  b->SetBounds(20, 20, 80, 30);
  b->SetCaption("Glyph");
  SaveControlShot(b, "flat-speed-button-glyph");
  img = Shot(b);
  // The columns are scanned from left to right, so the first hit of each colour is its leftmost x;
  // -1 means not found.
  int firstRed = -1, firstBlack = -1;
  for (int x = 0; x < 80; ++x) {
    for (int y = 0; y < 30; ++y) {
      if (firstRed < 0 && PixelOf(img, x, y) == clRed) firstRed = x;
      if (firstBlack < 0 && PixelOf(img, x, y) == clBlack) firstBlack = x;
    }
  }
  // This check has to stand beside the next one: with no red at all firstRed would be -1, and any
  // black pixel would pass the comparison.
  EXPECT_GE(firstRed, 0);
  EXPECT_GT(firstBlack, firstRed);
}

TEST_F(FlatPackTest, FlatButtonEndsAModalLoopWithItsResult)
{
  // The dialog has no owner, so the test frees it at the end, and the button goes with it.
  auto* dlg = NewForm<TForm>(nullptr);
  dlg->SetBorderStyle(bsNone);
  dlg->SetBounds(50, 50, 150, 80);
  auto* back = new TFlatButton(dlg);
  back->SetParent(dlg);
  back->SetBounds(10, 10, 73, 22);
  back->SetModalResult(mrCancel);
  TModalResult seen = -1;
  back->OnClick = [&](TObject*) { seen = dlg->ModalResult(); };
  // ShowModal does not return until the dialog is closed, so the click has to be queued
  // beforehand. The timer fires once the modal loop handles events, and the wait lets the window
  // appear before the click. Capturing by reference is sound because the locals outlive the loop.
  QTimer::singleShot(0, qApp, [&] {
    (void)QTest::qWaitForWindowExposed(ControlWidget(dlg));
    ClickAt(back, 5, 5);
  });
  // The loop's return value and the value seen in OnClick are separate checks: one that the result
  // ends the dialog, the other that it was set before the handler ran.
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_EQ(seen, mrCancel);
  dlg->Free();
}

// ---- Radio buttons ------------------------------------------------------------------------------

TEST_F(FlatPackTest, RadioButtonClicksOnEveryClickAndOnceMoreWhenItBecomesChecked)
{
  auto* frame = new TFlatTabControl(F.Form);
  frame->SetParent(F.Form);
  frame->SetBounds(0, 0, 200, 80);
  frame->SetTabHeight(0);
  TFlatRadioButton* rb[2];
  for (int i = 0; i < 2; ++i) {
    rb[i] = new TFlatRadioButton(F.Form);
    rb[i]->SetName(i == 0 ? "newGame" : "loadGame");
    rb[i]->SetParent(frame);
    rb[i]->SetBounds(8, 8 + 24 * i, 137, 25);
    rb[i]->SetCaption(i == 0 ? "New game" : "Continue");
  }
  // Another group: a radio button of another parent.
  auto* alone = new TFlatRadioButton(F.Form);
  alone->SetParent(F.Form);
  alone->SetBounds(8, 100, 100, 20);
  alone->SetChecked(true);
  for (TFlatRadioButton* r : {rb[0], rb[1]}) {
    // The button pointer is captured by value, since the loop variable is gone when the handler
    // runs; the array lives as long as the test. Each line records which buttons are checked at
    // that moment, so two checked at once would show as "newload".
    r->OnClick = [this, r, &rb](TObject*) {
      Log.push_back(r->Name() + " click: " + (rb[0]->Checked() ? "new" : "") + (rb[1]->Checked() ? "load" : ""));
    };
  }
  F.Show();

  rb[0]->SetChecked(true);  // from code: once, the other already unchecked
  EXPECT_EQ(Log, (TLog{"newGame click: new"}));
  Log.clear();
  rb[0]->SetChecked(true);  // already checked: nothing
  EXPECT_TRUE(Log.empty());

  ClickAt(rb[1], 5, 10);  // becomes checked: twice, the first after the other was unchecked
  EXPECT_EQ(Log, (TLog{"loadGame click: load", "loadGame click: load"}));
  Log.clear();
  ClickAt(rb[1], 5, 10);  // the checked one: once
  EXPECT_EQ(Log, (TLog{"loadGame click: load"}));
  // The lone button has the form as its parent, not the frame, so the clicks within the frame's
  // group must leave it checked.
  EXPECT_TRUE(alone->Checked());
  EXPECT_TRUE(rb[1]->Focused());

  Log.clear();
  rb[1]->SetChecked(false);  // unchecking runs nothing and leaves none checked
  EXPECT_TRUE(Log.empty());
  EXPECT_FALSE(rb[0]->Checked());
  // With nothing checked, the first click makes the button checked and runs OnClick twice; the
  // second finds it checked and runs it once, three in all.
  QTest::mouseDClick(F.Window(), Qt::LeftButton, Qt::NoModifier, WindowPoint(rb[0], 5, 10));
  EXPECT_EQ(Log, (TLog{"newGame click: new", "newGame click: new", "newGame click: new"}));

  SaveControlShot(frame, "flat-radio-buttons");
  const QImage img = Shot(rb[0]);
  const TRect mark = rb[0]->MarkRect();
  EXPECT_EQ(PixelOf(img, (mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2), clBlack) << "the dot";
  // Both buttons are 137 x 25, so the first one's mark position serves for the second. clWindow is
  // a system colour and must be resolved before it can be compared with a pixel.
  EXPECT_EQ(PixelOf(Shot(rb[1]), (mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2), ColorToRGB(clWindow));
}

TEST_F(FlatPackTest, RadioButtonCheckedWhileLoadingRunsNothing)
{
  int clicks = 0;
  F.Form->BeginLoading();
  auto* rb = new TFlatRadioButton(F.Form);
  // The handler is set before SetChecked, so an event during loading would be counted. The same
  // call outside loading does run OnClick once, as the test above shows.
  rb->OnClick = [&](TObject*) { ++clicks; };
  rb->SetParent(F.Form);
  rb->SetChecked(true);
  F.Form->EndLoading();
  EXPECT_TRUE(rb->Checked());
  EXPECT_EQ(clicks, 0);
}

// ---- Combo box ----------------------------------------------------------------------------------

namespace {

class ComboTest : public FlatPackTest {
protected:
  TFlatComboBox* Box = nullptr;
  int Changes = 0;
  // The form is not shown here, so a test can still set the style, the items and the size limit
  // first and then call F.Show() itself.
  void SetUp() override
  {
    Box = new TFlatComboBox(F.Form);
    Box->SetParent(F.Form);
    Box->SetBounds(20, 20, 120, 21);
    Box->SetItemHeight(15);
    Box->SetColorArrowBackground(kHot);
    Box->SetColorBorder(kBorder);
    Box->OnChange = [this](TObject*) { ++Changes; };
  }
  // Opens the list with a press on the box and picks a row with the mouse.
  void Pick(int row)
  {
    // The row is counted from the top of the visible list, so it equals the item index only while
    // the list is not scrolled. The 1 is the list's frame: with rows of 15, row 2 is hit at y 1 +
    // 30 + 5 = 36.
    ClickAt(Box, 10, 10);
    ASSERT_TRUE(Box->DroppedDown());
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::mouseMove(popup, QPoint(10, 1 + row * Box->ItemHeight() + 5));
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(10, 1 + row * Box->ItemHeight() + 5));
  }
  void Fill(std::initializer_list<const char*> names)
  {
    // The local list is destroyed on return, which is fine because Assign copies the strings. It
    // also replaces what the box held, unlike adding names one by one.
    TStringList list;
    for (const char* n : names) list.Add(n);
    Box->Items()->Assign(&list);
  }
};

}  // namespace

TEST_F(ComboTest, ItemIndexFromCodeRunsNoChangeButTheUsersChoiceDoes)
{
  Box->SetStyle(csDropDownList);
  Fill({"seven", "eight", "nine"});
  F.Show();

  Box->SetItemIndex(1);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Box->Text(), "eight");
  Box->SetItemIndex(-1);
  EXPECT_EQ(Box->Text(), "");
  EXPECT_EQ(Changes, 0);

  Pick(2);
  EXPECT_FALSE(Box->DroppedDown());
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Box->ItemIndex(), 2);
  EXPECT_EQ(Box->Text(), "nine");
  Pick(2);  // the chosen one again: no change
  EXPECT_EQ(Changes, 1);

  // Keys of the focused box choose too.
  ASSERT_TRUE(Box->Focused());
  QTest::keyClick(F.Window(), Qt::Key_Up);
  EXPECT_EQ(Box->Text(), "eight");
  // A letter key picks the item that begins with it, here "seven", and counts as a change by the
  // user.
  QTest::keyClick(F.Window(), Qt::Key_S);
  EXPECT_EQ(Box->Text(), "seven");
  QTest::keyClick(F.Window(), Qt::Key_Home);  // already the first: no change
  // The three are the mouse choice, Up and S. Choosing the same row again and pressing Home on the
  // first item add nothing.
  EXPECT_EQ(Changes, 3);
  // In the open list the keys move and Enter chooses; Esc closes it unchanged.
  QTest::keyClick(F.Window(), Qt::Key_F4);
  // This has to be fatal: without an open list there is no popup widget to send the next keys to.
  ASSERT_TRUE(Box->DroppedDown());
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  EXPECT_FALSE(Box->DroppedDown());
  EXPECT_EQ(Box->Text(), "seven");
  Box->SetDroppedDown(true);
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
  EXPECT_EQ(Box->Text(), "nine");
  // Moving through the open list is not a change, so Down with Esc and then End add nothing; only
  // Enter raises the count from 3 to 4.
  EXPECT_EQ(Changes, 4);
}

TEST_F(ComboTest, PressOnTheBoxTakesTheFocusBeforeTheChoice)
{
  // As the answer dialog's list and edit: the edit hears OnExit before the list changes.
  auto* edit = new TTestPanel(F.Form);
  edit->SetParent(F.Form);
  edit->SetBounds(150, 20, 50, 21);
  edit->OnExit = [this](TObject*) { Log.push_back("edit exit, item " + std::to_string(Box->ItemIndex())); };
  Box->SetStyle(csDropDownList);
  Fill({"a", "b"});
  // This replaces the counting handler from SetUp, so Changes stays at 0 in this test and the log
  // is what counts.
  Box->OnChange = [this](TObject*) { Log.push_back("change, item " + std::to_string(Box->ItemIndex())); };
  F.Show();
  edit->SetFocus();
  Pick(1);
  // The index of -1 in the first line proves that the focus moved while nothing was chosen yet.
  EXPECT_EQ(Log, (TLog{"edit exit, item -1", "change, item 1"}));
  SaveControlShot(Box, "flat-combo-focused");
  // A focused list box shows its choice in the highlight colours.
  const QImage img = Shot(Box);
  EXPECT_EQ(PixelOf(img, 4, 4), ColorToRGB(clHighlight));
  EXPECT_EQ(PixelOf(img, 0, 0), kBorder);
  EXPECT_EQ(PixelOf(img, 115, 4), kHot);  // the arrow button
}

TEST_F(ComboTest, TypedTextRunsChangeAndKeepsTo1251AndMaxLength)
{
  Box->SetStyle(csSimple);
  Box->SetMaxLength(14);
  F.Show();
  Box->SetFocus();
  Type("Anna");
  EXPECT_EQ(Box->Text(), "Anna");
  // Each typed character is a change of its own, four for four letters, while setting the text
  // from code adds none.
  EXPECT_EQ(Changes, 4);
  Box->SetText("");
  EXPECT_EQ(Changes, 4);
  Type("abcdefghijklmnop");
  // Sixteen letters are typed and the limit is 14, so the last two are dropped and the text
  // already there stays.
  EXPECT_EQ(Box->Text(), "abcdefghijklmn");
  // Characters outside 1251 do not get in, typed or pasted.
  Box->SetText("");
  Type(QString::fromUtf8("Ж中ж"));
  EXPECT_EQ(Box->Text(), Utf8ToAnsi("Жж"));
  QApplication::clipboard()->setText(QString::fromUtf8("x中"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
  // One unsuitable character refuses the whole paste: the x would be valid by itself, yet it does
  // not get in either.
  EXPECT_EQ(Box->Text(), Utf8ToAnsi("Жж"));
  QApplication::clipboard()->setText(QString::fromUtf8("ок"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Box->Text(), Utf8ToAnsi("Жжок"));
  SaveControlShot(Box, "flat-combo-simple");
}

TEST_F(ComboTest, ItemsChangesKeepTheChoiceInStep)
{
  // The player dialog: a typed name, then the stored names, a choice, a deletion, back.
  Box->SetStyle(csSimple);
  Box->SetSorted(true);
  F.Show();
  Box->SetFocus();
  Type("Zed");
  // Later counts are measured from here, so the letters typed above do not matter to them.
  const int typed = Changes;

  Fill({"bob", "Anna", "carl", "anna"});
  Box->SetStyle(csDropDownList);
  EXPECT_EQ(Box->Text(), "");
  EXPECT_EQ(Box->ItemIndex(), -1);
  ASSERT_EQ(Box->Items()->Count(), 4);
  // The two spellings compare equal without regard to case, so their order between themselves is
  // left open and only the name is checked.
  EXPECT_EQ(AnsiCompareText(Box->Items()->Get(0), "anna"), 0);
  EXPECT_EQ(AnsiCompareText(Box->Items()->Get(1), "anna"), 0);
  EXPECT_EQ(Box->Items()->Get(2), "bob");
  EXPECT_EQ(Box->Items()->Get(3), "carl");
  EXPECT_EQ(Changes, typed) << "no event from code";

  Pick(3);
  EXPECT_EQ(Box->Text(), "carl");
  EXPECT_EQ(Changes, typed + 1);
  Box->Items()->Delete(0);  // an item before the choice
  // The index follows the item, not the position: "carl" goes from 3 to 2 when a name before it is
  // deleted, and back to 3 when "aaron" is sorted in at the front.
  EXPECT_EQ(Box->ItemIndex(), 2);
  EXPECT_EQ(Box->Text(), "carl");
  Box->Items()->Add("aaron");  // sorted in before it
  EXPECT_EQ(Box->ItemIndex(), 3);
  Box->Items()->Delete(3);  // the chosen one
  EXPECT_EQ(Box->ItemIndex(), -1);
  EXPECT_EQ(Box->Text(), "");
  // Something has to be chosen again first, or the next check could not show that assigning a new
  // list clears the choice.
  Box->SetItemIndex(1);
  Fill({"x", "y"});  // a new copy of the list: nothing chosen
  EXPECT_EQ(Box->ItemIndex(), -1);
  EXPECT_EQ(Box->Text(), "");
  Box->SetText("Y");  // a list box's text chooses its item
  // The capital Y finds the item "y", so the match ignores case.
  EXPECT_EQ(Box->ItemIndex(), 1);

  Box->Items()->Clear();
  Box->SetStyle(csSimple);
  EXPECT_EQ(Box->Text(), "");
  EXPECT_TRUE(Box->Focused());
  Type("Eve");
  EXPECT_EQ(Box->Text(), "Eve");
  // One change comes from the mouse choice and three from the letters of "Eve"; the deletions,
  // assignments and style changes between them add none.
  EXPECT_EQ(Changes, typed + 4);
  // Clearing the items empties a typed text too, as the Windows box does.
  Box->Items()->Clear();
  EXPECT_EQ(Box->Text(), "");
}

TEST_F(ComboTest, ListShowsItsRowsAndScrolls)
{
  Box->SetStyle(csDropDownList);
  Box->SetDropDownCount(4);
  TStringList list;
  for (int i = 0; i < 10; ++i) list.Add("item " + std::to_string(i));
  Box->Items()->Assign(&list);
  Box->SetItemIndex(8);
  F.Show();
  SaveControlShot(Box, "flat-combo-list-box");
  Box->SetDroppedDown(true);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  // Ten items but a limit of four rows: 4 x 15 plus one pixel of frame above and below gives 62.
  EXPECT_EQ(popup->height(), 4 * 15 + 2);
  EXPECT_EQ(popup->width(), 120);
  EXPECT_EQ(popup->mapToGlobal(QPoint(0, 0)), ControlWidget(Box)->mapToGlobal(QPoint(0, 21)));
  // Scrolled so the choice is in view, shown in the highlight colours.
  QImage img = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const char* dir = std::getenv("TAZMERIN_SHOTS"); dir && *dir) img.save(QString(dir) + "/flat-combo-list.png");
  // Item 8 is scrolled in as the last of four rows, so the list starts at item 5. The pixel is at
  // y 1 + 45 + 2 = 48, in that last row, and the click on the top row below must give "item 5".
  EXPECT_EQ(PixelOf(img, 3, 1 + 3 * 15 + 2), ColorToRGB(clHighlight));
  QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(10, 1 + 0 * 15 + 5));
  EXPECT_EQ(Box->Text(), "item 5");
  // A press outside closes the list without choosing.
  Box->SetDroppedDown(true);
  popup = QApplication::activePopupWidget();
  // An open popup receives mouse input outside its own area too, so the negative position reaches
  // it as a press beyond its edge.
  QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
  EXPECT_FALSE(Box->DroppedDown());
  EXPECT_EQ(Box->Text(), "item 5");
}

// ---- Tab control and gauge ----------------------------------------------------------------------

TEST_F(FlatPackTest, TabControlIsAFramedPanelThatHoldsControls)
{
  F.Form->SetColor(0x9AE1FC);
  auto* panel = new TFlatTabControl(F.Form);
  panel->SetParent(F.Form);
  panel->SetBounds(10, 10, 200, 100);
  panel->SetTabHeight(0);
  panel->SetColorBorder(clGray);
  auto* child = new TTestBox(F.Form);
  // The form owns the child but the panel is its parent, so its position counts from the panel's
  // corner: 8 to 27 in both directions, which holds pixel 10,10.
  child->SetParent(panel);
  child->SetBounds(8, 8, 20, 20);
  child->SetColor(clRed);
  F.Show();
  SaveControlShot(panel, "flat-tab-control-plain");
  QImage img = Shot(panel);
  EXPECT_EQ(PixelOf(img, 0, 0), clGray);
  EXPECT_EQ(PixelOf(img, 199, 99), clGray);
  EXPECT_EQ(PixelOf(img, 100, 50), 0x9AE1FC) << "the parent's colour by default";
  EXPECT_EQ(PixelOf(img, 10, 10), clRed);
  panel->SetColor(0xC4EDFD);
  EXPECT_EQ(PixelOf(Shot(panel), 100, 50), 0xC4EDFD);

  // With tabs: a strip of them along the top; a press on one selects it.
  panel->Tabs()->Add("One");
  panel->Tabs()->Add("Two");
  panel->SetTabHeight(18);
  EXPECT_EQ(panel->TabIndex(), 0);
  int changes = 0;
  panel->OnChange = [&](TObject*) { ++changes; };
  // The tab's position is asked for, so the test does not depend on how wide the font makes the
  // captions.
  const TRect second = panel->TabRect(1);
  ClickAt(panel, second.Left + 5, 5);
  EXPECT_EQ(panel->TabIndex(), 1);
  EXPECT_EQ(changes, 1);
  SaveControlShot(panel, "flat-tab-control-tabs");
  img = Shot(panel);
  EXPECT_EQ(PixelOf(img, 199, 5), 0x9AE1FC) << "beside the tabs the parent shows";
  // With a strip 18 high the frame's top line lies on the strip's last row, 17. Above it, to the
  // right of the tabs, the panel's own colour must not appear.
  EXPECT_EQ(PixelOf(img, 0, 17), clGray);
}

TEST_F(FlatPackTest, GaugeFillsItsShareAndShowsThePercentage)
{
  auto* g = new TFlatGauge(F.Form);
  g->SetParent(F.Form);
  g->SetBounds(10, 10, 113, 25);
  g->SetColor(0xC4EDFD);
  g->SetColorBorder(clGray);
  g->SetBarColor(clGray);
  g->Font()->SetHeight(-16);
  g->SetProgress(43);
  F.Show();
  SaveControlShot(g, "flat-gauge-43");
  QImage img = Shot(g);
  EXPECT_EQ(g->PercentDone(), 43);
  EXPECT_EQ(PixelOf(img, 0, 0), clGray);
  // 43% of the 111 inner pixels: 47 filled, from x 1 to 47.
  EXPECT_EQ(PixelOf(img, 3, 3), clGray);
  // The bar's edge is checked from both sides: 43% of 111 is 47.73, which is cut to 47, so column
  // 47 is the last filled one and 48 the first of the background.
  EXPECT_EQ(PixelOf(img, 47, 1), clGray);
  EXPECT_EQ(PixelOf(img, 48, 1), 0xC4EDFD);
  EXPECT_EQ(PixelOf(img, 110, 3), 0xC4EDFD);
  EXPECT_GT(CountDark(img, TRect(48, 1, 112, 24)), 10) << "the text over the background";
  // The first count takes every pixel of the area and the second those darker than 190, so the
  // difference is the number of light ones. The bar itself has a brightness of 128 and cannot
  // contribute.
  EXPECT_GT(CountDark(img, TRect(1, 1, 48, 24), 256) - CountDark(img, TRect(1, 1, 48, 24), 190), 10)
      << "the text over the bar, light on the grey";

  g->SetShowText(false);
  EXPECT_EQ(CountDark(Shot(g), TRect(48, 1, 112, 24)), 0);
  // Bounds keep the progress in range; an empty range is 0%.
  g->SetProgress(250);
  EXPECT_EQ(g->Progress(), 100);
  g->SetMaxValue(0);
  // Lowering the maximum pulls the current progress down with it, from 100 to 0.
  EXPECT_EQ(g->Progress(), 0);
  EXPECT_EQ(g->PercentDone(), 0);
  EXPECT_EQ(PixelOf(Shot(g), 3, 3), 0xC4EDFD);
  g->SetMaxValue(7);
  g->SetProgress(3);
  // 3 of 7 is 42.86 percent, and the fraction is cut off, not rounded up to 43.
  EXPECT_EQ(g->PercentDone(), 42);
}

// ---- Flat edit ----------------------------------------------------------------------------------

namespace {

// As the answer dialog's right-aligned edit builds on the flat edit.
class TRightEdit : public TFlatEdit {
public:
  using TFlatEdit::TFlatEdit;
  using TFlatEdit::IsMultiLine;

protected:
  void CreateParams(TCreateParams& params) override
  {
    // The inherited call comes first because it fills in the parameters; the styles are then added
    // to what it set, with nothing of it lost.
    TFlatEdit::CreateParams(params);
    params.Style |= ES_MULTILINE | ES_RIGHT;
  }
};

}  // namespace

TEST_F(FlatPackTest, FlatEditFramesBrightenInUseAndDescendantsMayAddStyles)
{
  auto* other = new TTestPanel(F.Form);
  other->SetParent(F.Form);
  other->SetBounds(200, 100, 40, 20);
  auto* e = new TFlatEdit(F.Form);
  e->SetParent(F.Form);
  e->SetBounds(10, 10, 97, 21);
  e->SetColor(clWhite);
  e->SetColorFlat(0xE0E0E0);
  e->SetColorBorder(clGray);
  e->SetColorFocused(clBlack);
  auto* r = new TRightEdit(F.Form);
  r->SetParent(F.Form);
  r->SetBounds(10, 50, 97, 21);
  r->SetColor(clWhite);
  F.Show();
  // The focus is parked on another control, so the first picture shows the edit at rest and not by
  // chance as the focused one.
  other->SetFocus();
  QImage img = Shot(e);
  SaveControlShot(e, "flat-edit-rest");
  EXPECT_EQ(PixelOf(img, 0, 0), clGray);
  EXPECT_EQ(PixelOf(img, 50, 10), 0xE0E0E0);
  e->SetFocus();
  // Events still waiting after the focus change are handled here, so the picture is taken with the
  // focused look in place.
  QApplication::processEvents();
  img = Shot(e);
  SaveControlShot(e, "flat-edit-focused");
  EXPECT_EQ(PixelOf(img, 0, 0), clBlack);
  EXPECT_EQ(PixelOf(img, 50, 10), clWhite);

  EXPECT_TRUE(r->IsMultiLine());
  r->SetFocus();
  Type("42");
  EXPECT_EQ(r->Text(), "42");
  QApplication::processEvents();
  img = Shot(r);
  SaveControlShot(r, "flat-edit-right-aligned");
  // In a box 97 wide, right-aligned text leaves columns 2 to 59 empty and puts its digits within
  // 70 to 94. Checking both areas tells right alignment from left and from a missing text.
  EXPECT_EQ(CountDark(img, TRect(2, 2, 60, 19)), 0) << "nothing on the left";
  EXPECT_GT(CountDark(img, TRect(70, 2, 95, 19)), 5) << "the number at the right edge";
}

// ---- The pack as the dialogs dress it -------------------------------------------------------------

TEST_F(FlatPackTest, ControlsInTheDialogsColours)
{
  // A dialog laid out and coloured as the player dialog.
  TShownForm d(433, 223);
  d.Form->SetColor(0xC4EDFD);
  // In the game font, as the dialog writes.
  TGameFont font;
  d.Form->Font()->SetName("Comic Sans MS");
  d.Form->Font()->SetHeight(-13);
  auto* frame = new TFlatTabControl(d.Form);
  frame->SetParent(d.Form);
  frame->SetBounds(8, 8, 417, 209);
  frame->SetTabHeight(0);
  frame->SetColorBorder(clGray);
  TFlatRadioButton* rb[2];
  for (int i = 0; i < 2; ++i) {
    rb[i] = new TFlatRadioButton(d.Form);
    rb[i]->SetParent(frame);
    rb[i]->SetBounds(8, i == 0 ? 8 : 32, i == 0 ? 113 : 137, i == 0 ? 25 : 33);
    rb[i]->SetCaption(Utf8ToAnsi(i == 0 ? "Новая игра" : "Продолжить игру"));
    rb[i]->Font()->SetStyle(TFontStyles{fsBold});
    rb[i]->SetColorFocused(0x9AE1FC);
    rb[i]->SetColorDown(0xC4EDFD);
    rb[i]->SetColorBorder(clGray);
  }
  rb[0]->SetChecked(true);
  auto button = [&](const char* caption, int left, int top, int width, int height) {
    auto* b = new TFlatButton(d.Form);
    b->SetParent(frame);
    b->SetBounds(left, top, width, height);
    b->SetCaption(Utf8ToAnsi(caption));
    b->SetColor(0xC4EDFD);
    // The pressed colour equals the rest colour, so pressing a hot button brings back the pale
    // face; the check after the press on OK expects just that.
    b->SetColorDown(0xC4EDFD);
    b->SetColorFocused(0x9AE1FC);
    b->SetColorBorder(clGray);
    b->SetColorHighLight(clBlack);
    b->Font()->SetHeight(-11);
    return b;
  };
  TFlatButton* ok = button("OK", 336, 8, 73, 22);
  button("Назад", 336, 36, 73, 22)->SetModalResult(mrCancel);
  TFlatButton* del = button("Удалить", 304, 69, 73, 21);
  del->SetEnabled(false);
  auto* names = new TFlatComboBox(d.Form);
  names->SetParent(frame);
  names->SetBounds(136, 69, 161, 21);
  names->SetColor(clWhite);
  names->SetColorArrowBackground(0x9AE1FC);
  names->SetColorBorder(clGray);
  names->SetItemHeight(15);
  names->SetSorted(true);
  names->SetStyle(csDropDownList);
  for (const char* n : {"Мария", "Антон", "Борис"}) names->Items()->Add(Utf8ToAnsi(n));
  auto* values = new TFlatTabControl(d.Form);
  values->SetParent(frame);
  values->SetBounds(8, 112, 401, 89);
  values->SetTabHeight(0);
  values->SetColor(0x9AE1FC);
  values->SetColorBorder(clGray);
  auto* gauge = new TFlatGauge(d.Form);
  gauge->SetParent(values);
  gauge->SetBounds(144, 40, 113, 25);
  gauge->SetColor(0xC4EDFD);
  gauge->SetColorBorder(clGray);
  gauge->SetBarColor(clGray);
  gauge->Font()->SetHeight(-16);
  gauge->SetProgress(60);
  TFlatSpeedButton* zoom[2];
  for (int i = 0; i < 2; ++i) {
    zoom[i] = new TFlatSpeedButton(d.Form);
    zoom[i]->SetParent(values);
    // The buttons are 24 apart but 25 wide, so they overlap by one column and share a single
    // border line.
    zoom[i]->SetBounds(340 + 24 * i, 40, 25, 25);
    zoom[i]->SetCaption(i == 0 ? "-" : "+");
    zoom[i]->SetColor(0xC4EDFD);
    zoom[i]->SetColorFocused(0x9AE1FC);
    zoom[i]->SetColorDown(0xC4EDFD);
    zoom[i]->SetColorBorder(clGray);
    zoom[i]->SetColorHighLight(clGray);
    zoom[i]->SetColorShadow(clGray);
    zoom[i]->Font()->SetHeight(-16);
  }
  d.Show();
  SaveControlShot(d.Form, "flat-dialog-rest");
  ExpectCaptionsFit(d.Form);
  // The frame starts at x 8 and its border takes that column, so x 9 is the first pixel inside.
  // The frame was given no colour of its own.
  EXPECT_EQ(PixelOf(Shot(d.Form), 9, 100), 0xC4EDFD) << "the frame takes the dialog's colour";

  Move(ok, 30, 10);
  SaveControlShot(d.Form, "flat-dialog-ok-hot");
  QImage img = Shot(ok);
  EXPECT_EQ(PixelOf(img, 5, 5), 0x9AE1FC);
  EXPECT_EQ(PixelOf(img, 0, 5), clBlack);
  Press(ok, 30, 10);
  SaveControlShot(d.Form, "flat-dialog-ok-down");
  EXPECT_EQ(PixelOf(Shot(ok), 5, 5), 0xC4EDFD);
  Release(ok, 30, 10);
  Move(zoom[1], 12, 12);
  SaveControlShot(d.Form, "flat-dialog-zoom-hot");
  EXPECT_EQ(PixelOf(Shot(zoom[1]), 5, 5), 0x9AE1FC);
  Move(rb[1], 6, 16);
  SaveControlShot(d.Form, "flat-dialog-radio-hot");
  // The index counts in sorted order, so 1 is the name that was added last.
  names->SetItemIndex(1);
  names->SetFocus();
  names->SetDroppedDown(true);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  if (const char* dir = std::getenv("TAZMERIN_SHOTS"); dir && *dir)
    popup->grab().save(QString(dir) + "/flat-dialog-names-list.png");
  // The list is closed before the last picture, which is to show the box with its choice and the
  // focus.
  names->SetDroppedDown(false);
  SaveControlShot(d.Form, "flat-dialog-names-chosen");
}
