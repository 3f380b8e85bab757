/*
 * Judges typed replies against stored answers and follows what each verdict does to the player.
 * The small builders make answer blocks, Stored wraps one in a problem, and the tests pass a reply
 * to CheckAnswer or ask BuyAnswer for the solution. The first test passes no player and looks only
 * at the verdict. The Scoring tests start from a fresh player with one level entry and compare
 * score, counters and that entry afterwards.
 */
#include <gtest/gtest.h>

#include "ModelFixture.h"

namespace {

TAnswerBlock Number(Integer v)
{
  TAnswerBlock b;
  b.SetNumber(v);
  return b;
}

TAnswerBlock Text(const AnsiString& s)
{
  TAnswerBlock b;
  b.SetText(s);
  return b;
}

TAnswerBlock Time(int h, int m, int s)
{
  TAnswerBlock b;
  b.SetTime(TAnswerBlock::EncodeTime(h, m, s));
  return b;
}

TAnswerBlock List(std::initializer_list<Integer> values)
{
  // The count is written as one byte and the numbers go in from index 0. A block has room for
  // seven numbers, so callers must not pass more.
  TAnswerBlock b;
  b.SetCount(static_cast<Byte>(values.size()));
  int i = 0;
  for (Integer v : values) b.SetNumbers(i++, v);
  return b;
}

// The default id 1 matches the entry that NewUser puts on the level, so scoring tests find it
// unless they pass another id.
std::unique_ptr<TProblem> Stored(TAnswerKind kind, const TAnswerBlock& answer, TDifficulty d = dfEasy,
                                 Word id = 1)
{
  auto p = std::make_unique<TProblem>(id, d, "p", "", "");
  p->FAnswerKind = kind;
  // The block is copied first, so the filler below changes only the stored side. A reply never
  // gets those 0xEE bytes, so a comparison of whole blocks would fail the matching text and choice
  // cases.
  p->FAnswer = answer;
  // Stored bytes beyond what the kind uses are whatever the file held.
  for (int i = 20; i < 32; ++i)
    if (kind == akText || kind == akChoice) p->FAnswer.Bytes[i] = 0xEE;
  return p;
}

}  // namespace

TEST(Judging, EveryKind)
{
  struct Case {
    const char* what;
    TAnswerKind kind;
    TAnswerBlock stored, reply;
    bool right;
  } cases[] = {
      {"integer equal", akInteger, Number(-17), Number(-17), true},
      {"integer differs", akInteger, Number(-17), Number(17), false},
      {"text exact", akText, Text("abc"), Text("abc"), true},
      {"text case differs", akText, Text("abc"), Text("Abc"), false},
      {"text trailing space", akText, Text("abc"), Text("abc "), false},
      {"text shorter", akText, Text("abc"), Text("ab"), false},
      {"choice exact, Cyrillic", akChoice, Text("Синий"), Text("Синий"), true},
      {"choice other", akChoice, Text("Синий"), Text("синий"), false},
      {"time equal", akTime, Time(12, 0, 0), Time(12, 0, 0), true},
      {"time one second later", akTime, Time(12, 0, 0), Time(12, 0, 1), false},
      {"list over the stored count", akIntegerList, List({5, 7}), List({5, 7, 9}), true},
      {"list second differs", akIntegerList, List({5, 7}), List({5, 8}), false},
      {"list of seven", akIntegerList, List({1, 2, 3, 4, 5, 6, 7}), List({1, 2, 3, 4, 5, 6, 7}), true},
      {"list stored count 0 matches nothing", akIntegerList, List({}), List({}), false},
      {"unknown kind", static_cast<TAnswerKind>(5), Number(1), Number(1), false},
  };
  // The stored count rules a list: stored {5, 7} accepts {5, 7, 9} because only the first two
  // numbers are compared, while a stored count of 0 is rejected even against an equal reply.
  for (const Case& c : cases) {
    EXPECT_EQ(Stored(c.kind, c.stored)->CheckAnswer(nullptr, c.reply), c.right) << c.what;
  }

  // A stored count above 7 never makes the comparison look past the seven numbers.
  TAnswerBlock bad = List({1, 2, 3, 4, 5, 6, 7});
  // Both sides carry the count 200 and the same seven numbers, yet the verdict must be wrong.
  bad.SetCount(200);
  EXPECT_FALSE(Stored(akIntegerList, bad)->CheckAnswer(nullptr, bad));
  // A stored text of more than 12 characters can never be matched.
  TAnswerBlock longText;
  // Byte 0 is the length and the characters follow from byte 1. The bytes are set by hand to get a
  // length of 13, and the reply is an exact copy, so only the length can cause the rejection.
  longText.Bytes[0] = 13;
  for (int i = 1; i <= 13; ++i) longText.Bytes[i] = 'a';
  TAnswerBlock reply = longText;
  EXPECT_FALSE(Stored(akText, longText)->CheckAnswer(nullptr, reply));
}

// MediaTest gives each test its own registry store and the loaded logos before a player is made.
class Scoring : public MediaTest {
protected:
  std::unique_ptr<TUser> NewUser(Integer scores)
  {
    auto u = std::make_unique<TUser>("p", 1);
    u->FScores = scores;
    // With this entry present, Find(1) can be dereferenced in the tests without a null check.
    u->FProblemsOnLevel->Add(1);
    return u;
  }
};

TEST_F(Scoring, RightAndWrongByDifficulty)
{
  // A right answer earns 10, 20 or 30 points by rising difficulty and a wrong one costs 4, 2 or 1.
  // The last row shows that the score is not held at zero: 2 - 4 = -2.
  struct Case {
    TDifficulty d;
    Integer start;
    bool right;
    Integer score;
  } cases[] = {
      {dfEasy, 30, true, 40},    {dfEasy, 30, false, 26},  {dfMedium, 30, true, 50},
      {dfMedium, 30, false, 28}, {dfHard, 30, true, 60},   {dfHard, 30, false, 29},
      {dfEasy, 2, false, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << int(c.d) << (c.right ? " right" : " wrong"));
    auto u = NewUser(c.start);
    auto p = Stored(akInteger, Number(5), c.d);
    EXPECT_EQ(p->CheckAnswer(u.get(), Number(c.right ? 5 : 6)), c.right);
    EXPECT_EQ(u->FScores, c.score);
    // Right counters come first and wrong ones three places later, in order of difficulty. A wrong
    // hard answer gives 2 + 3 = 5, which is FHU, and the other five counters must stay 0.
    Word* counters[] = {&u->FLD, &u->FMD, &u->FHD, &u->FLU, &u->FMU, &u->FHU};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(*counters[i], i == c.d + (c.right ? 0 : 3) ? 1 : 0) << "counter " << i;
    TProblemState e = *u->FProblemsOnLevel->Find(1);
    EXPECT_EQ(e.Solved, c.right ? 1 : 0);
    EXPECT_EQ(e.AnswerOpened, c.right ? 1 : 0);
    EXPECT_EQ(e.WrongTries, c.right ? 0 : 1);
  }
}

TEST_F(Scoring, WithoutPlayerOrEntry)
{
  auto u = NewUser(30);
  auto p = Stored(akInteger, Number(5));
  // Without a player the reply is still judged, but there is nobody to score, so the existing
  // player stays at 30.
  EXPECT_TRUE(p->CheckAnswer(nullptr, Number(5)));
  EXPECT_EQ(u->FScores, 30);
  EXPECT_EQ(u->FProblemsOnLevel->Find(1)->Solved, 0);

  // A problem outside the level scores without touching any entry.
  auto other = Stored(akInteger, Number(5), dfEasy, 99);
  EXPECT_FALSE(other->CheckAnswer(u.get(), Number(4)));
  // An easy mistake costs 4, so 30 becomes 26 although id 99 has no entry on the level.
  EXPECT_EQ(u->FScores, 26);
  EXPECT_EQ(u->FProblemsOnLevel->Find(1)->WrongTries, 0);

  // A wrong answer to a problem of unknown kind still costs points.
  auto odd = Stored(static_cast<TAnswerKind>(5), Number(5));
  EXPECT_FALSE(odd->CheckAnswer(u.get(), Number(5)));
  EXPECT_EQ(u->FScores, 22);
  // Both mistakes were easy ones, so the unknown kind is counted by its difficulty too.
  EXPECT_EQ(u->FLU, 2);
}

TEST_F(Scoring, BuyingSolutions)
{
  // A medium solution costs 30, and a score equal to the price is enough. An opened solution
  // returns true at no cost, even with a score of 0.
  struct Case {
    const char* what;
    Integer start;
    bool opened;
    bool bought;
    Integer after;
  } cases[] = {
      {"exactly the price", 30, false, true, 0},
      {"one point short", 29, false, false, 29},
      {"negative score never buys", -5, false, false, -5},
      {"already open costs nothing", 0, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto u = NewUser(c.start);
    u->FProblemsOnLevel->Find(1)->AnswerOpened = c.opened ? 1 : 0;
    auto p = Stored(akInteger, Number(5), dfMedium);
    EXPECT_EQ(p->BuyAnswer(u.get()), c.bought);
    EXPECT_EQ(u->FScores, c.after);
    EXPECT_EQ(u->FProblemsOnLevel->Find(1)->AnswerOpened, c.bought ? 1 : 0);
  }
}

TEST_F(Scoring, ProblemExKeepsItsCopyOfTheState)
{
  auto u = NewUser(30);
  auto source = Stored(akInteger, Number(5), dfEasy);
  // The state starts with 3 wrong tries while the player's own entry has 0, which lets the checks
  // below tell the two counts apart.
  TProblemEx ex(source.get(), TProblemState{1, 0, 0, 3});
  // Kind and answer are set on the copy itself, so the test does not rely on the constructor
  // taking them from the source.
  ex.FAnswerKind = akInteger;
  ex.FAnswer = Number(5);
  EXPECT_EQ(ex.FWrongTries, 3);

  TProblem* asBase = &ex;  // callers go through the virtual slot
  EXPECT_FALSE(asBase->CheckAnswer(nullptr, Number(4)));
  EXPECT_EQ(ex.FWrongTries, 4) << "also without a player";
  EXPECT_FALSE(asBase->CheckAnswer(u.get(), Number(4)));
  EXPECT_EQ(ex.FWrongTries, 5);
  EXPECT_EQ(u->FProblemsOnLevel->Find(1)->WrongTries, 1);

  EXPECT_TRUE(asBase->CheckAnswer(u.get(), Number(5)));
  EXPECT_EQ(ex.FSolved, 1);
  EXPECT_EQ(ex.FAnswerOpened, 1);
  // The score is now 36: 30 less 4 for the one mistake made with a player, plus 10 for the right
  // answer.
  Integer score = u->FScores;
  EXPECT_TRUE(asBase->BuyAnswer(u.get())) << "a right answer opened the solution";
  EXPECT_EQ(u->FScores, score);

  TProblemEx fresh(source.get(), TProblemState{1, 0, 0, 0});
  // The right answer above opened the solution in the player's entry. It is closed again here,
  // otherwise the purchase would be free and the easy price of 20 would not be taken.
  u->FProblemsOnLevel->Find(1)->AnswerOpened = 0;
  EXPECT_TRUE(static_cast<TProblem*>(&fresh)->BuyAnswer(u.get()));
  EXPECT_EQ(fresh.FAnswerOpened, 1);
  EXPECT_EQ(u->FScores, score - 20);
}
