// Mask edits: masks and their Text and EditText, typing under a mask (the caret skips
// literals, typing overwrites, a typed literal moves on), validation on leaving and on Enter
// (the focus comes back, the caret goes to the first place that fails, the input stays),
// the default report of invalid input.
#include <gtest/gtest.h>

#include "Mask.h"
#include "StdCtrlsFixture.h"

namespace {

// Reports nothing, as the game's time entry does; counts the reports.
class TSilentMaskEdit : public TMaskEdit {
public:
  using TMaskEdit::TMaskEdit;
  int Errors = 0;

protected:
  void ValidateError() override { ++Errors; }
};

class MaskEditTest : public ::testing::Test {
protected:
  TBoxLog Boxes;
  TShownForm F{240, 120};
  TSilentMaskEdit* Time = nullptr;
  TEdit* Other = nullptr;

  void SetUp() override
  {
    Time = new TSilentMaskEdit(F.Form);
    Time->SetParent(F.Form);
    Time->SetBounds(10, 10, 60, 21);
    Time->SetEditMask("!90:00:00;1;_");
    Time->SetMaxLength(8);
    Time->SetText("  :  :  ");
    Time->SetAutoSelect(false);
    Other = new TEdit(F.Form);
    Other->SetParent(F.Form);
    Other->SetBounds(10, 50, 60, 21);
  }
  void Type(const char* keys)
  {
    for (const char* k = keys; *k; ++k) QTest::keyClick(F.Window(), *k);
  }
};

}  // namespace

TEST_F(MaskEditTest, TypingFillsThePlacesAndSkipsTheLiterals)
{
  EXPECT_EQ(Time->EditText(), "__:__:__");
  EXPECT_EQ(Time->Text(), "  :  :  ");
  F.Show();
  ASSERT_TRUE(Time->Focused());
  EXPECT_EQ(Time->SelStart(), 0);
  EXPECT_EQ(Time->SelLength(), 1);  // the place the next character goes to
  Type("12x3");                      // a letter has no place here
  EXPECT_EQ(Time->EditText(), "12:3_:__");
  EXPECT_EQ(Time->Text(), "12:3 :  ");
  EXPECT_EQ(Time->SelStart(), 4);
  QTest::keyClick(F.Window(), Qt::Key_Backspace);
  QTest::keyClick(F.Window(), Qt::Key_Backspace);  // back over the colon
  EXPECT_EQ(Time->EditText(), "1_:__:__");
  EXPECT_EQ(Time->SelStart(), 1);
  QTest::keyClick(F.Window(), Qt::Key_Home);
  Type("0");  // overwrites
  EXPECT_EQ(Time->EditText(), "0_:__:__");
  QTest::keyClick(F.Window(), Qt::Key_Right);  // over the colon
  EXPECT_EQ(Time->SelStart(), 3);
  QTest::keyClick(F.Window(), Qt::Key_Delete);
  QTest::keyClick(F.Window(), Qt::Key_Left);
  EXPECT_EQ(Time->SelStart(), 1);

  // One digit for the hour, then the colon: the digit moves to the end of its field.
  Time->SetText("  :  :  ");
  Time->SetSelStart(0);
  Type("9:05:00");
  EXPECT_EQ(Time->EditText(), "_9:05:00");
  EXPECT_EQ(Time->Text(), " 9:05:00");
}

TEST_F(MaskEditTest, LeavingWithInputTheMaskRefusesReturnsTheFocusToTheFailingPlace)
{
  int enters = 0, otherEnters = 0;
  Time->OnEnter = [&](TObject*) { ++enters; };
  Other->OnEnter = [&](TObject*) { ++otherEnters; };
  F.Show();
  ASSERT_TRUE(Time->Focused());
  EXPECT_EQ(enters, 1);

  // Not modified: leaving is not checked.
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  EXPECT_TRUE(Other->Focused());
  ClickAt(Time, 5, 5);
  ASSERT_TRUE(Time->Focused());
  EXPECT_EQ(Time->Errors, 0);

  // Only the hours typed: by Tab and by a click elsewhere the focus comes back, the caret is
  // at the first minute place, the input stays; nothing is reported but by ValidateError.
  QTest::keyClick(F.Window(), Qt::Key_Home);
  Type("12");
  const int entersBefore = enters, otherBefore = otherEnters;
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  EXPECT_TRUE(Time->Focused());
  EXPECT_EQ(F.Form->ActiveControl(), Time);
  EXPECT_EQ(Time->SelStart(), 3);
  EXPECT_EQ(Time->SelLength(), 1);
  EXPECT_EQ(Time->EditText(), "12:__:__");
  EXPECT_EQ(Time->Errors, 1);
  EXPECT_TRUE(InkBox(ShotOnForm(Other), QRect(1, 1, 58, 19)).isEmpty());  // no caret left there
  SaveControlShot(F.Form, "maskedit-refused");
  ClickAt(Other, 5, 5);
  QApplication::processEvents();
  EXPECT_TRUE(Time->Focused());
  EXPECT_EQ(F.Form->ActiveControl(), Time);
  EXPECT_EQ(Time->SelStart(), 3);
  EXPECT_EQ(Time->Errors, 2);
  EXPECT_EQ(enters, entersBefore);  // the edit was never left as far as OnEnter knows
  EXPECT_EQ(otherEnters, otherBefore);  // nor did the other control get it
  EXPECT_TRUE(Boxes.Texts.empty());

  // Enter reaching the edit checks too; a filled mask passes.
  QTest::keyClick(F.Window(), Qt::Key_End);
  QTest::keyClick(F.Window(), Qt::Key_Return);
  EXPECT_EQ(Time->SelStart(), 3);
  EXPECT_EQ(Time->Errors, 3);
  Type("3000");
  EXPECT_EQ(Time->Text(), "12:30:00");
  QTest::keyClick(F.Window(), Qt::Key_Return);
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(Time->Errors, 3);
}

TEST_F(MaskEditTest, DefaultReportBeepsAndRaisesButKeepsTheInput)
{
  auto* plain = new TMaskEdit(F.Form);
  plain->SetParent(F.Form);
  plain->SetBounds(100, 10, 60, 21);
  plain->SetEditMask("00;1;_");
  F.Show();
  plain->SetFocus();
  Type("1");
  EXPECT_THROW(plain->ValidateEdit(), EDBEditError);
  EXPECT_EQ(plain->EditText(), "1_");
  EXPECT_EQ(plain->SelStart(), 1);
  // From the keyboard the error goes to the application's report.
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  ASSERT_EQ(Boxes.Texts.size(), 1u);
  EXPECT_EQ(Boxes.Texts[0], "Invalid input value.  Use escape key to abandon changes.");
  EXPECT_EQ(F.Form->ActiveControl(), plain);
  // (The headless platform leaves no window active once the box is gone.)
  ControlWidget(F.Form)->activateWindow();
  QApplication::processEvents();
  EXPECT_TRUE(plain->Focused());
  // Esc takes back what was typed since the edit was entered.
  QTest::keyClick(F.Window(), Qt::Key_Escape);
  EXPECT_EQ(plain->EditText(), "__");
  QTest::keyClick(F.Window(), Qt::Key_Tab);
  EXPECT_EQ(F.Form->ActiveControl(), Time);
  EXPECT_EQ(Boxes.Texts.size(), 1u);
}

TEST(MaskTextTest, MasksTurnTextIntoEditTextAndBack)
{
  struct TCase {
    const char* Mask;
    const char* Text;      // set as Text
    const char* EditText;  // shown
    const char* Back;      // Text read back
  };
  const TCase cases[] = {
      {"!90:00:00;1;_", "12:30:00", "12:30:00", "12:30:00"},
      {"!90:00:00;1;_", " 9:05:  ", "_9:05:__", " 9:05:  "},
      {"000-00;0;_", "12345", "123-45", "12345"},
      {"000-00;0;*", "12", "12*-**", "12   "},
      {"LL\\;l;1; ", "ab;c", "ab;c", "ab;c"},
      {"00;1;_", "x1", "_1", " 1"},  // a character the place does not take stays blank
  };
  TForm form(nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mask);
    TMaskEdit e(&form);
    e.SetEditMask(c.Mask);
    e.SetText(c.Text);
    EXPECT_EQ(e.EditText(), c.EditText);
    EXPECT_EQ(e.Text(), c.Back);
  }
  TMaskEdit upper(&form);
  upper.SetEditMask(">LL<ll;1;_");
  upper.SetSelStart(0);
  for (char ch : std::string("abCD")) upper.Perform(WM_CHAR, static_cast<unsigned char>(ch), 0);
  EXPECT_EQ(upper.Text(), "ABcd");
  EXPECT_EQ(upper.FirstInvalidPlace("AB__"), -1);
  EXPECT_EQ(upper.FirstInvalidPlace("A___"), 1);
}
