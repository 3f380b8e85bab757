// Both problem screens on a catalogue that cannot be read, on problems whose files are
// missing, and the game screen on a player whose level no longer matches the catalogue.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>

#include "CaptionFit.h"
#include "DialogsTestUtil.h"
#include "GameFormUnit.h"
#include "GameFormUnitLevels.h"
#include "MessageBoxFormUnit.h"
#include "ProblemsFormUnit.h"
#include "ScreenTestUtil.h"
#include "SysUtils.h"
#include "VclHooks.h"

using namespace screens;

namespace {

const AnsiString kCannotLoad = "Невозможно загрузить список задач";
const AnsiString kNotLoaded = "Эта головоломка не загрузилась: её нельзя открыть.";
const AnsiString kShort = "Для этого уровня не хватило головоломок: он неполный.";

enum class Kind { Game, Collection };

class ScreenFailureTest : public GameTest, public ::testing::WithParamInterface<Kind> {
protected:
  std::unique_ptr<TUser> User;
  TAbstractForm* Form = nullptr;
  // Set once the screen has freed itself (see the game screen's tests).
  std::shared_ptr<bool> Freed = std::make_shared<bool>(false);

  void SetUp() override
  {
    GameTest::SetUp();
    User = std::make_unique<TUser>("Сбой", 3);
  }
  void TearDown() override
  {
    if (Form && !*Freed && !Form->Releasing()) delete Form;
    QCoreApplication::processEvents();
    GameTest::TearDown();
  }
  TAbstractForm* Open()
  {
    if (GetParam() == Kind::Game)
      Form = NewForm<TGameForm>(User.get(), Application);
    else
      Form = NewForm<TProblemsForm>(Application);
    Freed = FreeWatch::On(Form);
    return Form;
  }
  TdxButton* Decide() const
  {
    return GetParam() == Kind::Game ? static_cast<TGameForm*>(Form)->DecideButton
                                    : static_cast<TProblemsForm*>(Form)->DecideButton;
  }
  TdxButton* Answer() const
  {
    return GetParam() == Kind::Game ? static_cast<TGameForm*>(Form)->BuyButton
                                    : static_cast<TProblemsForm*>(Form)->AnswerButton;
  }
  void ClickRow(int row)
  {
    const TRect r = Form->ProblemsList->ItemRects()[row];
    ClickAt(Form->ProblemsList, r.Left + 20, r.Top + r.Height() / 2);
  }
  std::vector<Word> Rows() const
  {
    std::vector<Word> ids;
    for (int i = 0; i < Form->ProblemsList->Items()->Count(); ++i)
      ids.push_back(static_cast<TProblem*>(Form->ProblemsList->Items()->GetObject(i))->FId);
    return ids;
  }
};

std::string Name(const ::testing::TestParamInfo<Kind>& info)
{
  return info.param == Kind::Game ? "Game" : "Collection";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothScreens, ScreenFailureTest, ::testing::Values(Kind::Game, Kind::Collection), Name);

// "Да" at the close question: the screen is freed unshown, having freed its catalogue.
TEST_P(ScreenFailureTest, AnUnreadableCatalogueAnsweredYesClosesTheScreenUnshown)
{
  TempDir empty("nolist");
  ProgramFolder folder(empty.Str());
  StandardBoxLog boxes;
  NoticeGuard notices([](const AnsiString& t) { return t == kClose; });
  Open();
  EXPECT_EQ(boxes.Texts(), std::vector<AnsiString>{kCannotLoad});
  EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kClose});
  EXPECT_TRUE(Form->Releasing());
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Form->Catalogue(), nullptr);
  QCoreApplication::processEvents();
  Form = nullptr;
}

// "Нет": the screen opens with the problems read before the failure, the first selected.
TEST_P(ScreenFailureTest, ACatalogueFailingAtItsFourthSectionAnsweredNoKeepsTheFirstThree)
{
  const std::vector<Word> easy = IdsOf(dfEasy);
  CatalogueFolder dir(CatalogueSection(easy[0]) + CatalogueSection(easy[1]) + CatalogueSection(easy[2]) +
                      "[777]\r\nDifficult=0\r\nName=Без данных\r\nImageFN=x.jpg\r\n");
  ProgramFolder folder(dir.Path());
  StandardBoxLog boxes;
  NoticeGuard notices;
  Open();
  EXPECT_EQ(boxes.Texts(), std::vector<AnsiString>{kCannotLoad});
  EXPECT_FALSE(Form->Releasing());
  ASSERT_NE(Form->ProblemsList->CurrentProblem(), nullptr);
  if (GetParam() == Kind::Game) {
    // Three easy problems cannot make level 1 (four easy, one medium): what there is is dealt
    // and the player is told; the level is playable.
    EXPECT_EQ(notices.Texts(), (std::vector<AnsiString>{kClose, kShort}));
    EXPECT_EQ(User->FProblemsOnLevel->FCount, 3);
    EXPECT_EQ(Rows().size(), 3u);
  } else {
    EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kClose});
    EXPECT_EQ(Rows(), (std::vector<Word>{easy[0], easy[1], easy[2]}));
  }
  EXPECT_EQ(Form->ProblemsList->CurrentProblem(), Form->ProblemsList->Items()->GetObject(0));
  Form->Show();
  SaveControlShot(Form, GetParam() == Kind::Game ? "game-partial-catalogue" : "collection-partial-catalogue");
}

// Nothing read and "Нет": an empty list; the actions on a problem do nothing; Esc asks.
TEST_P(ScreenFailureTest, AnEmptyCatalogueAnsweredNoLeavesAnEmptyScreenThatStillCloses)
{
  TempDir empty("nolist");
  ProgramFolder folder(empty.Str());
  StandardBoxLog boxes;
  {
    NoticeGuard notices;
    Open();
    if (GetParam() == Kind::Game) {
      EXPECT_EQ(notices.Texts(), (std::vector<AnsiString>{kClose, kShort}));
      // Nothing could be dealt: the list cannot be filled.
      EXPECT_EQ(boxes.Texts(), (std::vector<AnsiString>{kCannotLoad, "No problems for current level."}));
    } else {
      EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kClose});
      EXPECT_EQ(boxes.Texts(), std::vector<AnsiString>{kCannotLoad});
    }
  }
  EXPECT_EQ(Form->ProblemsList->CurrentProblem(), nullptr);
  Form->Show();
  QCoreApplication::processEvents();
  if (GetParam() == Kind::Collection) {
    auto* f = static_cast<TProblemsForm*>(Form);
    EXPECT_EQ(f->ProblemName->Caption(), "Карточный проигрыш");
    EXPECT_TRUE(f->DecideButton->Enabled());
    EXPECT_TRUE(f->AnswerButton->Enabled());
    SaveControlShot(Form, "collection-empty");
    ExpectCaptionsFit(Form);
  } else {
    SaveControlShot(Form, "game-empty");
  }
  {
    NoticeGuard none;
    ClickAt(Form->ProblemsList, 50, 50);
    if (Decide()->Enabled()) ClickControl(Decide());
    if (Answer()->Enabled()) ClickControl(Answer());
    PressKey(Form, Qt::Key_Return);
    RunEventsFor(30);
    EXPECT_TRUE(none.Texts().empty()) << none.Texts().front();
  }
  EXPECT_EQ(Form->Mode(), 0);
  NoticeGuard question([](const AnsiString& t) { return t == kClose; });
  PressKey(Form, Qt::Key_Escape);
  EXPECT_EQ(question.Texts(), std::vector<AnsiString>{kClose});
  EXPECT_TRUE(*Freed || Form->Releasing());
}

// A problem whose data file is missing: its error is shown once, by the selection; opening,
// answering and the solution then say that it did not load; the next problem works.
TEST_P(ScreenFailureTest, AProblemThatFailedToLoadCannotBeOpenedOrAnswered)
{
  const std::vector<Word> easy = IdsOf(dfEasy);
  CatalogueFolder dir(CatalogueSection(easy[0]) + "[778]\r\nDifficult=0\r\nName=Потерянная\r\nImageFN=" +
                      ExtractFileName(FindCatalogueProblem(BuiltCatalogue(), easy[1])->FImageFile) + "\r\nDataFN=missing.dat\r\n" +
                      CatalogueSection(easy[2]));
  ProgramFolder folder(dir.Path());
  User->FProblemsOnLevel->Add(easy[0]);
  User->FProblemsOnLevel->Add(778);
  User->FProblemsOnLevel->Add(easy[2]);
  User->FScores = 100;
  Open();
  Form->Show();
  QCoreApplication::processEvents();
  {
    StandardBoxLog boxes;
    ClickRow(1);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("778"), AnsiString::npos) << boxes.Texts()[0];
  }
  ASSERT_EQ(Form->ProblemsList->CurrentProblem()->FId, 778);
  {
    StandardBoxLog boxes;
    NoticeGuard notices;
    ClickControl(Decide());
    EXPECT_EQ(Form->Mode(), 0);
    if (Answer()->Enabled()) ClickControl(Answer());
    PressKey(Form, Qt::Key_Return);
    EXPECT_EQ(notices.Texts(), std::vector<AnsiString>(3, kNotLoaded));
    EXPECT_TRUE(boxes.Texts().empty());
  }
  {
    // A double click selects the row again with its first press (which fails to load once
    // more), then says the problem cannot be opened.
    StandardBoxLog boxes;
    NoticeGuard notices;
    const TRect r = Form->ProblemsList->ItemRects()[1];
    DoubleClickAt(Form->ProblemsList, r.Left + 20, r.Top + 5);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kNotLoaded});
  }
  EXPECT_EQ(Form->Mode(), 0);
  EXPECT_EQ(User->FScores, 100) << "nothing was bought";
  ClickRow(2);
  EXPECT_EQ(Form->ProblemsList->CurrentProblem()->FId, easy[2]);
  ClickControl(Decide());
  EXPECT_EQ(Form->Mode(), 1);
}
