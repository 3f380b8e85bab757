// The answer dialog's two edits: the right-aligned flat edit, the silent time edit, and the
// context menu neither of them has.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "StdCtrlsFixture.h"
#include "MyMaskEdit.h"
#include "RAFlatEdit.h"

namespace {

// A shown form with the edit under test and a plain edit to move the focus to, set up as the
// answer dialog sets its entries up.
class AnswerEditsTest : public ::testing::Test {
protected:
  TBoxLog Boxes;
  TShownForm F{240, 120};
  TEdit* Other = nullptr;
  std::vector<std::string> Errors;

  void SetUp() override
  {
    Other = new TEdit(F.Form);
    Other->SetParent(F.Form);
    Other->SetBounds(10, 80, 60, 21);
    Application->OnException = [this](TObject*, const Exception& e) { Errors.push_back(e.Message()); };
  }
  void TearDown() override { Application->OnException = nullptr; }

  template <class TEditClass>
  TEditClass* MakeNumberEdit(int top)
  {
    auto* e = new TEditClass(F.Form);
    e->SetParent(F.Form);
    e->SetBounds(88, top, 97, 21);
    e->SetColor(clWhite);
    e->Font()->SetHeight(-11);
    e->Font()->SetColor(clBlack);
    return e;
  }
  template <class TEditClass>
  TEditClass* MakeTimeEdit()
  {
    auto* e = new TEditClass(F.Form);
    e->SetParent(F.Form);
    e->SetBounds(95, 10, 53, 21);
    e->SetBorderStyle(bsNone);
    e->SetColor(clWhite);
    e->SetEditMask("!90:00:00;1;_");
    e->SetMaxLength(8);
    e->SetText("  :  :  ");
    e->SetAutoSelect(false);
    e->Font()->SetHeight(-11);
    return e;
  }
  void Type(const char* keys)
  {
    for (const char* k = keys; *k; ++k) QTest::keyClick(F.Window(), *k);
  }
};

}  // namespace

TEST_F(AnswerEditsTest, ANumberTypedIntoTheFlatEditShowsAgainstItsRightEdge)
{
  auto* right = MakeNumberEdit<TRAFlatEdit>(10);
  auto* plain = MakeNumberEdit<TFlatEdit>(40);
  F.Show();
  for (TCustomEdit* e : {static_cast<TCustomEdit*>(right), static_cast<TCustomEdit*>(plain)}) {
    e->SetFocus();
    Type("12345");
    EXPECT_EQ(e->Text(), "12345");
  }
  Other->SetFocus();
  QApplication::processEvents();
  SaveControlShot(F.Form, "RAFlatEdit-number");

  const QImage shot = Shot(F.Form);
  const QRect r = InkBox(shot, QRect(right->Left() + 1, right->Top() + 1, right->Width() - 2, right->Height() - 2));
  const QRect p = InkBox(shot, QRect(plain->Left() + 1, plain->Top() + 1, plain->Width() - 2, plain->Height() - 2));
  ASSERT_FALSE(r.isEmpty());
  ASSERT_FALSE(p.isEmpty());
  // The same ink, at the other end: a few pixels from the right edge, far from the left.
  EXPECT_EQ(r.width(), p.width());
  EXPECT_LE(right->Left() + right->Width() - 1 - r.right(), 6);
  EXPECT_GT(r.left() - right->Left(), right->Width() / 2);
  EXPECT_LE(p.left() - plain->Left(), 6);
}

TEST_F(AnswerEditsTest, NeitherEditHasAContextMenu)
{
  int formPopups = 0;
  F.Form->OnContextPopup = [&](TObject*, TPoint, bool&) { ++formPopups; };
  auto* number = MakeNumberEdit<TRAFlatEdit>(10);
  auto* time = MakeTimeEdit<TMyMaskEdit>();
  time->SetTop(40);
  auto* plain = MakeNumberEdit<TFlatEdit>(60);  // shows that a right click is seen at all
  int popups[3] = {0, 0, 0};
  TCustomEdit* edits[3] = {number, time, plain};
  for (int i = 0; i < 3; ++i) edits[i]->OnContextPopup = [&popups, i](TObject*, TPoint, bool&) { ++popups[i]; };
  F.Show();

  for (TCustomEdit* e : edits) {
    ClickAt(e, 10, 10, Qt::RightButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The context-menu key sends the message with no point.
    e->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(0xFFFF, 0xFFFF));
  }
  EXPECT_EQ(popups[0], 0);
  EXPECT_EQ(popups[1], 0);
  EXPECT_EQ(popups[2], 2);
  EXPECT_EQ(formPopups, 2);  // passed on by the plain edit only
}

TEST_F(AnswerEditsTest, LeavingTheTimeEditHalfFilledReportsNothingAndReturnsToTheFirstMinuteDigit)
{
  auto* time = MakeTimeEdit<TMyMaskEdit>();
  F.Show();
  time->SetFocus();
  ASSERT_TRUE(time->Focused());
  Type("12");
  ASSERT_EQ(time->EditText(), "12:__:__");

  struct TLeave {
    const char* How;
    std::function<void()> Do;
  };
  const TLeave ways[] = {
      {"Tab", [&] { QTest::keyClick(F.Window(), Qt::Key_Tab); }},
      {"click elsewhere", [&] { ClickAt(Other, 5, 5); }},
      {"Enter", [&] { QTest::keyClick(F.Window(), Qt::Key_Return); }},
  };
  for (const TLeave& w : ways) {
    QTest::keyClick(F.Window(), Qt::Key_End);
    w.Do();
    QApplication::processEvents();
    EXPECT_TRUE(time->Focused()) << w.How;
    EXPECT_EQ(time->SelStart(), 3) << w.How;
    EXPECT_EQ(time->SelLength(), 1) << w.How;
    EXPECT_EQ(time->EditText(), "12:__:__") << w.How;
    EXPECT_EQ(time->Text(), "12:  :  ") << w.How;
  }
  EXPECT_TRUE(Boxes.Texts.empty());
  EXPECT_TRUE(Errors.empty());
  SaveControlShot(F.Form, "MyMaskEdit-half-filled");

  // Filled, it lets the focus go.
  Type("3000");
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(time->Text(), "12:30:00");
  EXPECT_TRUE(Boxes.Texts.empty());
}

TEST_F(AnswerEditsTest, TheSelectedPlaceShowsItsBlankInsideTheHighlightWithNoCaretBesideIt)
{
  // With the desktop's own highlight (dark, with white text) and with the game's (light,
  // with black text): the blank "_" of the current place lies inside the highlight, with
  // highlight below it, and no caret stands beside the highlight.
  const COLORREF games[][2] = {{0, 0}, {0xC4EDFD, 0x000000}};
  for (const auto& colours : games) {
    const COLORREF saved[2] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    const INT elements[2] = {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
    if (colours[0] != colours[1]) SetSysColors(2, elements, colours);
    auto* time = MakeTimeEdit<TMyMaskEdit>();
    F.Show();
    time->SetFocus();
    Type("12");
    ASSERT_EQ(time->SelStart(), 3);
    ASSERT_EQ(time->SelLength(), 1);
    const QImage shot = Shot(time);
    const TColor highlight = ColorToRGB(clHighlight), text = ColorToRGB(clHighlightText);
    TRect box(1000, 1000, -1, -1);
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (PixelOf(shot, x, y) == highlight) box = TRect(std::min(box.Left, x), std::min(box.Top, y),
                                                           std::max(box.Right, x + 1), std::max(box.Bottom, y + 1));
    ASSERT_GT(box.Width(), 2) << std::hex << highlight;
    int blank = 0, lowest = -1;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x)
        if (PixelOf(shot, x, y) == text) {
          ++blank;
          lowest = std::max(lowest, y);
        }
    EXPECT_GE(blank, 3) << std::hex << highlight;
    EXPECT_LT(lowest, box.Bottom - 1) << "the blank lies on the highlight's last row";
    for (int x : {box.Left - 1, box.Right})
      for (int y = box.Top; y < box.Top + box.Height() / 2; ++y)
        ASSERT_EQ(PixelOf(shot, x, y), clWhite) << "beside the highlight at " << x << ", " << y;
    SaveControlShot(time, colours[0] ? "MyMaskEdit-selected-place-game" : "MyMaskEdit-selected-place");
    if (colours[0] != colours[1]) SetSysColors(2, elements, saved);
    time->Free();
  }
}

TEST_F(AnswerEditsTest, APlainMaskEditWouldHaveReportedTheSameInput)
{
  // The same steps on the plain mask edit raise its error, so the silence above is the
  // time edit's own.
  auto* time = MakeTimeEdit<TMaskEdit>();
  F.Show();
  time->SetFocus();
  Type("12");
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(time->Focused());
  EXPECT_EQ(Boxes.Texts.size() + Errors.size(), 1u);
}
