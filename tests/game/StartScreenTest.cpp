// The start screen through its real window: its look, the close question, the fading labels,
// the about button, the activation cycle and a missing background.
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>

#include "AboutFormUnit.h"
#include "CaptionFit.h"
#include "ControlsQt.h"
#include "DisplayModes.h"
#include "GameFixture.h"
#include "MessageBoxFormUnit.h"
#include "MyGameClasses.h"
#include "StartScreen.h"
#include "VclHooks.h"
#include "WinMisc.h"

namespace {

// QRgb keeps red in the high byte of the colour and TColor in the low one, so the channels are
// repacked: red FB, green FE, blue F4 becomes 0xF4FEFB.
TColor ColourAt(const QImage& img, int x, int y)
{
  const QRgb p = img.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Gives each test a start screen that is already shown, and puts back the process-wide state the
// tests change: the main form, the cursor, the application's terminated flag and the display
// modes.
class StartScreenTest : public GameTest {
protected:
  void SetUp() override
  {
    GameTest::SetUp();
    // The cursor has to exist before the screen is shown, because the window class takes it.
    // OwnCursor records that this fixture loaded it, so a cursor that was already there is not
    // destroyed.
    if (!CustomCursor) {  // as start-up loads it
      CustomCursor = LoadCursorFromFileA("cursor.cur");
      OwnCursor = true;
    }
    ShowStartScreen();
  }
  void TearDown() override
  {
    // The form goes first, while the cursor its window class refers to still exists.
    if (MainForm) FreeAndNil(MainForm);
    if (OwnCursor) {
      DestroyCursor(CustomCursor);
      CustomCursor = nullptr;
    }
    // A test may leave the application terminated, which would carry over into the next one.
    RestartApplication();
    ResetDisplayModes();
    GameTest::TearDown();
  }
  bool OwnCursor = false;
};

TEST_F(StartScreenTest, FillsTheScreenWithItsButtonsOverTheBackground)
{
  EXPECT_EQ(MainForm->Width(), 800);
  EXPECT_EQ(MainForm->Height(), 600);
  EXPECT_EQ(MainForm->BorderStyle(), bsNone);
  struct Placed {
    TControl* Control;
    int Left, Top, Width, Height;
    const char* Caption;
  };
  // The about button is pushed into the corner: top -5 hides its first five rows, and its right
  // edge, 760 + 41 = 801, passes the 800-pixel screen by one.
  const Placed placed[] = {
      {MainForm->NewGameButton, 272, 440, 249, 41, "Новая игра"},
      {MainForm->GolovolomkiButton, 272, 488, 249, 41, "Головоломки"},
      {MainForm->ExitButton, 272, 536, 249, 41, "Выйти"},
      {MainForm->AboutButton, 760, -5, 41, 41, "?"},
  };
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.Caption);
    EXPECT_EQ(p.Control->BoundsRect(), TRect(p.Left, p.Top, p.Left + p.Width, p.Top + p.Height));
    EXPECT_EQ(p.Control->Caption(), p.Caption);
    EXPECT_EQ(p.Control->Cursor(), crHandPoint);
  }
  ExpectCaptionsFit(MainForm);
  // The screen's own surface shows the custom cursor: its window class holds it.
  ASSERT_NE(CustomCursor, nullptr);
  // SetClassLongA returns the previous value, so storing the same cursor again reads what the
  // class held without changing it.
  EXPECT_EQ(reinterpret_cast<HCURSOR>(SetClassLongA(MainForm->Handle(), GCL_HCURSOR, CustomCursor)), CustomCursor);
  EXPECT_EQ(MainForm->NewGameButton->TabOrder(), 0);
  EXPECT_EQ(MainForm->ExitButton->TabOrder(), 2);
  // The labels draw at their design positions; all three are invisible at first.
  for (TAlphaLabel* l : {MainForm->GameLabel, MainForm->ProblemsLabel, MainForm->ExitLabel}) EXPECT_EQ(l->Alpha(), 0);

  // The background picture shows where no control covers it.
  TBitmap bg;
  bg.LoadFromResourceName(MediaModule, "StartScreen");
  const QImage shown = ComposeWindow(MainForm);
  // All four points lie clear of the buttons. (100, 450) falls where the first label is drawn, so
  // it also shows that a label with alpha 0 leaves the picture untouched.
  for (auto [x, y] : {std::pair{5, 100}, std::pair{400, 300}, std::pair{700, 580}, std::pair{100, 450}})
    EXPECT_EQ(ColourAt(shown, x, y), bg.GetPixel(x, y)) << x << "," << y;
}

TEST_F(StartScreenTest, EveryWayOutAsksAndOnlyYesLeaves)
{
  struct Way {
    const char* Name;
    std::function<void()> Leave;
  };
  // The lambdas read MainForm when they run, not when the table is built, so they still work after
  // a round has replaced the form.
  const Way ways[] = {
      {"Esc", [] { PressKey(MainForm, Qt::Key_Escape); }},
      {"Выйти", [] { ClickControl(MainForm->ExitButton); }},
      {"system close", [] { ControlWindow(MainForm)->close(); }},
  };
  struct Answer {
    const char* Name;
    std::function<void(TForm*)> Give;
    bool Leaves;
  };
  // The leaving answer comes last, so the application ends only in the third round of each way,
  // and a restart is needed just before the second and third ways.
  const Answer answers[] = {
      {"Нет", [](TForm*) { ClickControl(MessageBoxForm->CancelBtn); }, false},
      {"Esc", [](TForm* f) { PressKey(f, Qt::Key_Escape); }, false},
      {"Да", [](TForm*) { ClickControl(MessageBoxForm->OKButton); }, true},
  };
  for (const Way& way : ways)
    for (const Answer& answer : answers) {
      SCOPED_TRACE(std::string(way.Name) + " then " + answer.Name);
      // Closing ends the loop but leaves the form object, so it is freed before CreateForm fills
      // the same variable again.
      if (Application->Terminated()) {  // left in the round before: a new start
        FreeAndNil(MainForm);
        RestartApplication();
        Application->CreateForm(MainForm);
        MainForm->Show();
        QCoreApplication::processEvents();
      }
      // Declared anew in each round: if no box shows, it stays empty and the comparison below
      // fails, with no text left over from the round before.
      AnsiString question;
      // Armed before leaving, since the question is modal and has to be answered while the leaving
      // step is still under way.
      WhenModal([&](TForm* f) {
        question = MessageBoxForm->Text->Caption();
        answer.Give(f);
      });
      way.Leave();
      QCoreApplication::processEvents();
      EXPECT_EQ(question, "Хотите выйти в Windows?");
      EXPECT_EQ(Application->Terminated(), answer.Leaves) << "closing the main form ends the loop";
      EXPECT_EQ(MainForm->Background() == nullptr, answer.Leaves) << "the background goes with the screen";
    }
}

TEST_F(StartScreenTest, LabelsFadeInOverTheirButtonsAndOutWhenLeft)
{
  TAlphaLabel* game = MainForm->GameLabel;
  TAlphaLabel* problems = MainForm->ProblemsLabel;
  // Taken with all labels at alpha 0. It serves both to find the label's pixels and to prove at
  // the end that nothing of the fades remains.
  const QImage before = ComposeWindow(MainForm);

  MoveMouseTo(MainForm->NewGameButton);
  // 51 steps of 10 ms; a slow machine (or a sanitizer build) takes longer.
  EXPECT_TRUE(RunEventsUntil([&] { return game->Alpha() == 255; }));
  EXPECT_EQ(game->Alpha(), 255);
  EXPECT_EQ(problems->Alpha(), 0);
  // The caption now shows at the label's design position, left of the button.
  const QImage faded = ComposeWindow(MainForm);
  // The area is 257 by 72 pixels, 18504 in all, and ends at x = 264, short of the button at 272,
  // so a change in the button's look is not counted. The low threshold asks only that some text is
  // drawn.
  int changed = 0;
  for (int y = 424; y < 496; ++y)
    for (int x = 8; x < 265; ++x) changed += faded.pixel(x, y) != before.pixel(x, y);
  EXPECT_GT(changed, 200);

  // Straight onto the next button: one fades out while the other fades in.
  MoveMouseTo(MainForm->GolovolomkiButton);
  // About 10 of the 51 steps, at 5 alpha each: roughly 205 left on the first label and 50 reached
  // on the second. Both stay well away from 0 and 255, which the strict bounds need.
  RunEventsFor(100);
  EXPECT_LT(game->Alpha(), 255);
  EXPECT_GT(game->Alpha(), 0);
  EXPECT_GT(problems->Alpha(), 0);
  EXPECT_LT(problems->Alpha(), 255);
  // Each label has a timer of its own, so the two fades run side by side.
  EXPECT_TRUE(game->FadeTimer()->Enabled());
  EXPECT_TRUE(problems->FadeTimer()->Enabled());
  EXPECT_TRUE(RunEventsUntil([&] { return game->Alpha() == 0 && problems->Alpha() == 255; }));
  // Repeated one by one, so a timeout above also reports which label stopped short and at what
  // value.
  EXPECT_EQ(game->Alpha(), 0);
  EXPECT_EQ(problems->Alpha(), 255);
  SaveControlShot(MainForm, "startscreen-problems-label");

  // Off every button: back to the bare background.
  QTest::mouseMove(ControlWindow(MainForm), QPoint(400, 200));
  EXPECT_TRUE(RunEventsUntil([&] { return problems->Alpha() == 0; }));
  EXPECT_EQ(problems->Alpha(), 0);
  EXPECT_EQ(ComposeWindow(MainForm), before);

  // Sets the alpha directly, without fading, to get all three labels into one picture. It comes
  // after the last check because it spoils the state.
  for (TAlphaLabel* l : {MainForm->GameLabel, MainForm->ProblemsLabel, MainForm->ExitLabel}) l->SetAlpha(255);
  SaveControlShot(MainForm, "startscreen-labels");
}

TEST_F(StartScreenTest, AboutButtonOpensAFreshBoxEachTime)
{
  // The second round shows that the button works again after the first box has gone.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int forms = Screen->FormCount();
    bool about = false;
    WhenModal([&](TForm* f) {
      // Both the type and the global pointer are checked, so the box on screen must be the one
      // AboutForm refers to. If no window opens, `about` stays false.
      about = dynamic_cast<TAboutForm*>(f) != nullptr && f == AboutForm;
      PressKey(f, Qt::Key_Escape);
    });
    ClickControl(MainForm->AboutButton);
    EXPECT_TRUE(about);
    // The box is not yet gone when the click returns, so pending events are run before the forms
    // are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(Screen->FormCount(), forms) << "the box freed itself";
  }
}

TEST_F(StartScreenTest, LosingTheFocusMinimisesToTheDesktopModeAndRestoringSwitchesBack)
{
  DEVMODEA desk{}, game{};
  desk.dmSize = game.dmSize = sizeof(DEVMODEA);
  // dmFields names the members that are filled in.
  desk.dmFields = game.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  desk.dmPelsWidth = 1280, desk.dmPelsHeight = 1024, desk.dmBitsPerPel = 32, desk.dmDisplayFrequency = 60;
  game.dmPelsWidth = 800, game.dmPelsHeight = 600, game.dmBitsPerPel = 32, game.dmDisplayFrequency = 60;
  SetScriptedDisplayModes({desk, game});
  // The single change expected below covers both calls: becoming active must ask for no mode, and
  // losing the focus for one.
  Application->DoActivate(true);
  Application->DoActivate(false);  // another application became active
  QCoreApplication::processEvents();
  EXPECT_EQ(MainForm->WindowState(), wsMinimized);
  // An assertion that stops the test, because the next line indexes the list.
  ASSERT_EQ(ScriptedDisplayChanges().size(), 1u);
  EXPECT_FALSE(ScriptedDisplayChanges()[0].HasMode) << "back to the desktop mode";

  Application->Restore();
  QCoreApplication::processEvents();
  EXPECT_EQ(MainForm->WindowState(), wsNormal);
  ASSERT_EQ(ScriptedDisplayChanges().size(), 2u);
  // The list keeps growing, so entry 1 is the change made by restoring, and its width is that of
  // the 800 by 600 mode.
  EXPECT_EQ(ScriptedDisplayChanges()[1].Mode.dmPelsWidth, 800u);
}

// Without the background picture the standard error box reports it, titled with the
// application's title, and the screen opens in its plain colour.
TEST_F(StartScreenTest, AMissingBackgroundIsReportedAndTheScreenIsPlain)
{
  // The fixture's screen already has its background, so it is freed and created again under the
  // changed conditions.
  FreeAndNil(MainForm);
  std::string text, caption;
  SetMessageBoxHook([&](QMessageBox& box) {
    text = box.text().toStdString();
    caption = box.windowTitle().toStdString();
    box.close();
  });
  HMODULE media = MediaModule;
  // With no module the picture cannot be found. The handle is put back straight after CreateForm,
  // where the background is loaded, so that later tests find their resources.
  MediaModule = nullptr;
  Application->CreateForm(MainForm);
  MediaModule = media;
  // Cleared while the two strings the hook writes to are still alive.
  SetMessageBoxHook({});
  EXPECT_EQ(caption, "Tazmerin");
  EXPECT_EQ(text, "Resource StartScreen not found.");
  MainForm->Show();
  const QImage shown = ComposeWindow(MainForm);
  EXPECT_EQ(ColourAt(shown, 400, 300), TColor(0xF4FEFB));
  EXPECT_EQ(ColourAt(shown, 5, 5), TColor(0xF4FEFB));
  SaveControlShot(MainForm, "startscreen-no-background");
}

}  // namespace
