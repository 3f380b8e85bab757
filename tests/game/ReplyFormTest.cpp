// The answer dialog through its real window: each answer kind's entry with right, wrong and
// refused entries, the reply it builds, the integer-list focus rules with the mouse and with
// Enter, scoring only through the judging, and the dialog freeing itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "CaptionFit.h"
#include "DialogsTestUtil.h"
#include "GameFixture.h"
#include "MessageBoxFormUnit.h"
#include "MyGameClasses.h"
#include "ReplyFormUnit.h"
#include "VclHooks.h"

namespace {

// A problem of given strings and kind whose judging records each reply.
class SpyProblem : public TProblem {
public:
  // The kind is a plain int so that a test can pass a value beyond the known kinds, such as 5. The
  // first string is the question; the others are the choices or the names of an integer list.
  SpyProblem(int kind, const std::vector<AnsiString>& strings) : TProblem(900, dfEasy, "Проба", "", "")
  {
    FAnswerKind = static_cast<TAnswerKind>(kind);
    FQuestions = std::make_unique<TStringList>();
    for (const AnsiString& s : strings) FQuestions->Add(s);
  }
  // Neither looks at the reply nor touches the user: the answer is whatever Verdict says, which
  // the tests then see as mrYes or mrNo from the dialog.
  bool CheckAnswer(TUser* user, TAnswerBlock reply) override
  {
    Replies.push_back(reply);
    return Verdict;
  }
  std::vector<TAnswerBlock> Replies;
  bool Verdict = true;
};

// The block as its constructor leaves it, for comparing with a reply into which no entry was
// written.
TAnswerBlock Zeros() { return TAnswerBlock(); }

// Compares the whole block, so stray bytes behind a short text or a short list of numbers count as
// a difference too.
bool SameBlock(const TAnswerBlock& a, const TAnswerBlock& b)
{
  return std::equal(std::begin(a.Bytes), std::end(a.Bytes), std::begin(b.Bytes));
}

// Runs the dialog modally while a callback plays the user. One call of Run is one life of the
// dialog: a refused entry leaves it open, so a test can go on typing within the same callback,
// while a judged or cancelled one ends it.
class ReplyFormTest : public GameTest {
protected:
  // Opens the dialog modally and runs `act` inside its loop; the dialog must then have
  // closed and freed itself. Returns the modal result.
  int Run(TProblem* problem, TUser* user, const std::function<void(TQForm*)>& act)
  {
    QForm = NewForm<TQForm>(nullptr, user, problem);
    // A copy of the pointer, because QForm is expected to be null again once the dialog has freed
    // itself.
    TQForm* form = QForm;
    // The watch has to be in place before the dialog is shown, as there is no form left to ask
    // afterwards.
    auto freed = FreeWatch::On(form);
    // Registered before ShowModal, which does not return until the dialog closes; `act` therefore
    // runs from inside that call.
    WhenModal([&](TForm* shown) {
      EXPECT_EQ(shown, form);
      act(form);
      // A callback that forgot to close the dialog would leave ShowModal waiting for ever. Closing
      // it here turns the hang into a failure.
      if (form->ModalResult() == mrNone) {
        ADD_FAILURE() << "the dialog is still open";
        form->SetModalResult(mrCancel);
      }
    });
    const int result = form->ShowModal();
    // Gives pending events their turn before the checks. From here on `form` must not be used; the
    // result was taken from ShowModal's return value for that reason.
    QCoreApplication::processEvents();
    EXPECT_TRUE(*freed) << "the dialog did not free itself";
    EXPECT_EQ(QForm, nullptr);
    return result;
  }

  // The next error notice must say `message`; it is closed with Enter.
  void ExpectNotice(const AnsiString& message) { Shown.Expect(message); }
  // Presses OK with the mouse, expecting the dialog to refuse the entry with `message`.
  void RefusedWith(TQForm* f, const AnsiString& message, bool byEnter = false)
  {
    // Announced before the press, since the notice comes up while the press is being handled.
    ExpectNotice(message);
    if (byEnter)
      PressKey(f, Qt::Key_Return);
    else
      ClickControl(f->OkButton);
    // No modal result and a visible form mean that the refusal kept the dialog open for another
    // try.
    EXPECT_EQ(f->ModalResult(), mrNone);
    EXPECT_TRUE(f->Visible());
  }

  Notices Shown;
};

const AnsiString Integers = "Ответ должен быть целым числом.";
const AnsiString EnterAnswer = "Введите свой ответ!";
const AnsiString Times = "Ответ должен быть временем!";
const AnsiString NextNumber = "Введите следующие число.";
const AnsiString AllIntegers = "Все ответы должны быть целыми числами.";

// ---- Reading the entries ----------------------------------------------------------------------

TEST(ReplyReading, TimeOfDay)
{
  // Blanks may stand for missing leading digits, so " 7: 5: 3" reads as 7:05:03. The rows with 24,
  // 60 and 60 lie one past the largest hour, minute and second; the others refused have too few or
  // too many parts or digits, or a stray letter.
  struct Case {
    const char* text;
    bool ok;
    int h = 0, m = 0, s = 0;
  } cases[] = {
      {" 9:05:00", true, 9, 5, 0},   {"23:59:59", true, 23, 59, 59}, {"00:00:00", true, 0, 0, 0},
      {"12:00:00  ", true, 12, 0, 0}, {" 7: 5: 3", true, 7, 5, 3},   {"  :  :  ", false},
      {"24:00:00", false},            {"12:60:00", false},            {"12:00:60", false},
      {"12:00", false},               {"12:00:00:00", false},         {"123:00:00", false},
      {"12:00:00x", false},           {"", false},
  };
  for (const Case& c : cases) {
    // No time of day is negative, so a reader that reported success without storing a time would
    // be caught below.
    double time = -1;
    EXPECT_EQ(Reply::ReadTime(c.text, time), c.ok) << c.text;
    if (c.ok) {
      // A time is a fraction of the day: 9:05:00 is 32,700,000 ms out of 86,400,000, about 0.3785.
      // The comparison is exact, so ReadTime must arrive at the very same double.
      EXPECT_EQ(time, (c.h * 3600000.0 + c.m * 60000.0 + c.s * 1000.0) / 86400000.0) << c.text;
    }
  }
}

TEST(ReplyReading, Integers)
{
  // Both ends of the 32-bit range are accepted and 2147483648, one past the upper end, is refused.
  // Leading zeros are allowed; hexadecimal, inner blanks and a lone minus are not.
  struct Case {
    const char* text;
    bool ok;
    Integer value;
  } cases[] = {
      {"42", true, 42},   {"007", true, 7},          {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},           {"2147483648", false, 0}, {"99999999999999999999", false, 0},
      {"", false, 0},     {"-", false, 0},           {"12a", false, 0},  {"$1F", false, 0}, {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    Integer v = 0;
    EXPECT_EQ(Reply::ReadInteger(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// ---- Scoring through the judging ----------------------------------------------------------

// A player with the problem on its level, and the game screen's copy of the problem.
struct Player {
  TUser User{"Проверка", 1};
  std::unique_ptr<TProblemEx> Copy;
  explicit Player(const TProblem& problem)
  {
    // The id has to be on the level first: the copy is built from the entry that Find returns, and
    // that result is dereferenced unchecked.
    User.FProblemsOnLevel->Add(problem.FId);
    Copy = std::make_unique<TProblemEx>(&problem, *User.FProblemsOnLevel->Find(problem.FId));
    Copy->LoadData();
  }
  // Looks the entry up afresh at each call. The state is held twice, here and in Copy, and the
  // scoring test expects a judgement to reach both.
  const TProblemState& Entry() { return *User.FProblemsOnLevel->Find(Copy->FId); }
};

TEST_F(ReplyFormTest, AnIntegerReplyIsScoredOncePerJudgementAndNeverWhenRefused)
{
  // The same player goes through three dialogs, so the scores build on each other: 30 after the
  // refusals, less WrongPenalty[d] after the wrong reply, plus SolveBonus[d] after the right one.
  auto problem = SampleProblemOfKind(akInteger);
  ASSERT_TRUE(problem);
  const Integer answer = problem->FAnswer.Number();
  const int d = problem->FDifficulty;
  Player p(*problem);
  SoundLog sounds;

  // Refused: nothing typed, then a value one above the largest integer; letters and the
  // minus sign cannot be typed.
  EXPECT_EQ(Run(p.Copy.get(), &p.User, [&](TQForm* f) {
              EXPECT_TRUE(f->Edit->Visible() && f->Edit->Focused());
              EXPECT_FALSE(f->List->Visible() || f->TimeEdit->Visible());
              RefusedWith(f, Integers);
              ClickControl(f->Edit);
              TypeText(f, "-x2147483648");
              EXPECT_EQ(f->Edit->Text(), "2147483648");
              RefusedWith(f, Integers, true);
              EXPECT_EQ(p.User.FScores, 30);
              PressKey(f, Qt::Key_Escape);
            }),
            mrCancel);
  EXPECT_EQ(p.User.FScores, 30);
  // The counters of wrong and of solved problems for all three difficulties: a refused entry must
  // move none of them.
  EXPECT_EQ(p.User.FLU + p.User.FMU + p.User.FHU + p.User.FLD + p.User.FMD + p.User.FHD, 0);
  // One for each refusal above; closing with Esc adds none.
  EXPECT_EQ(sounds.Count(ErrorSound), 2);

  // Wrong, then right.
  EXPECT_EQ(Run(p.Copy.get(), &p.User, [&](TQForm* f) {
              // One off the right answer. Since the edit takes no minus sign, the sample problem's
              // answer must not be negative, or neither this value nor the right one could be
              // typed.
              TypeText(f, IntToStr(answer + 1));
              ClickControl(f->OkButton);
            }),
            mrNo);
  EXPECT_EQ(p.User.FScores, 30 - WrongPenalty[d]);
  // The difficulty picks the counter: 0 gives FLU, 1 gives FMU and 2 gives FHU. The solved
  // counters further down are picked in the same way.
  EXPECT_EQ((std::array<Word, 3>{p.User.FLU, p.User.FMU, p.User.FHU})[d], 1);
  EXPECT_EQ(p.Entry().WrongTries, 1);
  EXPECT_EQ(p.Copy->FWrongTries, 1);

  EXPECT_EQ(Run(p.Copy.get(), &p.User, [&](TQForm* f) {
              TypeText(f, IntToStr(answer));
              PressKey(f, Qt::Key_Return);
            }),
            mrYes);
  // The penalty is not given back when the problem is solved later; the bonus comes on top of the
  // lowered score.
  EXPECT_EQ(p.User.FScores, 30 - WrongPenalty[d] + SolveBonus[d]);
  EXPECT_EQ((std::array<Word, 3>{p.User.FLD, p.User.FMD, p.User.FHD})[d], 1);
  EXPECT_EQ(p.Entry().Solved, 1);
  EXPECT_EQ(p.Copy->FSolved, 1);
}

TEST_F(ReplyFormTest, WithoutAPlayerRepliesAreJudgedButNotScored)
{
  // A real problem, not the spy, so that the verdict comes from its own judging with a null user
  // passed through the dialog.
  auto problem = SampleProblemOfKind(akText);
  ASSERT_TRUE(problem);
  const AnsiString answer = problem->FAnswer.Text();
  EXPECT_EQ(Run(problem.get(), nullptr, [&](TQForm* f) {
              TypeText(f, answer);
              ClickControl(f->OkButton);
            }),
            mrYes);
  EXPECT_EQ(Run(problem.get(), nullptr, [&](TQForm* f) {
              // This is wrong only while the answer has fewer than twelve characters; with twelve,
              // the entry's cut would drop the "x" and leave the right answer.
              TypeText(f, answer + "x");
              ClickControl(f->OkButton);
            }),
            mrNo);
}

// ---- The reply of each kind ---------------------------------------------------------------

TEST_F(ReplyFormTest, TextIsCutToTwelveCharactersAndTakenExactlyAsTyped)
{
  // Sixteen letters lose their last four. Three blanks count as an answer, unlike an empty edit,
  // and blanks around a word are not trimmed.
  struct Case {
    const char* typed;
    const char* replied;
  } cases[] = {{"abcdefghijklmnop", "abcdefghijkl"}, {"   ", "   "}, {" Ёж ", " Ёж "}};
  for (const Case& c : cases) {
    SpyProblem problem(akText, {"Вопрос?"});
    EXPECT_EQ(Run(&problem, nullptr, [&](TQForm* f) {
                // With nothing typed yet Enter is refused; the text that follows shows that the
                // same dialog still takes an entry.
                RefusedWith(f, EnterAnswer, true);
                TypeText(f, c.typed);
                ClickControl(f->OkButton);
              }),
              mrYes);
    // Exactly one reply: the refused attempt never reached the judging.
    ASSERT_EQ(problem.Replies.size(), 1u);
    TAnswerBlock expected;
    expected.SetText(c.replied);
    EXPECT_TRUE(SameBlock(problem.Replies[0], expected)) << c.typed;
  }
}

TEST_F(ReplyFormTest, TimeIsReadFromTheMaskAndRefusedOutsideTheDay)
{
  SpyProblem problem(akTime, {"Который час?"});
  // A valid time judged wrong, so the mrNo below shows that the result follows the verdict.
  problem.Verdict = false;
  EXPECT_EQ(Run(&problem, nullptr, [&](TQForm* f) {
              EXPECT_TRUE(f->TimeEdit->Visible() && f->TimeRamka->Visible() && f->TimeEdit->Focused());
              EXPECT_FALSE(f->Edit->Visible());
              RefusedWith(f, Times);  // the untouched mask
              ClickControl(f->TimeEdit);
              // Typed digits pass over the colons: these become 24:00:00 and 12:60:00, complete
              // entries that fail on their values.
              for (const char* typed : {"240000", "126000"}) {
                // Puts the empty mask back, since the refused entry stays in the edit.
                f->TimeEdit->SetText("  :  :  ");
                TypeText(f, typed);
                RefusedWith(f, Times, true);
              }
              f->TimeEdit->SetText("  :  :  ");
              f->TimeEdit->SetSelStart(0);
              // The colon after a single digit ends the hour: the 9 moves to the second place
              // behind a blank, and 0500 fills the minutes and seconds.
              TypeText(f, "9:0500");
              EXPECT_EQ(f->TimeEdit->Text(), " 9:05:00");
              PressKey(f, Qt::Key_Return);
            }),
            mrNo);
  ASSERT_EQ(problem.Replies.size(), 1u);
  EXPECT_EQ(problem.Replies[0].Time(), (9 * 3600000.0 + 5 * 60000.0) / 86400000.0);
}

TEST_F(ReplyFormTest, AChoiceIsTheChosenItemCutToTwelveCharacters)
{
  // The question is not offered as a choice, so these three strings give two items.
  SpyProblem problem(akChoice, {"Кто?", "Алиса", "Боб из деревни Берёзовка"});
  EXPECT_EQ(Run(&problem, nullptr, [&](TQForm* f) {
              EXPECT_TRUE(f->List->Visible() && f->List->Focused());
              EXPECT_EQ(f->List->Items()->Count(), 2);
              EXPECT_EQ(f->List->ItemIndex(), -1);
              RefusedWith(f, EnterAnswer);
              ChooseWithMouse(f->List, 0);
              EXPECT_EQ(f->List->ItemIndex(), 0);
              // The keyboard in the focused box moves the choice.
              PressKey(f, Qt::Key_Down);
              EXPECT_EQ(f->List->ItemIndex(), 1);
              EXPECT_EQ(f->ModalResult(), mrNone);
              PressKey(f, Qt::Key_Return);
            }),
            mrYes);
  ASSERT_EQ(problem.Replies.size(), 1u);
  TAnswerBlock expected;
  // Twelve characters, blanks included: 3 + 1 + 2 + 1 + 5.
  expected.SetText("Боб из дерев");
  EXPECT_TRUE(SameBlock(problem.Replies[0], expected));
}

TEST_F(ReplyFormTest, AnUnknownKindShowsNoEntryAndJudgesZeros)
{
  // With no entry to fill in there is nothing to refuse, so Enter goes straight to the judging.
  SpyProblem problem(5, {"Вопрос?"});
  EXPECT_EQ(Run(&problem, nullptr, [&](TQForm* f) {
              EXPECT_FALSE(f->Edit->Visible() || f->List->Visible() || f->TimeEdit->Visible());
              PressKey(f, Qt::Key_Return);
            }),
            mrYes);
  ASSERT_EQ(problem.Replies.size(), 1u);
  EXPECT_TRUE(SameBlock(problem.Replies[0], Zeros()));
}

// ---- Integer lists ------------------------------------------------------------------------

TEST_F(ReplyFormTest, IntegerListStoresEachValueUnderTheNameItWasTypedFor)
{
  // One edit serves all the names. Its text is stored under the chosen name when the edit loses
  // the focus, so the order of focus change and new choice decides where a number ends up.
  SpyProblem problem(akIntegerList, {"Сколько?", "Кошек", "Собак", "Птиц"});
  EXPECT_EQ(Run(&problem, nullptr, [&](TQForm* f) {
              EXPECT_TRUE(f->List->Visible() && f->Edit->Visible());
              EXPECT_EQ(f->Edit->Left(), 195);
              // Typed before any name is chosen: leaving the edit stores nothing.
              EXPECT_TRUE(f->Edit->Focused());
              TypeText(f, "9");
              ClickControl(f->List);
              PressInOpenList(Qt::Key_Escape);  // closes the list unchanged
              ASSERT_EQ(f->Values()->Count(), 3);
              // One empty line per name: the 9 was typed with no name chosen and went nowhere.
              EXPECT_EQ(f->Values()->Text(), "\r\n\r\n\r\n");
              ASSERT_TRUE(f->Visible());
              // The first name by the keyboard: the edit shows its (empty) value and takes
              // the focus.
              PressKey(f, Qt::Key_Down);
              EXPECT_EQ(f->List->ItemIndex(), 0);
              EXPECT_TRUE(f->Edit->Focused());
              EXPECT_EQ(f->Edit->Text(), "");
              TypeText(f, "5");
              // The third name with the mouse: the press takes the focus first, so 5 goes to
              // the first name.
              ChooseWithMouse(f->List, 2);
              EXPECT_EQ(f->List->ItemIndex(), 2);
              EXPECT_TRUE(f->Edit->Focused());
              EXPECT_EQ(f->Values()->Get(0), "5");
              TypeText(f, "7");
              // The press on OK stores 7; the second name has no value.
              RefusedWith(f, NextNumber);
              EXPECT_EQ(f->Values()->Get(2), "7");
              // The refusal itself chooses the first name that has no value yet, so the player can
              // type at once.
              EXPECT_EQ(f->List->ItemIndex(), 1);
              EXPECT_EQ(f->Edit->Text(), "");
              // (The focus itself comes back with the window, once the notice has gone.)
              EXPECT_EQ(f->ActiveControl(), f->Edit);
              // Going back to the first name shows its value.
              ChooseWithMouse(f->List, 0);
              EXPECT_EQ(f->Edit->Text(), "5");
              ChooseWithMouse(f->List, 1);
              TypeText(f, "6");
              // Enter stores the number being typed before judging.
              PressKey(f, Qt::Key_Return);
            }),
            mrYes);
  ASSERT_EQ(problem.Replies.size(), 1u);
  TAnswerBlock expected;
  // The numbers stand in the order of the names, 5, 6, 7, though they were typed as 5, 7, 6.
  expected.SetCount(3);
  expected.SetNumbers(0, 5);
  expected.SetNumbers(1, 6);
  expected.SetNumbers(2, 7);
  EXPECT_TRUE(SameBlock(problem.Replies[0], expected));
}

TEST_F(ReplyFormTest, IntegerListRefusesAValueOutsideTheIntegers)
{
  SpyProblem problem(akIntegerList, {"Сколько?", "Кошек", "Собак"});
  EXPECT_EQ(Run(&problem, nullptr, [&](TQForm* f) {
              // Choosing a name moves the focus on to the edit, so the list needs it back before
              // each press of Down. The first press goes from no choice to the first name.
              f->List->SetFocus();
              PressKey(f, Qt::Key_Down);
              TypeText(f, "1");
              // Taking the focus away from the edit is what stores the 1.
              f->List->SetFocus();
              PressKey(f, Qt::Key_Down);
              TypeText(f, "99999999999");
              RefusedWith(f, AllIntegers, true);
              // Values are kept as text just as typed; the range is checked when the reply is
              // built, so the refused number is still there to be corrected.
              EXPECT_EQ(f->Values()->Get(1), "99999999999");
              PressKey(f, Qt::Key_Escape);
            }),
            mrCancel);
  EXPECT_TRUE(problem.Replies.empty());
}

// Data the reply cannot hold: a choice without choices, a list without names or with more
// names than the reply's seven numbers.
TEST_F(ReplyFormTest, DataOutsideTheModelNeverOverflowsTheReply)
{
  // The question alone: the list is empty, nothing can be chosen, and leaving the dialog takes a
  // cancel.
  SpyProblem noChoices(akChoice, {"Кто?"});
  EXPECT_EQ(Run(&noChoices, nullptr, [&](TQForm* f) {
              EXPECT_EQ(f->List->Items()->Count(), 0);
              RefusedWith(f, EnterAnswer);
              PressKey(f, Qt::Key_Escape);
            }),
            mrCancel);

  // With no names no value can be missing, so OK is accepted at once and the reply carries a count
  // of zero.
  SpyProblem noNames(akIntegerList, {"Сколько?"});
  EXPECT_EQ(Run(&noNames, nullptr, [&](TQForm* f) { ClickControl(f->OkButton); }), mrYes);
  ASSERT_EQ(noNames.Replies.size(), 1u);
  EXPECT_TRUE(SameBlock(noNames.Replies[0], Zeros()));

  std::vector<AnsiString> strings{"Сколько?"};
  for (int i = 1; i <= 9; ++i) strings.push_back("Число " + std::to_string(i));
  SpyProblem nine(akIntegerList, strings);
  EXPECT_EQ(Run(&nine, nullptr, [&](TQForm* f) {
              EXPECT_EQ(f->List->Items()->Count(), 7);
              // Each turn chooses the next name and, by taking the focus, stores the number typed
              // in the turn before. The seventh has no following turn; the Enter after the loop
              // stores it.
              for (int i = 0; i < 7; ++i) {
                f->List->SetFocus();
                PressKey(f, Qt::Key_Down);
                TypeText(f, std::to_string(i + 1));
              }
              PressKey(f, Qt::Key_Return);
            }),
            mrYes);
  ASSERT_EQ(nine.Replies.size(), 1u);
  EXPECT_EQ(nine.Replies[0].Count(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(nine.Replies[0].Numbers(i), i + 1);

  // Not even a question: the caption must stay empty instead of being read from a string that is
  // not there.
  SpyProblem none(akText, {});
  EXPECT_EQ(Run(&none, nullptr, [&](TQForm* f) {
              EXPECT_EQ(f->QText->Caption(), "");
              PressKey(f, Qt::Key_Escape);
            }),
            mrCancel);
}

// ---- Question, keys, cancel ---------------------------------------------------------------

TEST_F(ReplyFormTest, TheQuestionWrapsAndIsCentredInItsFrame)
{
  for (const char* question :
       {"Сколько?", "В каком порядке друзья пришли к поезду? Запишите первые буквы имён заглавными, без "
                    "пробелов, начиная с пришедшего первым."}) {
    SpyProblem problem(akText, {question});
    Run(&problem, nullptr, [&](TQForm* f) {
      const int h = f->QText->Height();
      // Centred in a space 89 high that starts at 16, with the half pixel dropped: a label 40 high
      // stands at 16 + 24 = 40. The greatest height allowed below, 84, gives 18 and so stays
      // inside.
      EXPECT_EQ(f->QText->Top(), 16 + (89 - h) / 2) << question;
      EXPECT_EQ(f->QText->Left(), 30);
      EXPECT_LE(h, 84);
      EXPECT_GE(f->QText->Width(), 318);
      EXPECT_LE(f->QText->Width(), 319);
      // size() counts bytes, and a Cyrillic letter takes two in UTF-8: the short question has 15
      // and is passed over, while the long one must come out taller than 40.
      if (std::string(question).size() > 20) {
        EXPECT_GT(h, 40);
      }
      PressKey(f, Qt::Key_Escape);
    });
  }
}

TEST_F(ReplyFormTest, CancelAndEscCloseWithResultTwoAndJudgeNothing)
{
  // Both runs share this problem, so the check at the end covers the button and the key together.
  SpyProblem problem(akText, {"Вопрос?"});
  SoundLog sounds;
  EXPECT_EQ(Run(&problem, nullptr, [&](TQForm* f) {
              // A text that OK would accept, so it is the cancelling that keeps it from being
              // judged.
              TypeText(f, "ответ");
              ClickControl(f->CancelButton);
            }),
            mrCancel);
  // Counted before the second run, so the one click belongs to the Cancel button.
  EXPECT_EQ(sounds.Count(ClickSound), 1);
  EXPECT_EQ(Run(&problem, nullptr, [&](TQForm* f) {
              TypeText(f, "ответ");
              PressKey(f, Qt::Key_Escape);
            }),
            mrCancel);
  EXPECT_TRUE(problem.Replies.empty());
}

TEST_F(ReplyFormTest, PicturesOfEveryKindWithALongQuestion)
{
  // Indexed by the kind's value, so the order must follow that of the kinds from akInteger to
  // akIntegerList.
  const char* names[] = {"integer", "text", "time", "choice", "list"};
  for (int kind = akInteger; kind <= akIntegerList; ++kind) {
    auto problem = SampleProblemOfKind(kind);
    ASSERT_TRUE(problem) << kind;
    // Three lines: as long as a question of the catalogue may be.
    problem->FQuestions->Put(0, "Что показывали карманные часы, когда часы над воротами показали 14:00? "
                                "Ответ — в 24-часовом формате.");
    Run(problem.get(), nullptr, [&](TQForm* f) {
      if (kind == akIntegerList || kind == akChoice) {
        // Chooses the first item. For an integer list this also brings the focus to the edit,
        // where the 42 is then typed.
        f->List->SetFocus();
        PressKey(f, Qt::Key_Down);
      }
      if (kind == akIntegerList || kind == akInteger) TypeText(f, "42");
      if (kind == akText) TypeText(f, "ответ");
      if (kind == akTime) TypeText(f, "9:0500");
      // Checked and pictured with the entries filled in, and before Esc, because the form frees
      // itself on closing.
      ExpectCaptionsFit(f);
      SaveControlShot(f, std::string("ReplyForm-") + names[kind]);
      PressKey(f, Qt::Key_Escape);
    });
  }
}

}  // namespace
