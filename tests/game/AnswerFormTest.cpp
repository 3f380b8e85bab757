// The solution viewer through its real window: the zoom steps and their limits, Enter and Esc
// closing it wherever the focus is, the text that cannot be typed into, the wheel, and the
// window freeing itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <string>

#include "AnswerFormUnit.h"
#include "CaptionFit.h"
#include "DialogsTestUtil.h"
#include "GameFixture.h"
#include "MyGameClasses.h"
#include "RxRichEditEx.h"
#include "VclHooks.h"

namespace {

class AnswerFormTest : public GameTest {
protected:
  // Opens the viewer with `text` modally and runs `act` inside its loop; the viewer must
  // then have closed itself. Returns the modal result.
  int Run(const AnsiString& text, const std::function<void(TAnswerForm*)>& act)
  {
    AnswerForm = NewForm<TAnswerForm>(nullptr, text);
    TAnswerForm* form = AnswerForm;
    Freed = FreeWatch::On(form);
    WhenModal([&](TForm* shown) {
      EXPECT_EQ(shown, form);
      act(form);
      if (form->Visible() && form->ModalResult() == mrNone) {
        ADD_FAILURE() << "the viewer is still open";
        form->SetModalResult(mrOk);
      }
    });
    const int result = form->ShowModal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(*Freed) << "the viewer did not free itself";
    EXPECT_EQ(AnswerForm, nullptr);
    return result;
  }

  // Size in points of the character at `pos`.
  static int SizeAt(TAnswerForm* f, int pos)
  {
    f->AnswerText->SetSelStart(pos);
    f->AnswerText->SetSelLength(1);
    const int size = f->AnswerText->SelAttributes()->Size();
    f->AnswerText->SetSelStart(0);
    return size;
  }
  static int FirstVisibleLine(TAnswerForm* f)
  {
    return static_cast<int>(f->AnswerText->Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
  }

  std::shared_ptr<bool> Freed;
};

AnsiString LongText()
{
  AnsiString text;
  for (int i = 1; i <= 30; ++i) {
    if (i > 1) text += "\r\n";
    text += "Шаг " + std::to_string(i) + ": рассуждение продолжается, и строка переносится по ширине окна.";
  }
  return text;
}

TEST_F(AnswerFormTest, ZoomStepsThroughTheFiveSizesAndDisablesTheButtonAtEachEnd)
{
  const AnsiString text = LongText();
  const int last = static_cast<int>(text.size()) - 40;  // a character of the last paragraph
  SoundLog sounds;
  Run(text, [&](TAnswerForm* f) {
    EXPECT_EQ(f->FontLevel(), 3);
    EXPECT_TRUE(f->ZoomInBtn->Enabled());
    EXPECT_TRUE(f->ZoomOutBtn->Enabled());
    EXPECT_EQ(SizeAt(f, 0), FontSizes[3]);
    EXPECT_EQ(f->AnswerText->Paragraph()->Alignment(), paJustify);

    struct Step {
      TFlatSpeedButton* button;
      int level;
      bool inEnabled, outEnabled;
    };
    const Step steps[] = {
        {f->ZoomInBtn, 4, true, true},   {f->ZoomInBtn, 5, false, true},  {f->ZoomOutBtn, 4, true, true},
        {f->ZoomOutBtn, 3, true, true},  {f->ZoomOutBtn, 2, true, true},  {f->ZoomOutBtn, 1, true, false},
    };
    for (const Step& s : steps) {
      ClickControl(s.button);
      SCOPED_TRACE("level " + std::to_string(s.level));
      EXPECT_EQ(f->FontLevel(), s.level);
      EXPECT_EQ(f->ZoomInBtn->Enabled(), s.inEnabled);
      EXPECT_EQ(f->ZoomOutBtn->Enabled(), s.outEnabled);
      // The whole text takes the new size, its last paragraph too.
      EXPECT_EQ(SizeAt(f, 0), FontSizes[s.level]);
      EXPECT_EQ(SizeAt(f, last), FontSizes[s.level]);
    }
    // A disabled button does nothing.
    ClickControl(f->ZoomOutBtn);
    EXPECT_EQ(f->FontLevel(), 1);
    EXPECT_EQ(sounds.Count(ClickSound), 6);
    PressKey(f, Qt::Key_Escape);
  });
}

TEST_F(AnswerFormTest, EnterAndEscCloseWithResultOneWhereverTheFocusIs)
{
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
    SCOPED_TRACE(key);
    const AnsiString text = "Решение: пять.";
    SoundLog sounds;
    const int result = Run(text, [&](TAnswerForm* f) {
      EXPECT_TRUE(f->Focus->Focused());
      // A click into the text leaves the focus on the hidden button; typing changes nothing.
      ClickControl(f->AnswerText);
      EXPECT_TRUE(f->Focus->Focused());
      EXPECT_FALSE(f->AnswerText->Focused());
      for (Qt::Key k : {Qt::Key_A, Qt::Key_B}) QTest::keyClick(ControlWindow(f), k);
      QTest::keyClick(ControlWindow(f), Qt::Key_Delete);
      QTest::keyClick(ControlWindow(f), Qt::Key_Space);
      EXPECT_EQ(f->AnswerText->Text(), text);
      EXPECT_TRUE(f->Visible());
      PressKey(f, key);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(sounds.Count(ClickSound), 1);  // OkButtonClick
  }
}

TEST_F(AnswerFormTest, TheOkButtonClosesIt)
{
  EXPECT_EQ(Run("", [](TAnswerForm* f) {
              EXPECT_EQ(f->AnswerText->Text(), "");
              ClickControl(f->OkButton);
            }),
            mrOk);
}

TEST_F(AnswerFormTest, EachWheelNotchScrollsTheTextByOneLine)
{
  Run(LongText(), [&](TAnswerForm* f) {
    EXPECT_EQ(FirstVisibleLine(f), 0);
    TurnWheel(f->AnswerText, -1);
    EXPECT_EQ(FirstVisibleLine(f), 1);
    TurnWheel(f->AnswerText, -2);
    EXPECT_EQ(FirstVisibleLine(f), 3);
    TurnWheel(f->AnswerText, 1);
    EXPECT_EQ(FirstVisibleLine(f), 2);
    TurnWheel(f->AnswerText, 5);
    EXPECT_EQ(FirstVisibleLine(f), 0);
    // A zoom keeps the place in the text (the viewer does not scroll back to the top).
    TurnWheel(f->AnswerText, -4);
    ClickControl(f->ZoomOutBtn);
    EXPECT_EQ(FirstVisibleLine(f), 4);
    PressKey(f, Qt::Key_Return);
  });
}

TEST_F(AnswerFormTest, PicturesAtLevelsOneThreeAndFive)
{
  auto problem = SampleProblem(101);
  ASSERT_TRUE(problem);
  Run(problem->GetAnswerText(), [](TAnswerForm* f) {
    ExpectCaptionsFit(f);
    f->SetFontLevel(1);
    SaveControlShot(f, "AnswerForm-level1");
    f->SetFontLevel(3);
    SaveControlShot(f, "AnswerForm-level3");
    f->SetFontLevel(5);
    SaveControlShot(f, "AnswerForm-level5");
    PressKey(f, Qt::Key_Escape);
  });
}

}  // namespace
