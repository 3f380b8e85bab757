// The collection screen through its real window and real input.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>
#include <set>
#include <string>

#include "CaptionFit.h"
#include "ControlsQt.h"
#include "DialogsTestUtil.h"
#include "GameFormUnitLevels.h"
#include "MessageBoxFormUnit.h"
#include "ProblemsFormUnit.h"
#include "ScreenTestUtil.h"
#include "VclHooks.h"

using namespace screens;

namespace {


// Opens the form over the real game folder for each test. The form is shown and its first events
// are run before the test body starts, so clicks and keys have a window to go to.
class CollectionScreenTest : public GameTest {
protected:
  std::unique_ptr<ProgramFolder> Folder;
  TProblemsForm* Form = nullptr;
  // Set once the screen has freed itself (see the game screen's tests).
  std::shared_ptr<bool> Freed;

  void SetUp() override
  {
    GameTest::SetUp();
    Folder = std::make_unique<ProgramFolder>(GameDir());
    Form = NewForm<TProblemsForm>(Application);
    // The watcher is owned by the form and dies with it, while the flag is shared and can still be
    // read after the form has gone.
    Freed = FreeWatch::On(Form);
    Form->Show();
    QCoreApplication::processEvents();
  }
  void TearDown() override
  {
    // The flag is tested first because a freed form can no longer be asked whether it is
    // releasing. A releasing form is left to the event loop, which the next line runs before the
    // folder object goes.
    if (Form && !*Freed && !Form->Releasing()) delete Form;
    QCoreApplication::processEvents();
    Folder.reset();
    GameTest::TearDown();
  }
  TProblem* Current() const { return Form->ProblemsList->CurrentProblem(); }
  // Takes the painted pixels of the list, so a test can tell whether the rows look different
  // without knowing how they are drawn.
  QImage ListPicture() const { return ControlWidget(Form->ProblemsList)->grab().toImage(); }
  // Needs list mode: in problem mode the same button opens the answer dialog. The ASSERT leaves
  // this helper alone, so a failure is recorded but the calling test runs on.
  void OpenCurrent()
  {
    ClickControl(Form->DecideButton);
    ASSERT_EQ(Form->Mode(), 1);
  }
};

}  // namespace

TEST_F(CollectionScreenTest, ListsTheWholeCatalogueAndShowsTheFirstProblem)
{
  const TList* catalogue = BuiltCatalogue();
  ASSERT_EQ(Form->ProblemsList->Items()->Count(), catalogue->Count());
  for (int i = 0; i < catalogue->Count(); ++i) {
    auto* row = static_cast<TProblem*>(Form->ProblemsList->Items()->GetObject(i));
    EXPECT_EQ(row->FId, catalogue->At<TProblem>(i)->FId) << "catalogue order, row " << i;
    // The cast gives null for an object that is not a TProblemEx, the type that the game screen's
    // rows have.
    EXPECT_EQ(dynamic_cast<TProblemEx*>(row), nullptr) << "plain copies: no player's state";
  }
  ASSERT_EQ(Current(), Form->ProblemsList->Items()->GetObject(0));
  EXPECT_EQ(Form->ProblemName->Caption(), Current()->FName);
  // Difficulties count from 0 and the picture names from 1, so dfHard, value 2, shows DIFF3.
  EXPECT_TRUE(SameBitmap(Form->DiffImage->Picture()->Bitmap(),
                         MediaBitmap("DIFF" + IntToStr(Current()->FDifficulty + 1)).get()));
  EXPECT_TRUE(SameBitmap(Form->ProblemImage->Picture()->Bitmap(), Current()->FImage.get()));
  EXPECT_TRUE(Form->ProblemImage->Stretch());
  EXPECT_EQ(Form->ProblemImage->BoundsRect(), TRect(355, 80, 795, 540));
  EXPECT_EQ(Form->DecideButton->Caption(), "решить");
  EXPECT_TRUE(Form->ProblemsList->Visible());
  EXPECT_FALSE(Form->ProblemText->Visible());
  EXPECT_EQ(Form->Width(), 800);
  EXPECT_EQ(Form->Height(), 600);
  SaveControlShot(Form, "collection-list");
  ExpectCaptionsFit(Form);

  // A hard problem further down: its name, difficulty and picture.
  const Word hard = IdsOf(dfHard).back();
  // The search has no row limit; it ends because the id sought is that of a problem in the list.
  int row = 0;
  while (static_cast<TProblem*>(Form->ProblemsList->Items()->GetObject(row))->FId != hard) ++row;
  Form->ProblemsList->SelectIndex(row);
  EXPECT_EQ(Current()->FId, hard);
  EXPECT_TRUE(SameBitmap(Form->DiffImage->Picture()->Bitmap(), MediaBitmap("DIFF3").get()));
  EXPECT_TRUE(SameBitmap(Form->ProblemImage->Picture()->Bitmap(), Current()->FImage.get()));
}

TEST_F(CollectionScreenTest, AnswersAreJudgedButNeverStored)
{
  const Word id = Current()->FId;
  const TAnswerKey key = AnswerKeyOf(id);
  // Taken in list mode before any answer, to be compared with the same list after a right one.
  const QImage rowsBefore = ListPicture();
  OpenCurrent();
  EXPECT_EQ(Form->ProblemText->Text(), Current()->GetText());
  EXPECT_EQ(Form->DecideButton->Caption(), "ответить");
  EXPECT_FALSE(Form->ProblemsList->Visible());
  SaveControlShot(Form, "collection-problem");
  ExpectCaptionsFit(Form);

  {
    NoticeGuard notices(nullptr, false);
    // Replies are set up before the click, because the click returns only after the modal windows
    // it opened have closed.
    AnswerDialog(key.Kind, key.Wrong);
    ClickControl(Form->DecideButton);
    EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kWrong});
  }
  EXPECT_EQ(Form->Mode(), 1);
  EXPECT_EQ(Form->DecideButton->Caption(), "ответить");
  EXPECT_TRUE(Form->ProblemText->Visible());
  {
    NoticeGuard notices(nullptr, false);
    // An empty reply cancels the dialog: no notice may follow and the problem stays open.
    AnswerDialog(key.Kind, {});
    ClickControl(Form->DecideButton);
    EXPECT_TRUE(notices.Texts().empty());
  }
  EXPECT_EQ(Form->Mode(), 1);

  // Right: back in list mode before the notice shows.
  bool listModeDuringNotice = false;
  TNotice right;
  AnswerDialog(key.Kind, key.Right);
  // The state is sampled while the notice is up, since after the click only the final state can be
  // seen. The game screen does it the other way round and is still in problem mode at this moment.
  AnswerNotice(right, true, [&] {
    listModeDuringNotice = Form->Mode() == 0 && Form->ProblemsList->Visible() && Form->DecideButton->Caption() == "решить";
  });
  ClickControl(Form->DecideButton);
  EXPECT_EQ(right.Text, kRight);
  EXPECT_TRUE(listModeDuringNotice);
  EXPECT_EQ(Current()->FId, id);
  EXPECT_EQ(ListPicture(), rowsBefore) << "the rows show no state";
  EXPECT_EQ(Current()->FAnswerOpened, 0);
  CloseNextModal();
  ClickControl(Form->AnswerButton);
}

TEST_F(CollectionScreenTest, TheSolutionIsFreeInBothModes)
{
  int viewers = 0;
  // Arms one watcher for the next modal window, so it must be called before each click. A question
  // about a price would be that next window and would fail the comparison with MessageBoxForm.
  auto expectViewer = [&] {
    CloseNextModal([&](TForm* f) {
      EXPECT_NE(f, MessageBoxForm) << "no question, no notice";
      ++viewers;
    });
  };
  expectViewer();
  ClickControl(Form->AnswerButton);
  OpenCurrent();
  expectViewer();
  ClickControl(Form->AnswerButton);
  expectViewer();
  ClickControl(Form->AnswerButton);
  // One viewer from list mode and two from problem mode; a click that opened nothing would leave
  // the count short.
  EXPECT_EQ(viewers, 3);
  EXPECT_EQ(Form->Mode(), 1);
}

TEST_F(CollectionScreenTest, KeysDoubleClickAndWheel)
{
  // A double click on a row opens the problem, and only that.
  const TRect r = Form->ProblemsList->ItemRects()[2];
  {
    NoticeGuard none;
    DoubleClickAt(Form->ProblemsList, r.Left + 30, r.Top + 5);
    // Gives a notice that comes late, from the event loop, time to show before the check.
    RunEventsFor(30);
    EXPECT_TRUE(none.Texts().empty()) << none.Texts().front();
  }
  EXPECT_EQ(Form->Mode(), 1);
  EXPECT_EQ(Current(), Form->ProblemsList->Items()->GetObject(2));

  PressKey(Form, Qt::Key_Escape);
  ASSERT_EQ(Form->Mode(), 0);

  // The wheel on the longest text, at the largest zoom.
  int longest = 0;
  // The texts are loaded into copies, which leaves the listed rows as they were. The comparison is
  // strict, so the first of equally long texts wins.
  for (int i = 0; i < Form->ProblemsList->Items()->Count(); ++i) {
    TProblem p(static_cast<TProblem*>(Form->ProblemsList->Items()->GetObject(i)));
    p.LoadData();
    TProblem q(static_cast<TProblem*>(Form->ProblemsList->Items()->GetObject(longest)));
    q.LoadData();
    if (p.GetText().size() > q.GetText().size()) longest = i;
  }
  Form->ProblemsList->SelectIndex(longest);
  PressKey(Form, Qt::Key_Return);
  ASSERT_EQ(Form->Mode(), 1);
  while (Form->ProblemText->FontLevel() < 5) ClickControl(Form->ProblemText->ZoomInBtn());
  ASSERT_TRUE(Form->ProblemText->ScrollBarShown());
  // Clicking the zoom button may have moved the focus; with the button focused, the wheel has to
  // reach the text through the form.
  Form->DecideButton->SetFocus();
  Wheel(Form, -120);
  EXPECT_EQ(Form->ProblemText->TopLine(), 1);
  Wheel(Form, -120);
  Wheel(Form, 120);
  EXPECT_EQ(Form->ProblemText->TopLine(), 1);
  // Kept to show that a turn of the wheel in list mode leaves the hidden text at the same line.
  const Word top = Form->ProblemText->TopLine();

  // Esc in problem mode: back to the list, no question.
  {
    NoticeGuard none;
    PressKey(Form, Qt::Key_Escape);
    RunEventsFor(30);
    EXPECT_TRUE(none.Texts().empty()) << none.Texts().front();
  }
  EXPECT_EQ(Form->Mode(), 0);
  Wheel(Form, -120);
  EXPECT_EQ(Form->ProblemText->TopLine(), top) << "list mode: the form's wheel does nothing";
  // Enter opens the selected problem again.
  PressKey(Form, Qt::Key_Return);
  EXPECT_EQ(Form->Mode(), 1);
  PressKey(Form, Qt::Key_Escape);
  // Esc in list mode asks; "Нет" keeps the screen, "Да" closes it.
  TNotice no;
  AnswerNotice(no, false);
  PressKey(Form, Qt::Key_Escape);
  EXPECT_EQ(no.Text, kClose);
  EXPECT_FALSE(Form->Releasing());
  EXPECT_EQ(Form->Mode(), 0);
  TNotice yes;
  AnswerNotice(yes, true);
  // The refusal above came through Esc; the consent goes through the close button, so both ways of
  // asking are covered.
  ClickControl(Form->CloseButton);
  EXPECT_TRUE(yes.Shown);
  // The click's own event processing may have freed the form already, or the form may still be
  // waiting for it; both count as closed.
  EXPECT_TRUE(*Freed || Form->Releasing());
  // Members may be read only while the form still exists. By then closing has already let go of
  // the catalogue.
  if (!*Freed) {
    EXPECT_EQ(Form->Catalogue(), nullptr);
  }
}

// A reply of every answer kind typed into the answer dialog as a player does.
TEST_F(CollectionScreenTest, ARightReplyOfEachKindIsJudgedRight)
{
  // Holds the answer kinds already tried. The loop ends as soon as there are five, so it need not
  // open every problem.
  std::set<TAnswerKind> done;
  for (int row = 0; row < Form->ProblemsList->Items()->Count() && done.size() < 5; ++row) {
    const Word id = static_cast<TProblem*>(Form->ProblemsList->Items()->GetObject(row))->FId;
    const TAnswerKey key = AnswerKeyOf(id);
    // insert reports false for a kind that is already in the set, and that row is passed over.
    if (!done.insert(key.Kind).second) continue;
    SCOPED_TRACE("problem " + std::to_string(id) + ", kind " + std::to_string(key.Kind));
    Form->ProblemsList->SelectIndex(row);
    OpenCurrent();
    NoticeGuard notices(nullptr, false);
    AnswerDialog(key.Kind, key.Right);
    ClickControl(Form->DecideButton);
    EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kRight});
    // The return to list mode also matters to the next pass, which selects a row and opens it with
    // the same button.
    EXPECT_EQ(Form->Mode(), 0);
  }
  // Fails when the catalogue has no problem of some kind, so a kind cannot go untested unnoticed.
  EXPECT_EQ(done.size(), 5u);
}
