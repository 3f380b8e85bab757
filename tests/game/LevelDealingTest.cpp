// Dealing a player's levels, without the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "GameFixture.h"
#include "GameFormUnitLevels.h"
#include "MyGameClasses.h"

namespace {

// A catalogue of problems made in code: `easy` easy ones with ids from 1000, `medium` from
// 2000, `hard` from 3000, and `other` of difficulty 3 from 4000.
struct Catalogue {
  std::unique_ptr<TList> List = std::make_unique<TList>();
  std::vector<std::unique_ptr<TProblem>> Owned;

  Catalogue(int easy, int medium, int hard, int other = 0)
  {
    const int counts[4] = {easy, medium, hard, other};
    for (int d = 0; d < 4; ++d)
      for (int i = 0; i < counts[d]; ++i) Add(static_cast<Word>(1000 * (d + 1) + i), d);
  }
  void Add(Word id, int difficulty)
  {
    Owned.push_back(std::make_unique<TProblem>(id, static_cast<TDifficulty>(difficulty), "p", "a.jpg", "a.dat"));
    List->Add(Owned.back().get());
  }
};

class LevelDealingTest : public GameTest {
protected:
  std::unique_ptr<TUser> User;
  std::mt19937 Random{12345};

  void SetUp() override
  {
    GameTest::SetUp();
    User = std::make_unique<TUser>("Игрок", 1);
  }

  std::vector<Word> LevelIds() const
  {
    const TProblemsList& l = *User->FProblemsOnLevel;
    std::vector<Word> ids;
    for (int i = 0; i < l.FCount; ++i) ids.push_back(l.FItems[i].Id);
    return ids;
  }
  std::vector<Word> UsedIds() const
  {
    const TUsedIdList& u = *User->FUsedProblems;
    return {u.FIds, u.FIds + u.FCount};
  }
};

int DifficultyOf(Word id) { return id / 1000 - 1; }

}  // namespace

// A whole game on a catalogue that holds enough: every level's counts, easy before medium
// before hard, fresh entries, the same ids appended to the dealt list, nothing twice.
TEST_F(LevelDealingTest, AWholeGameDealsEachLevelsCountsInOrderAndNeverTwice)
{
  Catalogue c(45, 25, 18, 5);
  const int counts[6][3] = {{}, {4, 1, 0}, {4, 2, 1}, {7, 3, 2}, {10, 6, 4}, {15, 10, 8}};
  std::vector<Word> allDealt;
  for (int level = 1; level <= MaxLevel; ++level) {
    // Leftovers of the previous level go, whatever their state.
    if (User->FProblemsOnLevel->FCount) User->FProblemsOnLevel->FItems[0].Solved = 1;
    ASSERT_EQ(DealLevel(c.List.get(), level, *User, Random), 0) << "level " << level;
    std::vector<Word> ids = LevelIds();
    std::vector<int> perDifficulty(4);
    for (Word id : ids) ++perDifficulty[DifficultyOf(id)];
    EXPECT_EQ(perDifficulty, (std::vector<int>{counts[level][0], counts[level][1], counts[level][2], 0}))
        << "level " << level;
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), [](Word a, Word b) { return DifficultyOf(a) < DifficultyOf(b); }))
        << "easy, then medium, then hard";
    for (int i = 0; i < User->FProblemsOnLevel->FCount; ++i) {
      const TProblemState& e = User->FProblemsOnLevel->FItems[i];
      EXPECT_EQ(e.Solved + e.AnswerOpened + e.WrongTries, 0);
    }
    allDealt.insert(allDealt.end(), ids.begin(), ids.end());
    EXPECT_EQ(UsedIds(), allDealt) << "the dealt list keeps every earlier id, in dealing order";
  }
  EXPECT_EQ(std::set<Word>(allDealt.begin(), allDealt.end()).size(), allDealt.size());
  EXPECT_EQ(allDealt.size(), 77u);
  // Past the last level nothing is dealt, and the level list is cleared.
  EXPECT_EQ(DealLevel(c.List.get(), MaxLevel + 1, *User, Random), 0);
  EXPECT_EQ(User->FProblemsOnLevel->FCount, 0);
  EXPECT_EQ(User->FUsedProblems->FCount, 77);
}

// Exactly enough candidates: all of them, in an order that the generator chooses.
TEST_F(LevelDealingTest, ExactlyEnoughCandidatesAreAllDealtInRandomOrder)
{
  Catalogue c(4, 1, 0, 3);
  std::set<std::vector<Word>> orders;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    User->FUsedProblems->Clear();
    std::mt19937 random(seed);
    ASSERT_EQ(DealLevel(c.List.get(), 1, *User, random), 0);
    std::vector<Word> ids = LevelIds();
    EXPECT_EQ(std::set<Word>(ids.begin(), ids.begin() + 4), (std::set<Word>{1000, 1001, 1002, 1003}));
    EXPECT_EQ(ids[4], 2000);
    orders.insert(ids);
  }
  EXPECT_GT(orders.size(), 5u) << "every candidate can be drawn at every place";
}

// Already dealt problems, difficulty 3 and repeated ids are no candidates; a repeated id
// counts as the first of its sections.
TEST_F(LevelDealingTest, DealtProblemsOtherDifficultiesAndRepeatedIdsAreNoCandidates)
{
  Catalogue c(0, 0, 0, 6);
  for (Word id : {10, 11, 12, 13, 14, 15, 16}) c.Add(id, dfEasy);
  c.Add(12, dfEasy);   // the same problem again
  c.Add(20, dfMedium);
  c.Add(4000, dfEasy); // its first section is of difficulty 3
  User->FUsedProblems->Add(10);
  User->FUsedProblems->Add(11);
  User->FUsedProblems->Add(13);

  EXPECT_EQ(FindCatalogueProblem(c.List.get(), 12), c.List->Get(8));
  EXPECT_EQ(FindCatalogueProblem(c.List.get(), 9999), nullptr);
  ASSERT_EQ(DealLevel(c.List.get(), 1, *User, Random), 0);
  std::vector<Word> ids = LevelIds();
  EXPECT_EQ(std::set<Word>(ids.begin(), ids.begin() + 4), (std::set<Word>{12, 14, 15, 16}));
  EXPECT_EQ(ids[4], 20);
}

// Too few problems: what can be dealt is dealt, the shortfall is told, and neither list goes
// past its capacity (a level that fits no more stays loadable).
TEST_F(LevelDealingTest, TooFewProblemsDealsWhatThereIsAndTellsTheShortfall)
{
  Catalogue c(2, 5, 1);
  EXPECT_EQ(DealLevel(c.List.get(), 2, *User, Random), 2 + 0 + 0);
  std::vector<Word> ids = LevelIds();
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(std::vector<int>({DifficultyOf(ids[0]), DifficultyOf(ids[1]), DifficultyOf(ids[2]),
                              DifficultyOf(ids[3]), DifficultyOf(ids[4])}),
            (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_EQ(DealLevel(c.List.get(), 3, *User, Random), 7 + 0 + 2);
  EXPECT_EQ(LevelIds().size(), 3u);

  // A full dealt list stops the dealing instead of failing half-way.
  Catalogue big(20, 0, 0);
  while (User->FUsedProblems->FCount < TUsedIdList::Capacity() - 2)
    User->FUsedProblems->Add(static_cast<Word>(60000 + User->FUsedProblems->FCount));
  EXPECT_EQ(DealLevel(big.List.get(), 1, *User, Random), 2 + 1);
  EXPECT_EQ(User->FUsedProblems->FCount, TUsedIdList::Capacity());
  EXPECT_EQ(User->FProblemsOnLevel->FCount, 2);
}

TEST_F(LevelDealingTest, ProgressCountsTheListedEntriesAndRoundsHalvesToEven)
{
  Catalogue c(8, 0, 0);
  TProblemsList& l = *User->FProblemsOnLevel;
  auto fill = [&](int entries, int solved) {
    l.Clear();
    for (int i = 0; i < entries; ++i) {
      l.Add(static_cast<Word>(1000 + i));
      l.FItems[i].Solved = i < solved ? 1 : 0;
    }
    return LevelProgress(l, c.List.get());
  };
  struct Case {
    int Entries, Solved, Percent;
  };
  for (const Case& k : {Case{7, 3, 43}, Case{5, 1, 20}, Case{8, 1, 12}, Case{8, 3, 38}, Case{8, 5, 62},
                        Case{2, 1, 50}, Case{5, 5, 100}, Case{5, 0, 0}}) {
    TLevelProgress p = fill(k.Entries, k.Solved);
    EXPECT_EQ(p.Percent(), k.Percent) << k.Solved << " of " << k.Entries;
    EXPECT_EQ(p.Complete(), k.Solved == k.Entries);
  }
  // An entry whose problem left the catalogue is neither shown nor waited for.
  fill(3, 2);
  l.Add(9999);
  TLevelProgress p = LevelProgress(l, c.List.get());
  EXPECT_EQ(p.Listed, 3);
  EXPECT_TRUE(!p.Complete());
  l.FItems[2].Solved = 1;
  EXPECT_TRUE(LevelProgress(l, c.List.get()).Complete());
  l.Clear();
  EXPECT_FALSE(LevelProgress(l, c.List.get()).Complete());
  EXPECT_EQ(LevelProgress(l, c.List.get()).Percent(), 0);
}
