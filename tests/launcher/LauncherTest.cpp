// The launcher's splash window with a scripted shell: the automatic start on the 30th tick,
// the exit question, the picture's click, and what the shell is asked to open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <memory>
#include <vector>

#include "CaptionFit.h"
#include "Forms.h"
#include "Orvandel.h"
#include "SysUtils.h"
#include "VclHooks.h"
#include "WinMisc.h"
#include "Windows.h"

namespace {

class LauncherTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetShellExecuteHook([this](const TShellRequest& r) {
      Requests.push_back(r);
      return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(42));
    });
    Form = NewForm<TForm1>(nullptr);
    Form->Show();
    QApplication::processEvents();
  }
  void TearDown() override
  {
    SetShellExecuteHook({});
    SetMessageBoxHook({});
    delete Form;
  }

  void Tick(int times)
  {
    for (int i = 0; i < times; ++i) Form->Timer1Timer(Form->Timer1);
  }
  // Answers the exit question with Yes or No, checking its text and caption.
  void AnswerExitQuestion(QMessageBox::StandardButton answer)
  {
    SetMessageBoxHook([this, answer](QMessageBox& box) {
      ++Questions;
      EXPECT_EQ(box.text(), QString::fromUtf8(u8"Вы действительно хотите покинуть Tazmerin?"));
      EXPECT_EQ(box.windowTitle(), QString::fromUtf8(u8"Выход"));
      EXPECT_EQ(box.icon(), QMessageBox::Information);
      // While the question is open the count is back to 0 and the timer stands still.
      EXPECT_EQ(Form->Tag(), 0);
      EXPECT_FALSE(Form->Timer1->Enabled());
      box.button(answer)->click();
    });
  }
  // Clicks a control of the window with the left button, through the window as a player's
  // pointer does.
  void ClickOn(TControl* control)
  {
    (void)QTest::qWaitForWindowExposed(ControlWindow(Form));
    const TRect r = control->BoundsRect();
    const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QTest::mouseMove(ControlWindow(Form), centre);
    QTest::mouseClick(ControlWindow(Form), Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
  }
  void ExpectGameStarted()
  {
    ASSERT_EQ(Requests.size(), 1u);
    const TShellRequest& r = Requests[0];
    const AnsiString folder = ExtractFileDir(Application->ExeName());
    EXPECT_EQ(r.Operation, "open");
    EXPECT_EQ(r.File, folder + "\\Puzzles.exe");
    EXPECT_EQ(r.Parameters, "");
    EXPECT_EQ(r.Directory, folder);
    EXPECT_EQ(r.ShowCmd, SW_SHOW);
    EXPECT_FALSE(Form->Visible());  // the launcher ends
  }

  TForm1* Form = nullptr;
  std::vector<TShellRequest> Requests;
  int Questions = 0;
};

TEST_F(LauncherTest, StartsTheGameOnExactlyTheThirtiethTick)
{
  EXPECT_EQ(Form->Timer1->Interval(), 1000u);
  EXPECT_TRUE(Form->Timer1->Enabled());
  Tick(29);
  EXPECT_TRUE(Requests.empty());
  EXPECT_TRUE(Form->Visible());
  Tick(1);
  ExpectGameStarted();
}

TEST_F(LauncherTest, NoToTheExitQuestionStartsTheCountAgain)
{
  Tick(20);
  AnswerExitQuestion(QMessageBox::No);
  ClickOn(Form->SpeedButton2);
  EXPECT_EQ(Questions, 1);
  EXPECT_TRUE(Form->Visible());
  EXPECT_TRUE(Form->Timer1->Enabled());
  EXPECT_EQ(Form->Tag(), 0);
  Tick(29);
  EXPECT_TRUE(Requests.empty());  // 49 ticks in all, 29 since the answer
  Tick(1);
  ExpectGameStarted();
}

TEST_F(LauncherTest, YesToTheExitQuestionEndsWithoutStartingTheGame)
{
  Tick(5);
  AnswerExitQuestion(QMessageBox::Yes);
  ClickOn(Form->SpeedButton2);
  EXPECT_EQ(Questions, 1);
  EXPECT_TRUE(Requests.empty());
  EXPECT_FALSE(Form->Visible());
}

TEST_F(LauncherTest, TheStartButtonAndThePictureBothStartTheGame)
{
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture ? "picture" : "button");
    Requests.clear();
    Form->Show();
    ClickOn(picture ? static_cast<TControl*>(Form->Image1) : Form->SpeedButton1);
    ExpectGameStarted();
  }
}

TEST_F(LauncherTest, WindowAsDesigned)
{
  EXPECT_EQ(Form->ClientWidth(), 415);
  EXPECT_EQ(Form->ClientHeight(), 458);
  // The splash picture is stored with the window: 400 x 400, in colour, shown at 8, 8.
  EXPECT_EQ(Form->Image1->Picture()->Width(), 400);
  EXPECT_EQ(Form->Image1->Picture()->Height(), 400);
  EXPECT_EQ(Form->Image1->BoundsRect(), TRect(8, 8, 408, 408));
  EXPECT_EQ(Form->SpeedButton1->Caption(), "СТАРТ!");
  EXPECT_EQ(Form->SpeedButton2->Caption(), "Выход");
  EXPECT_EQ(Form->Image1->Hint(), "Кликните здесь, чтобы начать игру");
  EXPECT_EQ(Form->SpeedButton1->Hint(), "Начать игру");
  ExpectCaptionsFit(Form);
  SaveControlShot(Form, "launcher");
}

}  // namespace
