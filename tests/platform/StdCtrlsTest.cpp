// Standard controls: label drawing (alignment, layout, word wrap, transparency, automatic
// size, painting on another canvas), edits (key filtering and key preview, characters 1251
// lacks, length limit, paste, automatic selection, style bits from CreateParams, context
// menus) and push buttons (modal results, Enter, Esc, Space).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QTimer>

#include "GraphicsQt.h"
#include "StdCtrls.h"
#include "StdCtrlsFixture.h"

namespace {

// Googletest builds a new fixture for each test, so controls and event handlers left by one test
// do not reach the next. Handlers in the tests capture locals of the test body by reference, so
// they must not fire after the body has returned.
class StdCtrlsTest : public ::testing::Test {
protected:
  TShownForm F{240, 160};
};

// Makes a label whose box stays exactly as given: automatic size is switched off before the bounds
// and the caption are set, otherwise the caption would resize the box. TRect(20, 10, 140, 70)
// gives a label of 120 by 60 at (20, 10).
TLabel* NewLabel(TForm* form, const AnsiString& caption, const TRect& bounds)
{
  auto* l = new TLabel(form);
  l->SetParent(form);
  l->SetAutoSize(false);
  l->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  l->Font()->SetColor(clBlack);
  l->SetCaption(caption);
  return l;
}

}  // namespace

TEST_F(StdCtrlsTest, LabelPlacesItsCaptionByAlignmentAndLayout)
{
  struct TCase {
    TAlignment Alignment;
    TTextLayout Layout;
  };
  // Alignment and layout are varied together, so three cases use each of the values once. Each
  // case checks both axes on its own, through the two switches below.
  const TCase cases[] = {{taLeftJustify, tlTop}, {taCenter, tlCenter}, {taRightJustify, tlBottom}};
  for (const TCase& c : cases) {
    TShownForm f(240, 100);
    TLabel* l = NewLabel(f.Form, "Abc", TRect(20, 10, 140, 70));
    l->SetAlignment(c.Alignment);
    l->SetLayout(c.Layout);
    f.Show();
    // The limits below are in the label's own coordinates, for a box of 120 by 60. The centre is
    // therefore near (60, 30), the last column is 119 and the last row 59; the slack leaves room
    // for the blank edges of the glyphs.
    const QRect ink = InkBox(Shot(l));
    // Must stop the test here: a default QRect has left and top 0, which would satisfy the left
    // and top limits with nothing drawn.
    ASSERT_FALSE(ink.isEmpty());
    SCOPED_TRACE(static_cast<int>(c.Alignment));
    switch (c.Alignment) {
      case taLeftJustify: EXPECT_LE(ink.left(), 2); break;
      case taRightJustify: EXPECT_GE(ink.right(), 116); break;
      case taCenter: EXPECT_NEAR(ink.center().x(), 60, 2); break;
    }
    switch (c.Layout) {
      case tlTop: EXPECT_LE(ink.top(), 4); break;
      case tlBottom: EXPECT_GE(ink.bottom(), 54); break;
      case tlCenter: EXPECT_NEAR(ink.center().y(), 30, 4); break;
    }
  }
}

TEST_F(StdCtrlsTest, LabelWrapsWordsAndTakesTheSizeItsCaptionNeeds)
{
  TLabel* one = NewLabel(F.Form, "Abc Abc Abc Abc", TRect(0, 0, 50, 80));
  // Same caption and same 50 by 80 box as the first label, so word wrap is the only difference
  // between the two pictures.
  TLabel* wrapped = NewLabel(F.Form, "Abc Abc Abc Abc", TRect(60, 0, 110, 80));
  wrapped->SetWordWrap(true);
  F.Show();
  const QRect lineInk = InkBox(Shot(one));
  const QRect wrapInk = InkBox(Shot(wrapped));
  EXPECT_GE(lineInk.right(), 40);  // one line, cut at the label's edge
  EXPECT_LT(wrapInk.width(), 50);
  EXPECT_GE(wrapInk.height(), 2 * lineInk.height());  // two lines

  // Automatic size: a one-line label is as wide as its text; a right-aligned one keeps its
  // right edge; a wrapping one keeps its width and grows down, within its constraints.
  auto* fit = new TLabel(F.Form);
  // Made without NewLabel, which would switch automatic size off. The 10 by 10 bounds are meant to
  // be replaced as soon as the caption is set.
  fit->SetParent(F.Form);
  fit->SetBounds(10, 100, 10, 10);
  fit->SetCaption("Abc");
  // Measures text with the label's own font. The labels below are checked against the same probe,
  // so they must keep the font this one has.
  TCanvas* probe = fit->Canvas();
  probe->SetFont(fit->Font());
  EXPECT_EQ(fit->Width(), probe->TextWidth("Abc"));
  EXPECT_EQ(fit->Height(), probe->TextHeight("Abc"));
  auto* right = new TLabel(F.Form);
  right->SetParent(F.Form);
  // The alignment has to be in place before the caption, because it decides which edge stays put.
  // The right edge starts at 100 + 80 = 180 and must still be there after the resize.
  right->SetAlignment(taRightJustify);
  right->SetBounds(100, 120, 80, 17);
  right->SetCaption("Abc Abc");
  EXPECT_EQ(right->Left() + right->Width(), 180);
  EXPECT_EQ(right->Width(), probe->TextWidth("Abc Abc"));
  auto* grow = new TLabel(F.Form);
  grow->SetParent(F.Form);
  grow->SetWordWrap(true);
  // Set before the captions, so the limit of two text lines already holds when the long one asks
  // for three.
  grow->Constraints()->SetMaxHeight(2 * probe->TextHeight("A"));
  grow->SetBounds(0, 0, 50, 10);
  grow->SetCaption("Abc");
  EXPECT_EQ(grow->Width(), 50);
  EXPECT_EQ(grow->Height(), probe->TextHeight("A"));
  grow->SetCaption("Abc Abc Abc Abc Abc Abc");  // three lines, cut to two
  EXPECT_EQ(grow->Height(), 2 * probe->TextHeight("A"));
}

namespace {

// Runs the label's own painting on a canvas of the test's choice.
class TPaintOnLabel : public TLabel {
public:
  using TLabel::TLabel;
  // Points the label's canvas at another canvas's handle, paints, then clears the handle so that
  // the label does not go on drawing on a canvas it does not own. The target canvas has to outlive
  // the call.
  void PaintOn(TCanvas* canvas)
  {
    Canvas()->SetHandle(canvas->Handle());
    Paint();
    Canvas()->SetHandle(nullptr);
  }
};

}  // namespace

TEST_F(StdCtrlsTest, TransparentLabelDrawsOnlyItsCaptionEvenOnAnotherCanvas)
{
  F.Form->SetColor(clWhite);
  TLabel* opaque = NewLabel(F.Form, "W", TRect(0, 0, 40, 20));
  opaque->SetColor(clYellow);
  auto* clear = new TPaintOnLabel(F.Form);
  clear->SetParent(F.Form);
  clear->SetAutoSize(false);
  clear->SetBounds(50, 0, 40, 20);
  clear->SetColor(clYellow);
  clear->Font()->SetColor(clBlack);
  clear->SetCaption("W");
  clear->SetTransparent(true);
  F.Show();
  // Both labels are 40 by 20 with a yellow colour and differ in transparency. The point (35, 15)
  // lies right of the caption, so it shows the label's own fill or, when transparent, the white
  // form.
  EXPECT_EQ(PixelOf(ShotOnForm(opaque), 35, 15), clYellow);
  EXPECT_EQ(PixelOf(ShotOnForm(clear), 35, 15), clWhite);
  EXPECT_FALSE(InkBox(ShotOnForm(clear)).isEmpty());
  SaveControlShot(F.Form, "labels");

  TBitmap bmp;
  bmp.SetSize(40, 20);
  // Lime is used by neither the form nor the label, so finding it again at (35, 15) proves that no
  // background was painted. The ink limit of 2 further down shows that the caption starts at the
  // bitmap's origin and not at the label's offset of 50 on the form.
  bmp.Canvas()->Brush()->SetColor(clLime);
  bmp.Canvas()->FillRect(TRect(0, 0, 40, 20));
  clear->PaintOn(bmp.Canvas());
  EXPECT_EQ(bmp.GetPixel(35, 15), clLime);
  const QRect ink = InkBox(BitmapImage(bmp));
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.left(), 2);
}

TEST_F(StdCtrlsTest, EditTypesWhatKeyPreviewAndOnKeyPressLeave)
{
  auto* edit = new TEdit(F.Form);
  edit->SetParent(F.Form);
  edit->SetBounds(10, 10, 100, 21);
  F.Form->SetKeyPreview(true);
  TLog log;
  F.Form->OnKeyPress = [&](TObject*, char& key) {
    log.push_back(std::string("form ") + key);
    // Changing the reference changes what the edit's own handler receives next, so the log reads
    // "form a" and then "edit 5".
    if (key == 'a') key = '5';
  };
  F.Form->OnKeyDown = [](TObject*, Word& key, TShiftState) {
    if (key == VK_DELETE) key = 0;  // the form uses Delete up
  };
  // Digits and Backspace only, as a number filter does.
  edit->OnKeyPress = [&](TObject*, char& key) {
    log.push_back(std::string("edit ") + key);
    // A key set to 0 types nothing. Backspace arrives here as character 8, so a filter that let
    // only digits through would also disable deleting.
    if (!((key >= '0' && key <= '9') || key == 8)) key = 0;
  };
  int changes = 0;
  edit->OnChange = [&](TObject* s) {
    EXPECT_EQ(s, edit);
    ++changes;
  };
  F.Show();
  ASSERT_TRUE(edit->Focused());
  // Step by step: "1", then "a" turned into 5 gives "15", "x" is dropped, "2" gives "152",
  // Backspace gives "15" and "3" gives "153". Five of the six keys change the text, hence five
  // OnChange calls.
  for (char ch : std::string("1ax2")) QTest::keyClick(F.Window(), ch);
  QTest::keyClick(F.Window(), Qt::Key_Backspace);
  QTest::keyClick(F.Window(), '3');
  EXPECT_EQ(edit->Text(), "153");
  EXPECT_EQ(changes, 5);
  EXPECT_TRUE(edit->Modified());
  EXPECT_EQ(log.front(), "form 1");
  EXPECT_EQ(log[1], "edit 1");
  EXPECT_EQ(log[3], "edit 5");  // the form's replacement reached the edit
  QTest::keyClick(F.Window(), Qt::Key_Home);
  // The caret is at 0, so Delete would remove the 1 if the form's OnKeyDown had not set the key to
  // 0.
  QTest::keyClick(F.Window(), Qt::Key_Delete);
  EXPECT_EQ(edit->Text(), "153");
  EXPECT_EQ(edit->SelStart(), 0);

  // Text set by code: OnChange fires, Modified is cleared.
  edit->SetText("77");
  EXPECT_EQ(changes, 6);
  EXPECT_FALSE(edit->Modified());
}

TEST_F(StdCtrlsTest, EditTakesOnlyWhat1251HoldsAndKeepsItsLengthLimit)
{
  auto* edit = new TEdit(F.Form);
  edit->SetParent(F.Form);
  F.Show();
  TypeText(QString::fromUtf8("жü€Ж"));  // ü is not in 1251; € is (0x88)
  // The letter that 1251 lacks is dropped without a substitute, unlike in Utf8ToAnsi, which puts a
  // question mark. The rest become the bytes E6, 88 and C6.
  EXPECT_EQ(edit->Text(), "\xE6\x88\xC6");

  edit->Clear();
  edit->SetMaxLength(4);
  TypeText(QStringLiteral("123456"));
  EXPECT_EQ(edit->Text(), "1234");
  // Code may set a longer text; the limit is for the user's input.
  edit->SetText("abcdef");
  EXPECT_EQ(edit->Text(), "abcdef");

  edit->SetText("");
  // Two rules apply in one paste: ü is left out and the text ends at the line break, so "xy"
  // remains and "zzz" never arrives.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\xC3\xBCy\nzzz"));  // xüy, a line break
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "xy");
  QTest::keyClick(F.Window(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->Text(), "xyxy");  // the same rules, and the limit of 4
  EXPECT_EQ(edit->SelStart(), 4);

  edit->SelectAll();
  EXPECT_EQ(edit->SelLength(), 4);
  // The start is set first and the length counts from it. In "xyxy", start 1 and length 2 cover
  // "yx"; replacing them with "Q" leaves "xQy".
  edit->SetSelStart(1);
  edit->SetSelLength(2);
  EXPECT_EQ(edit->SelText(), "yx");
  edit->SetSelText("Q");
  EXPECT_EQ(edit->Text(), "xQy");
}

TEST_F(StdCtrlsTest, EditSelectsAllWhenTabbedIntoButNotWhenClicked)
{
  auto* first = new TEdit(F.Form);
  first->SetParent(F.Form);
  first->SetBounds(10, 10, 100, 21);
  auto* second = new TEdit(F.Form);
  second->SetParent(F.Form);
  second->SetBounds(10, 40, 100, 21);
  second->SetText("hello");
  auto* quiet = new TEdit(F.Form);
  quiet->SetParent(F.Form);
  quiet->SetBounds(10, 70, 100, 21);
  quiet->SetText("world");
  quiet->SetAutoSelect(false);
  F.Show();
  ASSERT_TRUE(first->Focused());
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  ASSERT_TRUE(second->Focused());
  EXPECT_EQ(second->SelLength(), 5);
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  ASSERT_TRUE(quiet->Focused());
  EXPECT_EQ(quiet->SelLength(), 0);
  // Moves the focus away first, so that the next click really brings the focus into the second
  // edit. The click at x = 90 falls beyond "hello" and puts the caret at its end, position 5.
  ClickAt(first, 5, 5);
  ClickAt(second, 90, 10);
  ASSERT_TRUE(second->Focused());
  EXPECT_EQ(second->SelLength(), 0);
  EXPECT_EQ(second->SelStart(), 5);
}

namespace {

// A right-aligned edit made as the system's multi-line edit, with no context menu.
class TRightEdit : public TEdit {
public:
  using TEdit::TEdit;
  // Sees messages before TEdit does. Every message other than the context menu one must be passed
  // on, or the edit would stop reacting to it.
  void Dispatch(TMessage& m) override
  {
    if (m.Msg == WM_CONTEXTMENU) return;  // nobody else hears of it
    TEdit::Dispatch(m);
  }
  using TEdit::IsMultiLine;

protected:
  void CreateParams(TCreateParams& params) override
  {
    // The base class fills in the parameters first; the extra bits are then added with OR, so the
    // style TEdit chose is kept.
    TEdit::CreateParams(params);
    params.Style |= ES_MULTILINE | ES_RIGHT;
  }
};

}  // namespace

TEST_F(StdCtrlsTest, StyleBitsOfACreateParamsOverrideShapeTheEditor)
{
  auto* plain = new TEdit(F.Form);
  plain->SetParent(F.Form);
  plain->SetBounds(10, 10, 100, 21);
  plain->Font()->SetColor(clBlack);
  auto* right = new TRightEdit(F.Form);
  right->SetParent(F.Form);
  right->SetBounds(10, 40, 100, 21);
  right->Font()->SetColor(clBlack);
  int popups = 0;
  plain->OnContextPopup = [&](TObject*, TPoint, bool&) { ++popups; };
  right->OnContextPopup = [&](TObject*, TPoint, bool&) { ++popups; };
  F.Show();
  EXPECT_TRUE(right->IsMultiLine());
  // Masked because the answer may carry other flags as well; only the wish for all keys matters
  // here.
  EXPECT_EQ(right->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
  plain->SetFocus();
  TypeText(QStringLiteral("42"));
  right->SetFocus();
  TypeText(QStringLiteral("42"));
  EXPECT_EQ(right->Text(), "42");
  // Lets pending paint events run, so that the pictures show the text just typed.
  QApplication::processEvents();
  // The area spans 2 to 97 across and 2 to 18 down in an edit of 100 by 21, which keeps the frame
  // from counting as ink.
  const QRect plainInk = InkBox(Shot(plain), QRect(2, 2, 96, 17));
  const QRect rightInk = InkBox(Shot(right), QRect(2, 2, 96, 17));
  ASSERT_FALSE(plainInk.isEmpty());
  ASSERT_FALSE(rightInk.isEmpty());
  EXPECT_LT(plainInk.left(), 10);
  EXPECT_GT(rightInk.right(), 88);
  EXPECT_GT(rightInk.left(), 50);
  SaveControlShot(F.Form, "edits");

  // Several lines: a line break counts two in positions, as "\r\n" in Text.
  right->SetText("1\r\n23");
  EXPECT_EQ(right->Text(), "1\r\n23");
  // Positions in "1\r\n23" are 0 for the 1, 1 and 2 for the line break and 3 for the 2, so start 3
  // with length 2 selects "23".
  right->SetSelStart(3);
  right->SetSelLength(2);
  EXPECT_EQ(right->SelText(), "23");

  // Neither edit shows a menu; the one that swallows WM_CONTEXTMENU fires no event either.
  ClickAt(plain, 20, 10, Qt::RightButton);
  ClickAt(right, 20, 10, Qt::RightButton);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

namespace {

// Queues the call for the event loop. ShowModal does not return until the dialog closes, so
// whatever is to happen inside it must be queued beforehand and runs once the modal loop is
// turning.
void Later(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

}  // namespace

TEST_F(StdCtrlsTest, ButtonCopiesItsModalResultToTheFormBeforeItsClick)
{
  struct TCase {
    const char* Name;
    std::function<void(TForm*, TButton* ok, TButton* cancel)> Act;
    TModalResult Expected;
  };
  // Enter and Esc are sent while the edit has the focus, so they reach the buttons through Default
  // and Cancel. Space works on the focused button, which is why that case moves the focus first.
  const TCase cases[] = {
      {"click", [](TForm*, TButton* ok, TButton*) { ClickAt(ok, 5, 5); }, mrOk},
      {"enter", [](TForm* f, TButton*, TButton*) { QTest::keyClick(ControlWindow(f), Qt::Key_Return); }, mrOk},
      {"esc", [](TForm* f, TButton*, TButton*) { QTest::keyClick(ControlWindow(f), Qt::Key_Escape); }, mrCancel},
      {"space", [](TForm* f, TButton*, TButton* cancel) {
         cancel->SetFocus();
         QTest::keyClick(ControlWindow(f), Qt::Key_Space);
       }, mrCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* dlg = NewForm<TForm>(nullptr);
    dlg->SetBorderStyle(bsNone);
    dlg->SetBounds(20, 20, 200, 100);
    auto* edit = new TEdit(dlg);
    edit->SetParent(dlg);
    auto* ok = new TButton(dlg);
    ok->SetParent(dlg);
    ok->SetBounds(10, 60, 75, 25);
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    auto* cancel = new TButton(dlg);
    cancel->SetParent(dlg);
    cancel->SetBounds(100, 60, 75, 25);
    cancel->SetCaption("Cancel");
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    // Neither mrOk nor mrCancel, so a handler that never ran fails the comparison below. The
    // handlers read the form's result while the click is in progress, which proves that it was set
    // before OnClick.
    TModalResult seen = -1;
    ok->OnClick = [&](TObject*) { seen = dlg->ModalResult(); };
    cancel->OnClick = [&](TObject*) { seen = dlg->ModalResult(); };
    // Captures by reference, which holds because the call runs inside ShowModal, while the dialog
    // and the case are still alive.
    Later([&] {
      EXPECT_EQ(dlg->ActiveControl(), edit);
      c.Act(dlg, ok, cancel);
    });
    EXPECT_EQ(dlg->ShowModal(), c.Expected);
    EXPECT_EQ(seen, c.Expected);
    // The dialog was created without an owner, so each round has to free its own.
    dlg->Free();
  }

  // A press that ends outside the button does not click it.
  auto* b = new TButton(F.Form);
  b->SetParent(F.Form);
  b->SetCaption("Go");
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  F.Show();
  // The button is pressed inside, but released at (150, 100) in its own coordinates, past its
  // edge. The full click afterwards shows that the abandoned press left the button usable.
  Press(b, 5, 5);
  Move(b, 150, 100);
  Release(b, 150, 100);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(b->Focused());  // the press took the focus
  ClickAt(b, 5, 5);
  EXPECT_EQ(clicks, 1);
  SaveControlShot(b, "button");
}
