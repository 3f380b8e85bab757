// Forms and the application: modal loops, closing, key preview, keyboard focus, the error
// box, the main form, form backgrounds, the message dialog, timers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "ControlsFixture.h"
#include "ControlsQt.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "WinMisc.h"

namespace {

// Every message box the test raises is written down and answered at once with the button
// whose text is given (the first button when none is).
class FormsTest : public ::testing::Test {
protected:
  // Text, caption and icon are copied out while the box is still up, so a test can check them
  // after the box has gone.
  struct TBox {
    std::string Text, Caption;
    QMessageBox::Icon Icon;
  };
  std::vector<TBox> Boxes;
  // Compared with a button's whole text. When it is set but no button carries that text, the hook
  // clicks nothing and the box stays unanswered, so a test must give the label exactly as shown.
  QString Answer;

  void SetUp() override
  {
    // The box is recorded before the click, because the click may close it. The return after the
    // click keeps an empty Answer from pressing the remaining buttons as well.
    SetMessageBoxHook([this](QMessageBox& box) {
      Boxes.push_back({box.text().toStdString(), box.windowTitle().toStdString(), box.icon()});
      for (QAbstractButton* b : box.buttons())
        if (Answer.isEmpty() || b->text() == Answer) {
          b->click();
          return;
        }
    });
  }
  void TearDown() override
  {
    SetMessageBoxHook(nullptr);
    QApplication::processEvents();  // forms released by a test go now
  }
};

// A form that notes its end.
class TNotedForm : public TForm {
public:
  // The destructor writes through this pointer, so the bool must outlive the form; the tests
  // declare it ahead of the form for that reason.
  TNotedForm(TComponent* owner, bool* freed) : TForm(owner), Freed(freed)
  {
    SetBorderStyle(bsNone);
    SetBounds(0, 0, 120, 80);
  }
  ~TNotedForm() override { *Freed = true; }
  bool* Freed;
};

// Queues a call for the next turn of the event loop. ShowModal and Application->Run do not return
// until they end, so a test queues its clicks and closes first and they run inside that loop. A
// Later within a Later runs in a further turn, after the loop has dealt with what the outer one
// did.
void Later(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

}  // namespace

TEST_F(FormsTest, ShowModalRunsUntilModalResultAndBlocksTheOtherWindows)
{
  TShownForm main;
  auto* mainPanel = new TTestPanel(main.Form);
  mainPanel->SetParent(main.Form);
  int mainClicks = 0;
  mainPanel->OnClick = [&](TObject*) { ++mainClicks; };
  main.Show();

  bool freed = false;
  auto* dlg = NewForm<TNotedForm>(nullptr, &freed);
  auto* ok = new TTestPanel(dlg);
  ok->SetParent(dlg);
  ok->OnClick = [&](TObject*) { dlg->SetModalResult(mrYes); };
  int shown = 0, hidden = 0;
  dlg->OnShow = [&](TObject*) { ++shown; };
  dlg->OnHide = [&](TObject*) { ++hidden; };
  bool wasModal = false;
  // Must be queued ahead of ShowModal. The click on the main panel comes first, since the one on
  // ok sets mrYes and ends the loop; with the order reversed, the blocking would not be tested.
  Later([&] {
    (void)QTest::qWaitForWindowExposed(ControlWidget(dlg));
    wasModal = dlg->FormState().Contains(fsModal);
    ClickAt(mainPanel, 5, 5);  // blocked: the dialog is modal
    ClickAt(ok, 5, 5);
  });
  EXPECT_EQ(dlg->ShowModal(), mrYes);
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(mainClicks, 0);
  EXPECT_FALSE(dlg->Visible());
  EXPECT_EQ(dlg->ModalResult(), mrYes);  // kept after the loop
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 1);
  // The same click that was swallowed during the loop now arrives, which shows that the main
  // window was enabled again.
  ClickAt(mainPanel, 5, 5);
  EXPECT_EQ(mainClicks, 1);
  // A visible form cannot be made modal.
  dlg->Show();
  EXPECT_THROW(dlg->ShowModal(), EInvalidOperation);
  // Free destroys the form at once, unlike a close with caFree, so freed can be checked without
  // running the event loop.
  dlg->Free();
  EXPECT_TRUE(freed);
}

TEST_F(FormsTest, CloseQueryCanRefuseAndOnCloseCanKeepTheModalFormOpen)
{
  bool freed = false;
  auto* dlg = NewForm<TNotedForm>(nullptr, &freed);
  int queries = 0;
  TCloseAction action = caNone;
  // The first query refuses and later ones agree: queries goes 1 (refused), 2 and 3 (allowed).
  dlg->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
  // The action comes in as caHide, the default for a modal form, and goes out as whatever the test
  // has set by then: first caNone, then caHide.
  dlg->OnClose = [&](TObject*, TCloseAction& a) {
    EXPECT_EQ(a, caHide);
    a = action;
  };
  // Each stage waits for another turn because the modal loop looks at the result between them.
  // Query 1 refuses mrOk and the result falls back to mrNone; query 2 passes but caNone keeps the
  // form up; query 3 passes with caHide and the loop ends.
  Later([&] {
    dlg->SetModalResult(mrOk);  // refused by the query
    Later([&] {
      EXPECT_EQ(dlg->ModalResult(), mrNone);
      EXPECT_TRUE(dlg->Visible());
      dlg->Close();  // allowed, but OnClose says caNone
      Later([&] {
        EXPECT_TRUE(dlg->Visible());
        action = caHide;
        dlg->Close();
      });
    });
  });
  // The result comes from the last Close, which gives mrCancel; the refused mrOk has left no
  // trace.
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_EQ(queries, 3);
  dlg->Free();
}

TEST_F(FormsTest, CloseActions)
{
  // What is expected straight after Close returns, before any event runs. FreedLater covers both
  // the Releasing mark at that point and the actual destruction once events are processed.
  struct TCase {
    TCloseAction Action;
    bool Visible;
    bool Minimized;
    bool FreedLater;
  };
  const TCase cases[] = {
      {caNone, true, false, false},
      {caHide, false, false, false},
      {caMinimize, true, true, false},
      {caFree, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Action));
    bool freed = false;
    auto* form = NewForm<TNotedForm>(nullptr, &freed);
    bool destroyEvent = false;
    form->OnDestroy = [&](TObject*) { destroyEvent = true; };
    form->OnClose = [&](TObject*, TCloseAction& a) { a = c.Action; };
    form->Show();
    form->Close();
    // Freeing waits for the event loop: the caller may still use the form here.
    ASSERT_FALSE(freed);
    EXPECT_EQ(form->Visible(), c.Visible);
    EXPECT_EQ(form->WindowState() == wsMinimized, c.Minimized);
    EXPECT_EQ(form->Releasing(), c.FreedLater);
    QApplication::processEvents();
    EXPECT_EQ(freed, c.FreedLater);
    EXPECT_EQ(destroyEvent, c.FreedLater);
    // These forms have no owner, so a surviving one is freed here, while the locals its handlers
    // and destructor write to still exist.
    if (!freed) form->Free();
  }
}

TEST_F(FormsTest, ModalFormClosedWithCaFreeReturnsFirstAndIsFreedAfterwards)
{
  bool freed = false;
  auto* dlg = NewForm<TNotedForm>(nullptr, &freed);
  dlg->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  Later([&] { dlg->Close(); });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  // The release waits for events that ShowModal's caller has yet to process, so the result can
  // still be read from the form.
  EXPECT_FALSE(freed);
  EXPECT_EQ(dlg->ModalResult(), mrCancel);
  QApplication::processEvents();
  EXPECT_TRUE(freed);
}

TEST_F(FormsTest, KeyPreviewSeesKeysFirstAndMayUseThemUp)
{
  TShownForm f;
  auto* panel = new TTestPanel(f.Form);
  panel->SetParent(f.Form);
  TLog log;
  f.Form->SetKeyPreview(true);
  // The key is logged before it is zeroed, so F2 leaves a form line but no panel line. Zero means
  // used up.
  f.Form->OnKeyDown = [&](TObject* s, Word& key, TShiftState) {
    log.push_back("form down " + std::to_string(key));
    if (key == VK_F2) key = 0;
  };
  // Changes made here are what the panel receives: 'a' arrives as 'b', and 'x' turned to 0 does
  // not arrive.
  f.Form->OnKeyPress = [&](TObject*, char& key) {
    if (key == 'a') key = 'b';
    if (key == 'x') key = 0;
  };
  panel->OnKeyDown = [&](TObject* s, Word& key, TShiftState shift) {
    log.push_back("panel down " + std::to_string(key) + (shift.Contains(ssShift) ? " shift" : ""));
  };
  panel->OnKeyPress = [&](TObject*, char& key) { log.push_back(std::string("panel press ") + key); };
  f.Show();
  panel->SetFocus();
  ASSERT_TRUE(panel->Focused());

  QTest::keyClick(f.Window(), Qt::Key_F2);
  QTest::keyClick(f.Window(), Qt::Key_F3, Qt::ShiftModifier);
  QTest::keyClick(f.Window(), Qt::Key_A);
  QTest::keyClick(f.Window(), Qt::Key_X);
  // The numbers are virtual key codes: 113 is F2, 16 Shift, 114 F3, 65 A and 88 X. Clicking F3
  // with a Shift modifier first sends a press of Shift itself, hence the 16 lines. X still shows
  // its key down on the panel, since only its press was used up.
  EXPECT_EQ(log, (TLog{"form down 113", "form down 16", "panel down 16 shift", "form down 114", "panel down 114 shift",
                       "form down 65", "panel down 65", "panel press b", "form down 88", "panel down 88"}));

  log.clear();
  f.Form->SetKeyPreview(false);
  QTest::keyClick(f.Window(), Qt::Key_Return);
  EXPECT_EQ(log, (TLog{"panel down 13", "panel press \r"}));
}

TEST_F(FormsTest, TabMovesTheFocusInTabOrderWithExitAndEnter)
{
  TShownForm f;
  TLog log;
  std::vector<TTestPanel*> p;
  for (int i = 0; i < 4; ++i) {
    auto* c = new TTestPanel(f.Form);
    c->SetName("p" + std::to_string(i));
    c->SetParent(f.Form);
    c->SetBounds(i * 45, 0, 40, 40);
    // c is captured by value because it is local to one turn of the loop, while the handlers run
    // long after it.
    c->OnEnter = [&log, c](TObject*) { log.push_back(c->Name() + " enter"); };
    c->OnExit = [&log, c](TObject*) { log.push_back(c->Name() + " exit"); };
    p.push_back(c);
  }
  p[1]->SetTabStop(false);
  p[3]->SetTabOrder(0);  // tab order: p3, p0, p1 (no stop), p2
  f.Show();
  // The form gave the focus to the first tab stop when it showed.
  EXPECT_EQ(f.Form->ActiveControl(), p[3]);
  EXPECT_EQ(log, (TLog{"p3 enter"}));

  QTest::keyClick(f.Window(), Qt::Key_Tab);
  QTest::keyClick(f.Window(), Qt::Key_Tab);
  QTest::keyClick(f.Window(), Qt::Key_Backtab, Qt::ShiftModifier);
  // Tab goes from p3 to p0, then past p1 to p2, and Backtab returns to p0, again past p1. At each
  // move the old control's exit comes before the new one's enter.
  EXPECT_EQ(log, (TLog{"p3 enter", "p3 exit", "p0 enter", "p0 exit", "p2 enter", "p2 exit", "p0 enter"}));
  EXPECT_EQ(f.Form->ActiveControl(), p[0]);
  EXPECT_TRUE(p[0]->Focused());
  EXPECT_EQ(p[0]->Count(WM_KEYDOWN), 0);  // Tab went to the form's navigation

  p[2]->SetVisible(false);
  EXPECT_THROW(p[2]->SetFocus(), EInvalidOperation);
}

TEST_F(FormsTest, FreeingTheFocusedControlAloneLeavesNoDanglingFocus)
{
  TShownForm f;
  auto* a = new TTestPanel(f.Form);
  a->SetParent(f.Form);
  a->SetBounds(0, 0, 40, 40);
  auto* b = new TTestPanel(f.Form);
  b->SetParent(f.Form);
  b->SetBounds(50, 0, 40, 40);
  f.Show();
  a->SetFocus();
  ASSERT_EQ(f.Form->ActiveControl(), a);
  a->Free();  // not through its parent: the form must forget it all the same
  // The focus is dropped, not handed on to b.
  EXPECT_EQ(f.Form->ActiveControl(), nullptr);
  b->SetFocus();  // would reach the freed control's OnExit (a use after free under ASan)
  EXPECT_EQ(f.Form->ActiveControl(), b);
}

TEST_F(FormsTest, ExceptionFromAHandlerIsShownAndTheProgramGoesOn)
{
  // Application is shared by the tests, so its title is saved here and put back before the first
  // ASSERT, which would leave the test early on failure.
  const AnsiString title = Application->Title();
  Application->SetTitle("Tazmerin");
  TShownForm f;
  auto* panel = new TTestPanel(f.Form);
  panel->SetParent(f.Form);
  int clicks = 0;
  panel->OnClick = [&](TObject*) {
    if (++clicks == 1) throw EConvertError("'x' is not a valid integer value");
    throw EAbort("silent");
  };
  f.Show();
  ClickAt(panel, 5, 5);
  ClickAt(panel, 5, 5);
  Application->SetTitle(title);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(Boxes.size(), 1u);  // EAbort shows nothing
  // The box adds a full stop to the exception's message; OnException, checked further down, gets
  // the message without one.
  EXPECT_EQ(Boxes[0].Text, "'x' is not a valid integer value.");
  EXPECT_EQ(Boxes[0].Caption, "Tazmerin");
  EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);

  // OnException takes them instead of the box.
  std::string seen;
  Application->OnException = [&](TObject*, const Exception& e) { seen = e.Message(); };
  panel->OnClick = [](TObject*) { throw Exception("Resource mDIFF1 not found"); };
  ClickAt(panel, 5, 5);
  // The handler refers to the local variable seen, and Application outlives this test, so it has
  // to be removed here.
  Application->OnException = nullptr;
  EXPECT_EQ(seen, "Resource mDIFF1 not found");
  EXPECT_EQ(Boxes.size(), 1u);
}

namespace {

TForm* gCreatedRef = nullptr;

class TCreatedForm : public TForm {
public:
  explicit TCreatedForm(TComponent* owner, bool failing = false) : TForm(owner)
  {
    // Attached in the constructor but run only after it, when CreateForm or NewForm fires the
    // event. Creates is raised before the throw, so a failing form still counts one run.
    OnCreate = [this, failing](TObject*) {
      SawOwnRef = gCreatedRef == this;
      ++Creates;
      if (failing) throw Exception("Resource StartScreen not found");
    };
  }
  bool SawOwnRef = false;
  int Creates = 0;
};

}  // namespace

TEST_F(FormsTest, FirstCreatedFormIsTheMainFormAndClosingItEndsRun)
{
  RestartApplication();
  TCreatedForm* main = nullptr;
  Application->CreateForm(main);
  gCreatedRef = main;  // the reference was set before OnCreate ran
  TCreatedForm* second = nullptr;
  Application->CreateForm(second);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Application->MainForm(), main);
  EXPECT_EQ(main->Owner(), Application);
  EXPECT_EQ(main->Creates, 1);

  // An exception from OnCreate is reported, and the form is made all the same.
  auto* failing = NewForm<TCreatedForm>(nullptr, true);
  EXPECT_EQ(failing->Creates, 1);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Resource StartScreen not found.");
  failing->Free();

  bool closed = false;
  main->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
  // Run shows the main form itself, as the test has not called Show, and returns once that form
  // closes. The close therefore has to be queued beforehand.
  Later([&] {
    EXPECT_TRUE(main->Visible());
    main->Close();
  });
  Application->Run();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(Application->Terminated());
  main->Free();
  second->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
  // Run has left the application terminated, so it is restarted for the tests that follow.
  RestartApplication();
}

TEST_F(FormsTest, BrushBitmapTilesTheFormBackground)
{
  TBitmap tile;
  tile.SetSize(4, 3);
  tile.Canvas()->Brush()->SetColor(clRed);
  tile.Canvas()->FillRect(TRect(0, 0, 2, 3));
  tile.Canvas()->Brush()->SetColor(clBlue);
  tile.Canvas()->FillRect(TRect(2, 0, 4, 3));
  TShownForm f(40, 20);
  f.Form->Brush()->SetBitmap(&tile);
  f.Form->Invalidate();
  f.Show();
  const QImage shot = Shot(f.Form);
  // The tile is 4 wide, red in columns 0 and 1 and blue in 2 and 3, so x % 4 gives the colour. The
  // sampled rows 0, 7 and 14 fall on tile rows 0, 1 and 2.
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 20; y += 7) EXPECT_EQ(PixelOf(shot, x, y), (x % 4) < 2 ? clRed : clBlue) << x << "," << y;
  SaveControlShot(f.Form, "brush-tiles");
}

TEST_F(FormsTest, MessageDlgReturnsTheButtonChosen)
{
  // The buttons carry Russian labels, so the hook needs this text to pick mbNo; an empty Answer
  // would take the first button instead.
  Answer = QString::fromUtf8("Нет");
  EXPECT_EQ(MessageDlg("Q?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0), mrNo);
  Answer.clear();
  EXPECT_EQ(MessageDlg(Utf8ToAnsi("Невозможно загрузить список задач"), mtError, TMsgDlgButtons{mbOK}, 0), mrOk);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Icon, QMessageBox::Question);
  EXPECT_EQ(Boxes[0].Caption, "Подтверждение");
  EXPECT_EQ(Boxes[1].Text, "Невозможно загрузить список задач");
  EXPECT_EQ(Boxes[1].Icon, QMessageBox::Critical);
}

TEST_F(FormsTest, TimerTicksInRealTimeAndReportsItsExceptions)
{
  TTimer timer(nullptr);
  timer.SetInterval(20);
  int ticks = 0;
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    if (++ticks == 2) throw Exception("tick failed");
  };
  QTest::qWait(250);
  timer.SetEnabled(false);
  // Read after the timer is disabled; the 60 ms that follow would hold three more ticks if it were
  // still running.
  const int seen = ticks;
  QTest::qWait(60);
  EXPECT_EQ(ticks, seen);
  EXPECT_GE(seen, 5);  // it went on ticking after the exception
  // 250 ms hold about 12 ticks of 20 ms. The bounds are loose because real timing varies, yet 5 is
  // well past the second tick, which threw.
  EXPECT_LE(seen, 14);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "tick failed.");

  // A timer may free itself (or its owner) from its own tick.
  auto* owner = new TComponent(nullptr);
  auto* self = new TTimer(owner);
  self->SetInterval(5);
  bool once = false;
  self->OnTimer = [&](TObject*) {
    EXPECT_FALSE(once);
    once = true;
    // Must stay the last statement: freeing the owner destroys the timer and with it the handler
    // being run. At 5 ms a surviving timer would tick again within the 50 ms wait and fail the
    // check on once.
    owner->Free();
  };
  QTest::qWait(50);
  EXPECT_TRUE(once);
}

TEST_F(FormsTest, ApplicationEventsHearOfMinimizeAndRestore)
{
  TShownForm f;
  auto* events = new TApplicationEvents(f.Form);
  TLog log;
  events->OnMinimize = [&](TObject* s) { log.push_back(s == Application ? "minimize" : "?"); };
  events->OnRestore = [&](TObject*) { log.push_back("restore"); };
  f.Show();
  Application->Minimize();
  EXPECT_EQ(f.Form->WindowState(), wsMinimized);
  // Already minimized, so no second event is logged.
  Application->Minimize();
  Application->Restore();
  EXPECT_EQ(f.Form->WindowState(), wsNormal);
  EXPECT_EQ(log, (TLog{"minimize", "restore"}));
  events->Free();
  Application->Minimize();  // nobody listens any more
  Application->Restore();
  EXPECT_EQ(log.size(), 2u);
}

namespace {

// A windowed control wrapping a toolkit line edit, as the standard edits do.
class TLineEditControl : public TWinControl {
public:
  explicit TLineEditControl(TComponent* owner) : TWinControl(owner)
  {
    Edit = new QLineEdit();
    EmbedClientWidget(this, Edit);
    SetBounds(0, 0, 100, 20);
    SetTabStop(true);
  }
  // Kept so the test can read the text that was really typed.
  QLineEdit* Edit;
};

}  // namespace

TEST_F(FormsTest, EmbeddedEditorTypesWhatKeyPreviewAndOnKeyPressLeave)
{
  TShownForm f;
  auto* edit = new TLineEditControl(f.Form);
  edit->SetParent(f.Form);
  auto* other = new TTestPanel(f.Form);
  other->SetParent(f.Form);
  other->SetBounds(0, 30, 20, 20);
  f.Form->SetKeyPreview(true);
  f.Form->OnKeyPress = [](TObject*, char& key) {
    if (key == 'a') key = 'b';
  };
  edit->OnKeyPress = [](TObject*, char& key) {
    if (key == 'x') key = 0;
  };
  edit->OnKeyDown = [](TObject*, Word& key, TShiftState) {
    if (key == 'C') key = 0;  // used up, but WM_CHAR still types it
  };
  int enters = 0;
  edit->OnEnter = [&](TObject*) { ++enters; };
  f.Show();
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(enters, 1);
  for (char ch : std::string("axcd")) QTest::keyClick(f.Window(), ch);
  QTest::keyClick(f.Window(), Qt::Key_Left);
  QTest::keyClick(f.Window(), Qt::Key_Backspace);
  // 'a' is typed as 'b', 'x' is used up, and 'c' and 'd' go in, giving "bcd". Left puts the cursor
  // before 'd', and Backspace removes the 'c'.
  EXPECT_EQ(edit->Edit->text().toStdString(), "bd");
  QTest::keyClick(f.Window(), Qt::Key_Tab);
  EXPECT_TRUE(other->Focused());
  ClickAt(edit, 5, 5);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(enters, 2);
}

TEST_F(FormsTest, FormThatClosesItselfWhileBeingCreatedIsFreedLaterAndNeverShown)
{
  bool freed = false;
  struct TSelfClosing : TNotedForm {
    TSelfClosing(TComponent* owner, bool* freed) : TNotedForm(owner, freed)
    {
      // Close runs while NewForm is still at work, yet the pointer it returns stays usable until
      // events are processed.
      OnCreate = [this](TObject*) { Close(); };
      OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    }
  };
  auto* form = NewForm<TSelfClosing>(nullptr, &freed);
  EXPECT_TRUE(form->Releasing());
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(freed);
  QApplication::processEvents();
  EXPECT_TRUE(freed);
}

TEST_F(FormsTest, ScreenCenterPlacesTheFormWhenItShows)
{
  TShownForm f(200, 100);
  f.Form->SetPosition(poScreenCenter);
  f.Show();
  EXPECT_EQ(f.Form->Left(), (Screen->Width() - 200) / 2);
  EXPECT_EQ(f.Form->Top(), (Screen->Height() - 100) / 2);
  EXPECT_EQ(Screen->ActiveForm(), f.Form);
  f.Form->Hide();
  f.Form->SetLeft(0);
  f.Form->Show();
  // The position is worked out again at each showing, so the left edge set to 0 while hidden does
  // not last.
  EXPECT_EQ(f.Form->Left(), (Screen->Width() - 200) / 2);
}
