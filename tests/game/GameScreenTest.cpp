// The game screen through its real window and real input: set-up, both modes, buying,
// answering, levels, keys, wheel, closing and the save.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "CaptionFit.h"
#include "Dialogs.h"
#include "DialogsTestUtil.h"
#include "GameFormUnit.h"
#include "GameFormUnitLevels.h"
#include "GlobalMemory.h"
#include "MessageBoxFormUnit.h"
#include "ScreenTestUtil.h"
#include "Sound.h"
#include "SysUtils.h"
#include "VclHooks.h"
#include "WinMisc.h"

#include <QMessageBox>

using namespace screens;

namespace {

// Keeps a player in memory and opens the game screen on it when a test asks, so the level, score
// and counters can be arranged first. The form works on the player through a plain pointer;
// TearDown removes the form before the User member goes.
class GameScreenTest : public GameTest {
protected:
  std::unique_ptr<TUser> User;
  std::unique_ptr<ProgramFolder> Folder;
  TGameForm* Form = nullptr;
  // Set once the screen has freed itself: a closed screen goes from the event loop, which
  // the test's own key or click may already have run.
  std::shared_ptr<bool> Freed = std::make_shared<bool>(false);

  void SetUp() override
  {
    GameTest::SetUp();
    User = std::make_unique<TUser>("Проверка", 2);
    Folder = std::make_unique<ProgramFolder>(GameDir());
  }
  void TearDown() override
  {
    if (Form && !*Freed && !Form->Releasing()) delete Form;
    Form = nullptr;
    QCoreApplication::processEvents();
    Folder.reset();
    GameTest::TearDown();
  }

  // Gives the player this level list (ids, with the given entries solved).
  void SetLevel(std::initializer_list<Word> ids, std::set<Word> solved = {})
  {
    // Only the level list is emptied. Each id is also entered as used, since the next level is
    // dealt from problems not used before. An entry must be added before Find can mark it solved.
    User->FProblemsOnLevel->Clear();
    for (Word id : ids) {
      User->FProblemsOnLevel->Add(id);
      User->FUsedProblems->Add(id);
      if (solved.count(id)) User->FProblemsOnLevel->Find(id)->Solved = 1;
    }
  }
  TGameForm* Open()
  {
    Form = NewForm<TGameForm>(User.get(), Application);
    // Each form gets a flag of its own. When a test opens a second screen, the flag of the first
    // would already say freed.
    Freed = FreeWatch::On(Form);
    return Form;
  }
  TGameForm* OpenShown()
  {
    Open();
    Form->Show();
    QCoreApplication::processEvents();
    return Form;
  }
  // The game screen's rows carry the player's state, so the cast to TProblemEx holds here, while
  // the collection screen's rows are plain problems.
  TProblemEx* Current() const { return static_cast<TProblemEx*>(Form->ProblemsList->CurrentProblem()); }
  // Clicks a row of the list box.
  void ClickRow(int row)
  {
    // Rows count from the first one on view, not from the start of the list: in a scrolled list
    // row 0 is the item at TopIndex.
    const TRect r = Form->ProblemsList->ItemRects()[row];
    ClickAt(Form->ProblemsList, r.Left + 20, r.Top + r.Height() / 2);
  }
  // Closes the screen by Esc in list mode, answering the question yes.
  void CloseWithYes()
  {
    TNotice question;
    // The answer is armed before the key press, because the press returns only after the question
    // has been closed.
    AnswerNotice(question, true);
    PressKey(Form, Qt::Key_Escape);
    EXPECT_EQ(question.Text, "Хотите выйти в главное меню?");
    EXPECT_TRUE(*Freed || Form->Releasing());
    QCoreApplication::processEvents();
    // Cleared so that TearDown leaves the closed form alone and a test may open another.
    Form = nullptr;
  }
};

}  // namespace

TEST_F(GameScreenTest, ANewPlayerGetsLevelOneWithTheFirstProblemSelected)
{
  OpenShown();
  const TProblemsList& level = *User->FProblemsOnLevel;
  // No level was set, so opening the screen has dealt one. The check also protects the loop below,
  // which reads five items.
  ASSERT_EQ(level.FCount, 5);
  EXPECT_EQ(User->FUsedProblems->FCount, 5);
  ASSERT_EQ(Form->ProblemsList->Items()->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    auto* row = static_cast<TProblemEx*>(Form->ProblemsList->Items()->GetObject(i));
    EXPECT_EQ(row->FId, level.FItems[i].Id) << "the list shows the level in level-list order";
    // Level 1 is dealt as four easy problems followed by one medium.
    EXPECT_EQ(row->FDifficulty, i < 4 ? dfEasy : dfMedium);
  }
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->FId, level.FItems[0].Id);
  EXPECT_EQ(Form->ScoresLabel->Caption(), "30");
  EXPECT_EQ(Form->LevelLabel->Caption(), "1");
  EXPECT_EQ(Form->ProgressBar->Progress(), 0);
  EXPECT_EQ(Form->NameLabel->Caption(), "Проверка");
  EXPECT_TRUE(SameBitmap(Form->UserImage->Picture()->Bitmap(), User->FPicture.get()));
  // List mode: the status band, the list and the preview; the text hidden.
  EXPECT_EQ(Form->Mode(), 0);
  EXPECT_TRUE(Form->StatusPanel->Visible());
  EXPECT_TRUE(Form->ProblemsList->Visible());
  EXPECT_FALSE(Form->ProblemText->Visible());
  EXPECT_EQ(Form->DecideButton->Caption(), "решить");
  EXPECT_EQ(Form->ProblemName->Caption(), Current()->FName);
  EXPECT_EQ(Form->ProblemImage->BoundsRect(), TRect(460, 190, 795, 540));
  EXPECT_EQ(Form->ImageShape->BoundsRect(), TRect(460, 190, 795, 540));
  // The preview has the size of its frame: 795 - 460 = 335 and 540 - 190 = 350.
  EXPECT_EQ(Form->Preview()->Width(), 335);
  EXPECT_EQ(Form->Preview()->Height(), 350);
  EXPECT_TRUE(SameBitmap(Form->ProblemImage->Picture()->Bitmap(), Form->Preview()));
  EXPECT_TRUE(SameBitmap(Form->DiffImage->Picture()->Bitmap(), MediaBitmap("DIFF1").get()));
  // An easy problem earns 10 and its solution costs 20, within the starting score of 30, so the
  // buy button is enabled.
  EXPECT_TRUE(SameBitmap(Form->BonusImage->Picture()->Bitmap(), MediaBitmap("COST10").get()));
  EXPECT_TRUE(SameBitmap(Form->AnswerImage->Picture()->Bitmap(), MediaBitmap("COST20").get()));
  EXPECT_TRUE(Form->DecideButton->Enabled());
  EXPECT_TRUE(Form->BuyButton->Enabled());
  EXPECT_TRUE(SameBitmap(Form->BuyButton->Glyph(), MediaBitmap("PRICE").get()));
  SaveControlShot(Form, "game-list-unsolved");
  ExpectCaptionsFit(Form);
  CloseWithYes();
}

// Each selection makes its preview through two DIBs and frees both.
TEST_F(GameScreenTest, SelectingARowRedrawsForItAndFreesItsPictureBlocks)
{
  const Word medium = IdsOf(dfMedium)[0], hard = IdsOf(dfHard)[0];
  SetLevel({IdsOf(dfEasy)[0], medium, hard});
  OpenShown();
  // Counted once the screen is open, so blocks that stay in use are on both sides of the
  // comparison and a block left over by the selection would show.
  const std::size_t blocks = GlobalBlocksAlive();
  ClickRow(2);
  EXPECT_EQ(GlobalBlocksAlive(), blocks);
  ASSERT_EQ(Current()->FId, hard);
  EXPECT_EQ(Form->ProblemName->Caption(), Current()->FName);
  // Row 2 is hard: the third difficulty picture, a bonus of 30 and a price of 40.
  EXPECT_TRUE(SameBitmap(Form->DiffImage->Picture()->Bitmap(), MediaBitmap("DIFF3").get()));
  EXPECT_TRUE(SameBitmap(Form->BonusImage->Picture()->Bitmap(), MediaBitmap("COST30").get()));
  EXPECT_TRUE(SameBitmap(Form->AnswerImage->Picture()->Bitmap(), MediaBitmap("COST40").get()));
  // Price 40 against a score of 30.
  EXPECT_FALSE(Form->BuyButton->Enabled());
  SaveControlShot(Form, "game-list-buy-disabled");
  ClickRow(1);
  EXPECT_TRUE(SameBitmap(Form->DiffImage->Picture()->Bitmap(), MediaBitmap("DIFF2").get()));
  EXPECT_TRUE(Form->BuyButton->Enabled());
  CloseWithYes();
}

TEST_F(GameScreenTest, TheBuyButtonFollowsThePriceAndTheScore)
{
  const Word hard = IdsOf(dfHard)[0], easy = IdsOf(dfEasy)[0];
  struct Case {
    Integer Score;
    bool Opened;
    bool HardEnabled, EasyEnabled, Glyph;
  };
  // The hard solution costs 40 and the easy one 20. A score of 25 buys just the easy one, 40 still
  // buys the hard one because an equal score is enough, and -5 buys neither. Once opened, both can
  // be viewed whatever the score, and the price picture is gone.
  for (const Case& c : {Case{25, false, false, true, true}, Case{40, false, true, true, true},
                        Case{-5, false, false, false, true}, Case{-5, true, true, true, false}}) {
    // The hard problem stands first, so it is the one selected when the screen opens; the easy one
    // needs the click on row 1 below.
    SetLevel({hard, easy});
    if (c.Opened) {
      User->FProblemsOnLevel->FItems[0].AnswerOpened = 1;
      User->FProblemsOnLevel->FItems[1].AnswerOpened = 1;
    }
    // Set before opening, so the form shows this score from the start.
    User->FScores = c.Score;
    OpenShown();
    SCOPED_TRACE("score " + std::to_string(c.Score) + (c.Opened ? ", opened" : ""));
    EXPECT_EQ(Form->ScoresLabel->Caption(), IntToStr(c.Score));
    EXPECT_EQ(Form->BuyButton->Enabled(), c.HardEnabled);
    EXPECT_EQ(!Form->BuyButton->Glyph()->Empty(), c.Glyph);
    ClickRow(1);
    EXPECT_EQ(Form->BuyButton->Enabled(), c.EasyEnabled);
    // Deleted directly, without the closing question, so the next pass can open a new form on the
    // changed player.
    delete Form;
    Form = nullptr;
  }
}

TEST_F(GameScreenTest, BuyingASolutionAsksThePriceChargesOnceAndOpensTheViewer)
{
  const Word hard = IdsOf(dfHard)[0];
  SetLevel({hard});
  // Exactly the price of a hard solution, so one purchase brings the score to 0.
  User->FScores = 40;
  OpenShown();
  // "Нет": nothing is charged and no viewer opens.
  TNotice question;
  AnswerNotice(question, false);
  ClickControl(Form->BuyButton);
  EXPECT_EQ(question.Text, "Хотите посмотреть ответ за 40 очков?");
  EXPECT_TRUE(question.Question);
  EXPECT_EQ(User->FScores, 40);

  TNotice again;
  TForm* viewer = nullptr;
  // The viewer's watcher is armed from inside the question. Armed together with the question's, it
  // would take the question itself as the next modal form.
  AnswerNotice(again, true, [&] {
    CloseNextModal([&](TForm* f) {
      // Kept just to show that a window came; the pointer is not followed after the viewer closes.
      viewer = f;
      EXPECT_EQ(Form->ScoresLabel->Caption(), "0") << "the screen is redrawn before the viewer opens";
    });
  });
  ClickControl(Form->BuyButton);
  EXPECT_TRUE(again.Shown);
  EXPECT_NE(viewer, nullptr) << "the solution viewer opened";
  EXPECT_EQ(User->FScores, 0);
  EXPECT_EQ(User->FProblemsOnLevel->Find(hard)->AnswerOpened, 1) << "the level list holds the purchase";
  EXPECT_TRUE(Form->BuyButton->Glyph()->Empty());
  // With a score of 0 the button stays enabled, because viewing a bought solution costs nothing.
  EXPECT_TRUE(Form->BuyButton->Enabled());

  // Open now: no question, no charge.
  TForm* second = nullptr;
  CloseNextModal([&](TForm* f) {
    second = f;
    // A second question would be the next modal form and would be caught here.
    EXPECT_NE(f, MessageBoxForm);
  });
  ClickControl(Form->BuyButton);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(User->FScores, 0);
  CloseWithYes();
}

TEST_F(GameScreenTest, ProgressCountsTheSolvedShareOfTheLevel)
{
  const std::vector<Word> easy = IdsOf(dfEasy);
  SetLevel({easy[0], easy[1], easy[2], easy[3], easy[4], easy[5], easy[6]}, {easy[0], easy[2], easy[5]});
  OpenShown();
  // Three of seven solved is 42.86 percent, shown as 43.
  EXPECT_EQ(Form->ProgressBar->Progress(), 43);
  // A solved problem cannot be opened: by the button, a double click or Enter.
  EXPECT_FALSE(Form->DecideButton->Enabled());
  const TRect r = Form->ProblemsList->ItemRects()[0];
  // Row 0 is solved and is the row selected on opening, so the double click and the Enter below
  // both act on a solved problem.
  DoubleClickAt(Form->ProblemsList, r.Left + 20, r.Top + 5);
  EXPECT_EQ(Form->Mode(), 0);
  // Gives the list the keyboard, so that Enter is pressed where a player choosing a row would
  // press it.
  Form->ProblemsList->SetFocus();
  PressKey(Form, Qt::Key_Return);
  EXPECT_EQ(Form->Mode(), 0);
  // An unsolved one opens by a double click.
  const TRect r1 = Form->ProblemsList->ItemRects()[1];
  DoubleClickAt(Form->ProblemsList, r1.Left + 20, r1.Top + 5);
  EXPECT_EQ(Form->Mode(), 1);
  PressKey(Form, Qt::Key_Escape);
  EXPECT_EQ(Form->Mode(), 0);
  CloseWithYes();
}

TEST_F(GameScreenTest, ProblemModeShowsTheTextAndTheFullPicture)
{
  SetLevel({IdsOf(dfEasy)[0], IdsOf(dfEasy)[1]});
  OpenShown();
  ClickControl(Form->DecideButton);
  ASSERT_EQ(Form->Mode(), 1);
  EXPECT_FALSE(Form->StatusPanel->Visible());
  EXPECT_FALSE(Form->ProblemsList->Visible());
  EXPECT_TRUE(Form->ProblemText->Visible());
  EXPECT_EQ(Form->ProblemText->Text(), Current()->GetText());
  EXPECT_EQ(Form->DecideButton->Caption(), "ответить");
  // The picture takes a larger frame than in list mode: 440 by 460 instead of 335 by 350.
  EXPECT_EQ(Form->ProblemImage->BoundsRect(), TRect(355, 80, 795, 540));
  EXPECT_EQ(Form->ImageShape->BoundsRect(), TRect(355, 80, 795, 540));
  EXPECT_TRUE(SameBitmap(Form->ProblemImage->Picture()->Bitmap(), Current()->FImage.get()));
  // The text never keeps the focus: a click on it hands the focus to the decide button.
  ClickAt(Form->ProblemText, 50, 50);
  EXPECT_TRUE(Form->DecideButton->Focused());
  RunEventsFor(50);
  SaveControlShot(Form, "game-problem-unsolved");
  ExpectCaptionsFit(Form);
  // The back button returns to the list without a question.
  {
    // The block ends the guard before CloseWithYes, whose own question is expected.
    NoticeGuard none;
    ClickControl(Form->CloseButton);
    RunEventsFor(30);
    EXPECT_TRUE(none.Texts().empty());
  }
  EXPECT_EQ(Form->Mode(), 0);
  EXPECT_TRUE(Form->ProblemsList->Visible());
  CloseWithYes();
}

// One key press acts once: Esc on the focused decide button in problem mode returns to the
// list and asks nothing; Enter on it opens the problem, not the answer dialog too.
TEST_F(GameScreenTest, KeysActOncePerPressInBothModes)
{
  SetLevel({IdsOf(dfEasy)[0], IdsOf(dfEasy)[1]});
  OpenShown();
  Form->ProblemsList->SetFocus();
  PressKey(Form, Qt::Key_Return);
  ASSERT_EQ(Form->Mode(), 1);
  // As after a click on it.
  Form->DecideButton->SetFocus();
  {
    // In problem mode one Esc may do one thing. Were it handled by the button and again by the
    // form, the second handling would find list mode and ask about leaving.
    NoticeGuard none;
    PressKey(Form, Qt::Key_Escape);
    RunEventsFor(30);
    EXPECT_TRUE(none.Texts().empty()) << none.Texts().front();
  }
  EXPECT_EQ(Form->Mode(), 0);
  // Enter on the focused decide button in list mode: problem mode, and no answer dialog.
  Form->DecideButton->SetFocus();
  {
    NoticeGuard none;
    // The same check for Enter: a second handling would find problem mode and open the answer
    // dialog. The mode check after the block confirms that the first handling did take place.
    PressKey(Form, Qt::Key_Return);
    EXPECT_TRUE(none.Texts().empty()) << none.Texts().front();
  }
  EXPECT_EQ(Form->Mode(), 1);
  PressKey(Form, Qt::Key_Escape);
  // Esc in list mode asks; "Нет" keeps the screen in list mode.
  Form->ProblemsList->SetFocus();
  TNotice question;
  AnswerNotice(question, false);
  PressKey(Form, Qt::Key_Escape);
  EXPECT_EQ(question.Text, "Хотите выйти в главное меню?");
  // The refusal must leave the form in use; CloseWithYes then asks again on the same form.
  EXPECT_FALSE(Form->Releasing());
  EXPECT_EQ(Form->Mode(), 0);
  CloseWithYes();
}

TEST_F(GameScreenTest, TheWheelScrollsTheTextByOneLineInProblemModeOnly)
{
  // The longest text of the sample content, at the largest zoom, so that it scrolls.
  Word longest = 0;
  std::size_t length = 0;
  for (Word id : IdsOf(dfHard)) {
    TProblem p(FindCatalogueProblem(BuiltCatalogue(), id));
    p.LoadData();
    // Length and id change together, and just for a strictly longer text, so the id belongs to the
    // longest text found so far.
    if (p.GetText().size() > length) length = p.GetText().size(), longest = id;
  }
  SetLevel({longest});
  OpenShown();
  Wheel(Form, -120);
  EXPECT_EQ(Form->ProblemText->TopLine(), 0);
  ClickControl(Form->DecideButton);
  ASSERT_EQ(Form->Mode(), 1);
  while (Form->ProblemText->FontLevel() < 5) ClickControl(Form->ProblemText->ZoomInBtn());
  ASSERT_TRUE(Form->ProblemText->ScrollBarShown());
  // Takes the focus off the zoom controls, so that the turns below are handled by the form.
  Form->DecideButton->SetFocus();
  Wheel(Form, -120);
  EXPECT_EQ(Form->ProblemText->TopLine(), 1);
  Wheel(Form, -120);
  EXPECT_EQ(Form->ProblemText->TopLine(), 2);
  Wheel(Form, 120);
  EXPECT_EQ(Form->ProblemText->TopLine(), 1);
  ClickControl(Form->CloseButton);
  Wheel(Form, -120);
  EXPECT_EQ(Form->ProblemText->TopLine(), 1) << "list mode: the wheel leaves the text alone";
  CloseWithYes();
}

// Closing saves the player: score, level, counters, level list and dealt list.
TEST_F(GameScreenTest, ClosingSavesThePlayer)
{
  const Word easy = IdsOf(dfEasy)[0], hard = IdsOf(dfHard)[0];
  SetLevel({easy, hard});
  // Values unlike those of a new player, so that reading them back proves they were stored.
  User->FScores = 55;
  User->FLevel = 3;
  User->FHD = 2;
  OpenShown();
  // "Нет" keeps the screen open and saves nothing.
  TNotice no;
  AnswerNotice(no, false);
  ClickControl(Form->CloseButton);
  EXPECT_TRUE(no.Shown);
  // Nothing is stored for this player yet, so reading throws. The delete disposes of the object
  // should the call return one after all.
  EXPECT_THROW(delete TUser::CreateFromRegistry(UsersInfoKey + User->FName + "\\"), Exception);
  // Buy the hard problem's solution first, so the saved list holds it.
  ClickRow(1);
  TNotice buy;
  // The question is answered yes, and the viewer that follows it is closed by a watcher armed from
  // within.
  AnswerNotice(buy, true, [] { CloseNextModal(); });
  ClickControl(Form->BuyButton);
  CloseWithYes();
  std::unique_ptr<TUser> stored(TUser::CreateFromRegistry(UsersInfoKey + User->FName + "\\"));
  // The score of 55 less the 40 paid for the hard solution.
  EXPECT_EQ(stored->FScores, 15);
  EXPECT_EQ(stored->FLevel, 3);
  EXPECT_EQ(stored->FHD, 2);
  ASSERT_EQ(stored->FProblemsOnLevel->FCount, 2);
  // The stored list keeps its order, so the bought problem is still the second entry.
  EXPECT_EQ(stored->FProblemsOnLevel->FItems[1].Id, hard);
  EXPECT_EQ(stored->FProblemsOnLevel->FItems[1].AnswerOpened, 1);
  EXPECT_EQ(stored->FUsedProblems->FCount, 2);
}

TEST_F(GameScreenTest, WrongCancelledAndRightAnswersAreToldAndScored)
{
  const std::vector<Word> easy = IdsOf(dfEasy);
  // Four more problems stay unsolved, so a right answer to the first does not complete the level
  // and the list is not dealt anew.
  SetLevel({easy[0], easy[1], easy[2], easy[3], IdsOf(dfMedium)[0]});
  OpenShown();
  const TAnswerKey key = AnswerKeyOf(easy[0]);
  ClickControl(Form->DecideButton);
  ASSERT_EQ(Form->Mode(), 1);

  {
    NoticeGuard notices(nullptr, false);
    AnswerDialog(key.Kind, key.Wrong);
    ClickControl(Form->DecideButton);
    EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kWrong});
  }
  EXPECT_EQ(Form->Mode(), 1) << "a wrong answer stays with the problem";
  // A wrong answer to this easy problem costs 4: 30 - 4 = 26.
  EXPECT_EQ(User->FScores, 26);
  EXPECT_EQ(User->FLU, 1);
  // The failed try is counted both in the player's level list and in the row object on the screen,
  // and the two have to agree.
  EXPECT_EQ(User->FProblemsOnLevel->Find(easy[0])->WrongTries, 1);
  EXPECT_EQ(Current()->FWrongTries, 1);
  EXPECT_EQ(Form->ScoresLabel->Caption(), "26");

  {
    NoticeGuard notices(nullptr, false);
    AnswerDialog(key.Kind, {});
    ClickControl(Form->DecideButton);
    EXPECT_TRUE(notices.Texts().empty()) << "a cancelled dialog tells nothing";
  }
  EXPECT_EQ(Form->Mode(), 1);
  // Cancelling costs nothing and counts no try, so the score is still 26.
  EXPECT_EQ(User->FScores, 26);

  {
    bool problemModeDuringNotice = false;
    TNotice right;
    AnswerDialog(key.Kind, key.Right);
    // Sampled during the notice, because after the click the form is back in list mode.
    AnswerNotice(right, true, [&] { problemModeDuringNotice = Form->Mode() == 1; });
    ClickControl(Form->DecideButton);
    EXPECT_EQ(right.Text, kRight);
    EXPECT_TRUE(problemModeDuringNotice) << "the notice comes before the return to the list";
  }
  EXPECT_EQ(Form->Mode(), 0);
  // The bonus for an easy problem is 10: 26 + 10 = 36.
  EXPECT_EQ(User->FScores, 36);
  EXPECT_EQ(User->FLD, 1);
  // One of five problems solved is 20 percent.
  EXPECT_EQ(Form->ProgressBar->Progress(), 20);
  const TProblemState* entry = User->FProblemsOnLevel->Find(easy[0]);
  EXPECT_EQ(entry->Solved, 1);
  EXPECT_EQ(entry->AnswerOpened, 1);
  EXPECT_FALSE(Form->DecideButton->Enabled());
  EXPECT_TRUE(Form->BuyButton->Glyph()->Empty()) << "a right answer opens the solution";
  SaveControlShot(Form, "game-list-solved");
  CloseWithYes();
}

TEST_F(GameScreenTest, TheLastProblemOfALevelMovesThePlayerUpWithNoticeAndSound)
{
  const std::vector<Word> easy = IdsOf(dfEasy);
  const Word medium = IdsOf(dfMedium)[0];
  // All but the medium problem are solved, so one right answer completes the level.
  SetLevel({easy[0], easy[1], easy[2], easy[3], medium}, {easy[0], easy[1], easy[2], easy[3]});
  OpenShown();
  ClickRow(4);
  const TAnswerKey key = AnswerKeyOf(medium);
  ClickControl(Form->DecideButton);
  // Started after the problem is open, so sounds of the earlier steps are not recorded.
  SoundLog sounds;
  {
    NoticeGuard notices(nullptr, false);
    AnswerDialog(key.Kind, key.Right);
    ClickControl(Form->DecideButton);
    // The order matters: the answer is confirmed first, and the new level is announced after it.
    EXPECT_EQ(notices.Texts(), (std::vector<AnsiString>{kRight, kLevelUp}));
  }
  EXPECT_EQ(sounds.Count(LevelUpSound), 1);
  EXPECT_EQ(User->FLevel, 2);
  // The starting 30 and a medium bonus of 20.
  EXPECT_EQ(User->FScores, 50);
  ASSERT_EQ(User->FProblemsOnLevel->FCount, 7);
  // Dealing replaces the level list but extends the used list: 5 old problems and 7 new ones make
  // 12.
  EXPECT_EQ(User->FUsedProblems->FCount, 12);
  for (Word id : {easy[0], easy[1], easy[2], easy[3], medium})
    EXPECT_EQ(User->FProblemsOnLevel->Find(id), nullptr) << "level 2 deals only new problems";
  EXPECT_EQ(Form->ProblemsList->Items()->Count(), 7);
  ASSERT_NE(Current(), nullptr);
  // The selection moves to the first problem of the new level; the row clicked before is gone.
  EXPECT_EQ(Current()->FId, User->FProblemsOnLevel->FItems[0].Id);
  EXPECT_EQ(Form->LevelLabel->Caption(), "2");
  EXPECT_EQ(Form->ProgressBar->Progress(), 0);
  EXPECT_EQ(Form->Mode(), 0);
  EXPECT_TRUE(Form->DecideButton->Enabled());
  CloseWithYes();
}

TEST_F(GameScreenTest, TheLastLevelSolvedShowsTheVictoryAndClosesWithTheQuestion)
{
  const Word hard = IdsOf(dfHard)[0];
  // Level 5 is the last, so completing it leads to the victory notice and not to another deal.
  User->FLevel = 5;
  SetLevel({hard});
  OpenShown();
  const TAnswerKey key = AnswerKeyOf(hard);
  ClickControl(Form->DecideButton);
  AnsiString victoryPicture;
  {
    // The predicate picks out the closing question, and the checks after the block expect the
    // screen to have closed on it.
    NoticeGuard notices([](const AnsiString& text) { return text == kClose; }, false);
    AnswerDialog(key.Kind, key.Right);
    ClickControl(Form->DecideButton);
    // Three boxes in this order from a single click: the right answer, the victory, the question
    // about leaving.
    EXPECT_EQ(notices.Texts(), (std::vector<AnsiString>{kRight, kVictory, kClose}));
  }
  EXPECT_TRUE(*Freed || Form->Releasing());
  QCoreApplication::processEvents();
  Form = nullptr;
  std::unique_ptr<TUser> stored(TUser::CreateFromRegistry(UsersInfoKey + User->FName + "\\"));
  // The level is not raised past the last one, and the score is 30 and the hard bonus of 30.
  EXPECT_EQ(stored->FLevel, 5);
  EXPECT_EQ(stored->FScores, 60);
  EXPECT_EQ(stored->FProblemsOnLevel->FItems[0].Solved, 1);
}

// A level longer than the list: the wheel over the focused list scrolls its rows (the
// form's own wheel handlers are for the text, in problem mode).
TEST_F(GameScreenTest, TheWheelScrollsALongLevelInListMode)
{
  User->FLevel = 5;
  const std::vector<Word> easy = IdsOf(dfEasy);
  User->FProblemsOnLevel->Clear();
  // SetLevel takes a fixed list of ids, so the thirty entries are added in a loop. They go into
  // the level list alone, as no new level is dealt here.
  for (int i = 0; i < 30; ++i) User->FProblemsOnLevel->Add(easy[i]);
  OpenShown();
  TFlatListBoxEx* box = Form->ProblemsList;
  // If all thirty rows fitted, there would be nothing to scroll and the checks below would mean
  // nothing.
  ASSERT_LT(box->VisibleRows(), 30);
  ClickRow(0);
  // The click on a row has to leave the focus on the list, since the wheel acts on the focused
  // list.
  ASSERT_TRUE(box->Focused());
  Wheel(Form, -120);
  EXPECT_GT(box->TopIndex(), 0);
  const int top = box->TopIndex();
  ClickRow(box->VisibleRows() - 1);
  // With TopIndex at 3 and 12 rows on view, the last visible row is item 3 + 12 - 1 = 14.
  EXPECT_EQ(Current()->FId, easy[top + box->VisibleRows() - 1]);
  Wheel(Form, 120);
  EXPECT_LT(box->TopIndex(), top);
  SaveControlShot(Form, "game-list-long-level");
  CloseWithYes();
}

// The catalogue changed since the player was saved: an entry whose problem is gone is not
// listed and does not keep the level from being complete; it stays in the stored level.
TEST_F(GameScreenTest, AnEntryWhoseProblemLeftTheCatalogueIsSkipped)
{
  const Word easy = IdsOf(dfEasy)[0];
  // The id 65000 fits in a Word but belongs to no problem of the catalogue, so the level has two
  // entries and one row.
  SetLevel({easy, 65000});
  OpenShown();
  ASSERT_EQ(Form->ProblemsList->Items()->Count(), 1);
  EXPECT_EQ(Current()->FId, easy);
  EXPECT_EQ(Form->ProgressBar->Progress(), 0);
  {
    // Leaving keeps the entry for a catalogue that holds it again.
    NoticeGuard notices([](const AnsiString& t) { return t == kClose; });
    PressKey(Form, Qt::Key_Escape);
    EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kClose});
    // The screen has closed on the question, so the pointer is dropped before the events run and
    // the screen is opened again below.
    Form = nullptr;
    QCoreApplication::processEvents();
  }
  std::unique_ptr<TUser> stored(TUser::CreateFromRegistry(UsersInfoKey + User->FName + "\\"));
  // Both entries were saved, although just one of them was listed.
  EXPECT_EQ(stored->FProblemsOnLevel->FCount, 2);

  // Opens a second screen on the same player, whose level still holds both entries.
  OpenShown();
  const TAnswerKey key = AnswerKeyOf(easy);
  ClickControl(Form->DecideButton);
  {
    NoticeGuard notices(nullptr, false);
    AnswerDialog(key.Kind, key.Right);
    ClickControl(Form->DecideButton);
    // The one listed problem is enough to complete the level, so the entry without a problem does
    // not hold it back.
    EXPECT_EQ(notices.Texts(), (std::vector<AnsiString>{kRight, kLevelUp}));
  }
  EXPECT_EQ(User->FLevel, 2);
  // The new level replaces the whole list, the entry for 65000 included.
  EXPECT_EQ(User->FProblemsOnLevel->FCount, 7);
  CloseWithYes();
}
