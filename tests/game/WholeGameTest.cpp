// A whole game, end to end, through the real windows and real input: a new player made in the
// player dialog plays from the start screen to the victory notice, answering from the built
// content's answer key, some answers wrong on purpose, some dialogs cancelled, some solutions
// bought, leaving once in the middle and coming back through "Продолжить игру". The test keeps
// its own account of the rules and compares the stored player with it at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ControlsQt.h"
#include "GameFormUnit.h"
#include "GameFormUnitLevels.h"
#include "MessageBoxFormUnit.h"
#include "ScreenTestUtil.h"
#include "StartScreen.h"
#include "SysUtils.h"
#include "TFlatButtonUnit.h"
#include "UserSelectUnit.h"
#include "VclHooks.h"

using namespace screens;

namespace {

const AnsiString kPlayer = "Сквозной";

// The player as the rules make it, kept by the test.
struct Account {
  Integer Score = InitialScores;
  int Level = 1;
  Word Right[3] = {}, Wrong[3] = {};
  std::vector<Word> Used;
  std::vector<TProblemState> OnLevel;
  int Bought = 0, WrongOnPurpose = 0, Cancelled = 0;

  TProblemState& Entry(Word id)
  {
    for (TProblemState& e : OnLevel)
      if (e.Id == id) return e;
    ADD_FAILURE() << "no entry " << id;
    static TProblemState none;
    return none;
  }
};

TFlatButton* FindButton(TComponent* root, const AnsiString& caption)
{
  for (int i = 0; i < root->ComponentCount(); ++i) {
    TComponent* c = root->Components(i);
    if (auto* b = dynamic_cast<TFlatButton*>(c); b && b->Caption() == caption) return b;
    if (TFlatButton* b = FindButton(c, caption)) return b;
  }
  return nullptr;
}

TDifficulty DifficultyOf(Word id) { return FindCatalogueProblem(BuiltCatalogue(), id)->FDifficulty; }

class WholeGameTest : public GameTest {
protected:
  std::unique_ptr<ProgramFolder> Folder;
  Account A;
  int Turn = 0;  // problems taken up so far, for the player's habits below
  bool Left = false;
  TNotice CloseQuestion;  // the game screen's last close question

  void SetUp() override
  {
    GameTest::SetUp();
    Folder = std::make_unique<ProgramFolder>(GameDir());
    ShowStartScreen();
  }
  void TearDown() override
  {
    if (MainForm) FreeAndNil(MainForm);
    RestartApplication();
    Folder.reset();
    GameTest::TearDown();
  }

  // The rows as the list box shows them.
  static std::vector<Word> Rows(TGameForm* g)
  {
    std::vector<Word> ids;
    for (int i = 0; i < g->ProblemsList->Items()->Count(); ++i)
      ids.push_back(static_cast<TProblem*>(g->ProblemsList->Items()->GetObject(i))->FId);
    return ids;
  }

  // Scrolls row i into view with the wheel, then clicks it.
  static void ClickRow(TGameForm* g, int i)
  {
    TFlatListBoxEx* box = g->ProblemsList;
    // The events a real loop handles between two of the player's actions.
    QCoreApplication::processEvents();
    for (int guard = 0; guard < 50 && (i < box->TopIndex() || i >= box->TopIndex() + box->VisibleRows()); ++guard) {
      box->SetFocus();
      Wheel(box, i < box->TopIndex() ? 120 : -120);
    }
    ASSERT_TRUE(i >= box->TopIndex() && i < box->TopIndex() + box->VisibleRows()) << "row " << i << " not in view";
    const TRect r = box->ItemRects()[i - box->TopIndex()];
    ClickAt(box, r.Left + 40, r.Top + r.Height() / 2);
    ASSERT_EQ(box->CurrentProblem(), box->Items()->GetObject(i));
  }

  // A new level is on screen: it holds new problems, easy, then medium, then hard.
  void TakeNewLevel(TGameForm* g)
  {
    const std::vector<Word> rows = Rows(g);
    const int counts[6] = {0, 5, 7, 12, 20, 33};
    ASSERT_EQ(static_cast<int>(rows.size()), counts[A.Level]) << "level " << A.Level;
    A.OnLevel.clear();
    int lastDifficulty = 0;
    for (Word id : rows) {
      EXPECT_EQ(std::count(A.Used.begin(), A.Used.end(), id), 0) << id << " dealt twice";
      EXPECT_GE(DifficultyOf(id), lastDifficulty);
      lastDifficulty = DifficultyOf(id);
      A.Used.push_back(id);
      TProblemState e;
      e.Id = id;
      A.OnLevel.push_back(e);
    }
    EXPECT_EQ(g->LevelLabel->Caption(), IntToStr(A.Level));
  }

  // Plays from the level on screen on (leaving once `leaveAfter` problems of level
  // `leaveOnLevel` are solved in this sitting); true when the screen closed after the victory.
  bool PlayLevel(TGameForm* g, int leaveOnLevel = 0, int leaveAfter = 0)
  {
    int solvedHere = 0;
    for (std::size_t i = 0; i < A.OnLevel.size(); ++i) {
      if (A.OnLevel[i].Solved) continue;
      if (A.Level == leaveOnLevel && solvedHere == leaveAfter) {
        Leave(g);
        return false;
      }
      const Word id = A.OnLevel[i].Id;
      const TDifficulty d = DifficultyOf(id);
      const TAnswerKey key = AnswerKeyOf(id);
      ClickRow(g, static_cast<int>(i));
      if (::testing::Test::HasFatalFailure()) return false;
      TProblemState& e = A.Entry(id);
      const int turn = Turn++;

      // Every fifth problem: the solution bought first, when the score allows it.
      if (turn % 5 == 2 && !e.AnswerOpened) {
        const bool affordable = A.Score >= AnswerPrice[d];
        EXPECT_EQ(g->BuyButton->Enabled(), affordable) << "score " << A.Score << ", price " << AnswerPrice[d];
        if (affordable) {
          TNotice question;
          AnswerNotice(question, true, [] { CloseNextModal(); });
          ClickControl(g->BuyButton);
          EXPECT_EQ(question.Text, "Хотите посмотреть ответ за " + IntToStr(AnswerPrice[d]) + " очков?");
          A.Score -= AnswerPrice[d];
          e.AnswerOpened = 1;
          ++A.Bought;
        }
      }
      // Open the problem: by the button, Enter or a double click, in turn.
      switch (turn % 3) {
        case 0: ClickControl(g->DecideButton); break;
        case 1: PressKey(g, Qt::Key_Return); break;
        default: {
          const TRect r = g->ProblemsList->ItemRects()[i - g->ProblemsList->TopIndex()];
          DoubleClickAt(g->ProblemsList, r.Left + 40, r.Top + r.Height() / 2);
        }
      }
      EXPECT_EQ(g->Mode(), 1) << "problem " << id;

      // Every fourth: a wrong answer first; every seventh: the dialog cancelled once.
      if (turn % 4 == 1) {
        NoticeGuard notices(nullptr, false);
        AnswerDialog(key.Kind, key.Wrong);
        ClickControl(g->DecideButton);
        EXPECT_EQ(notices.Texts(), std::vector<AnsiString>{kWrong}) << "problem " << id;
        A.Score -= WrongPenalty[d];
        ++A.Wrong[d];
        ++e.WrongTries;
        ++A.WrongOnPurpose;
      }
      if (turn % 7 == 3) {
        NoticeGuard notices(nullptr, false);
        AnswerDialog(key.Kind, {});
        PressKey(g, Qt::Key_Return);
        EXPECT_TRUE(notices.Texts().empty());
        ++A.Cancelled;
      }

      const bool lastOfLevel =
          std::count_if(A.OnLevel.begin(), A.OnLevel.end(), [](const TProblemState& s) { return !s.Solved; }) == 1;
      const bool victory = lastOfLevel && A.Level == MaxLevel;
      bool logoShown = false;
      {
        NoticeGuard notices([](const AnsiString& t) { return t == kClose; }, false, [&](const AnsiString& t) {
          if (t == kVictory)
            logoShown = SameBitmap(MessageBoxForm->Image->Picture()->Bitmap(), g->User()->FPicture.get());
        });
        AnswerDialog(key.Kind, key.Right);
        ClickControl(g->DecideButton);
        std::vector<AnsiString> expected{kRight};
        if (lastOfLevel) expected.push_back(victory ? kVictory : kLevelUp);
        EXPECT_EQ(notices.Texts(), expected) << "problem " << id << " of level " << A.Level;
      }
      A.Score += SolveBonus[d];
      ++A.Right[d];
      e.Solved = 1;
      e.AnswerOpened = 1;
      ++solvedHere;
      if (victory) {
        EXPECT_TRUE(logoShown) << "the victory notice shows the player's logo";
        // The close question follows once this event is over.
        AnswerNotice(CloseQuestion, true);
        return true;
      }
      EXPECT_EQ(g->ScoresLabel->Caption(), IntToStr(A.Score));
      if (lastOfLevel) {
        ++A.Level;
        TakeNewLevel(g);
        return PlayLevel(g, leaveOnLevel, leaveAfter);
      }
    }
    return false;
  }

  // The screen is modal: its close question comes once the event that asked to close
  // (this one) is over, and the test looks at it after the sitting.
  void Leave(TGameForm* g)
  {
    AnswerNotice(CloseQuestion, true);
    PressKey(g, Qt::Key_Escape);
    Left = true;
  }

  // The next modal window is the player dialog: a new player with the third logo, or the
  // stored one through "Продолжить игру".
  void InPlayerDialog(bool newPlayer, std::function<void(TGameForm*)> play)
  {
    WhenModal([this, newPlayer, play](TForm* form) {
      auto* dialog = dynamic_cast<TUserSelectDialog*>(form);
      ASSERT_NE(dialog, nullptr) << "the player dialog is not up";
      if (newPlayer) {
        // Two steps on with the logo picker's ">" button.
        TFlatButton* next = FindButton(dialog, ">");
        ASSERT_NE(next, nullptr);
        ClickControl(next);
        ClickControl(next);
        EXPECT_EQ(dialog->UserImage->LabelIndex(), 3);
        dialog->UserSelectComboBox->SetFocus();
        TypeText(dialog, kPlayer);
      } else {
        ClickControl(dialog->LoadGameRB);
        dialog->UserSelectComboBox->SetFocus();
        PressKey(dialog, Qt::Key_Home);
        ASSERT_NE(dialog->User(), nullptr) << "the stored player did not load";
        EXPECT_EQ(dialog->User()->FName, kPlayer);
      }
      WhenModal([this, play](TForm* next) {
        auto* g = dynamic_cast<TGameForm*>(next);
        ASSERT_NE(g, nullptr) << "the game screen is not up";
        play(g);
        // A sitting that failed half-way still ends, so the test reports instead of hanging.
        if (g->ModalResult() == mrNone && !CloseQuestion.Shown && HasFailure()) {
          AnswerNotice(CloseQuestion, true);
          g->Close();
        }
      });
      PressKey(dialog, Qt::Key_Return);
    });
  }
};

}  // namespace

TEST_F(WholeGameTest, FromTheStartScreenToTheVictoryAndTheStoredPlayer)
{
  // First sitting: a new player, level 1 whole, then part of level 2, and away.
  InPlayerDialog(true, [this](TGameForm* g) {
    EXPECT_EQ(g->User()->FName, kPlayer);
    EXPECT_EQ(g->ScoresLabel->Caption(), "30");
    TakeNewLevel(g);
    // Level 1 to its end moves on to level 2; three of level 2, then away.
    EXPECT_FALSE(PlayLevel(g, 2, 3));
  });
  ClickControl(MainForm->NewGameButton);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Left) << "the first sitting did not end by leaving";
  EXPECT_EQ(CloseQuestion.Text, kClose);
  QCoreApplication::processEvents();
  EXPECT_EQ(GameForm, nullptr) << "the game screen freed itself";
  {
    std::unique_ptr<TUser> stored(TUser::CreateFromRegistry(UsersInfoKey + kPlayer + "\\"));
    EXPECT_EQ(stored->FLevel, 2);
    EXPECT_EQ(stored->FScores, A.Score);
    EXPECT_EQ(stored->FLabelIndex, 3);
  }

  // Second sitting: "Продолжить игру", the level as it was left, on to the victory.
  CloseQuestion = {};
  bool won = false;
  InPlayerDialog(false, [this, &won](TGameForm* g) {
    EXPECT_EQ(g->LevelLabel->Caption(), "2");
    EXPECT_EQ(Rows(g), [this] {
      std::vector<Word> ids;
      for (const TProblemState& e : A.OnLevel) ids.push_back(e.Id);
      return ids;
    }());
    EXPECT_EQ(g->ScoresLabel->Caption(), IntToStr(A.Score));
    won = PlayLevel(g);
  });
  ClickControl(MainForm->NewGameButton);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(won);
  EXPECT_EQ(CloseQuestion.Text, kClose) << "the victory closes the screen with its question";
  QCoreApplication::processEvents();
  EXPECT_EQ(GameForm, nullptr);
  EXPECT_TRUE(MainForm->Visible()) << "back on the start screen";

  // The habits above did happen.
  EXPECT_GT(A.Bought, 5);
  EXPECT_GT(A.WrongOnPurpose, 10);
  EXPECT_GT(A.Cancelled, 5);

  std::unique_ptr<TUser> stored(TUser::CreateFromRegistry(UsersInfoKey + kPlayer + "\\"));
  EXPECT_EQ(stored->FScores, A.Score);
  EXPECT_EQ(stored->FLevel, 5);
  EXPECT_EQ(stored->FLabelIndex, 3);
  EXPECT_EQ((std::vector<Word>{stored->FLD, stored->FMD, stored->FHD}),
            (std::vector<Word>{A.Right[0], A.Right[1], A.Right[2]}));
  EXPECT_EQ((std::vector<Word>{stored->FLU, stored->FMU, stored->FHU}),
            (std::vector<Word>{A.Wrong[0], A.Wrong[1], A.Wrong[2]}));
  EXPECT_EQ(A.Right[0] + A.Right[1] + A.Right[2], 77);
  EXPECT_EQ(std::vector<Word>(stored->FUsedProblems->FIds, stored->FUsedProblems->FIds + stored->FUsedProblems->FCount),
            A.Used);
  ASSERT_EQ(stored->FProblemsOnLevel->FCount, A.OnLevel.size());
  for (std::size_t i = 0; i < A.OnLevel.size(); ++i) {
    const TProblemState& s = stored->FProblemsOnLevel->FItems[i];
    const TProblemState& e = A.OnLevel[i];
    EXPECT_EQ(s.Id, e.Id);
    EXPECT_EQ(s.Solved, 1);
    EXPECT_EQ(s.AnswerOpened, 1);
    EXPECT_EQ(s.WrongTries, e.WrongTries) << "problem " << e.Id;
  }
}
