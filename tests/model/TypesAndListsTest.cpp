/*
 * Pins down the exact bytes of answer blocks and problem states, the level and price tables, and
 * the limits of the two fixed-capacity lists. The list tests fill a list, push it one past its
 * capacity, and compare what is saved to an array with what went in. BytesOf exposes an object's
 * raw memory, so a change of field size, order or padding shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ModelFixture.h"

namespace {

Bytes BytesOf(const void* p, size_t n)
{
  const auto* b = static_cast<const unsigned char*>(p);
  return Bytes(b, b + n);
}

Bytes Padded(Bytes head, size_t total)
{
  head.resize(total, 0);
  return head;
}

}  // namespace

TEST(AnswerBlock, RepliesHaveTheirExactBytes)
{
  TAnswerBlock number;
  number.SetNumber(7);
  TAnswerBlock text;
  text.SetText("abc");
  TAnswerBlock list;
  list.SetCount(3);
  // The index starts at 0 while the stored numbers start after the four-byte count, so index 0
  // lands at byte 4 and index 2 at byte 12.
  for (int i = 0; i < 3; ++i) list.SetNumbers(i, i + 1);
  TAnswerBlock noon;
  // Noon is half a day, 0.5, whose double is 0x3FE0000000000000. Stored low byte first, only bytes
  // 6 and 7 are not zero: E0 3F.
  noon.SetTime(TAnswerBlock::EncodeTime(12, 0, 0));
  TAnswerBlock midnight;
  midnight.SetTime(TAnswerBlock::EncodeTime(0, 0, 0));

  struct Case {
    const char* what;
    // A reference, so the blocks above have to outlive this table.
    const TAnswerBlock& block;
    Bytes expected;
  } cases[] = {
      {"integer 7", number, Padded({0x07, 0, 0, 0}, 32)},
      {"text abc", text, Padded({0x03, 0x61, 0x62, 0x63}, 32)},
      {"list 1,2,3", list, Padded({3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 32)},
      {"time 12:00:00", noon, Padded({0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, 32)},
      {"time 00:00:00", midnight, Bytes(32, 0)},
  };
  // The full 32 bytes are compared, so the bytes behind a short answer must be zero as well.
  for (const Case& c : cases) EXPECT_EQ(BytesOf(c.block.Bytes, 32), c.expected) << c.what;
}

TEST(AnswerBlock, TextIsCutToTwelveAndTimesAreExact)
{
  TAnswerBlock t;
  t.SetText("abcdefghijklmnop");
  EXPECT_EQ(t.TextLength(), 12);
  EXPECT_EQ(t.Text(), "abcdefghijkl");
  // Byte 0 holds the length and bytes 1 to 12 the text, so byte 13 is the first one that the cut
  // letters must not reach.
  EXPECT_EQ(t.Bytes[13], 0);

  // Each time is the double nearest to the exact fraction of a day.
  EXPECT_EQ(TAnswerBlock::EncodeTime(12, 0, 0), 0.5);
  EXPECT_EQ(TAnswerBlock::EncodeTime(6, 0, 0), 0.25);
  // 12:00:01 is 12 * 3600 + 1 = 43201 seconds into a day of 86400. The comparison is exact,
  // without a tolerance.
  EXPECT_EQ(TAnswerBlock::EncodeTime(12, 0, 1), 43201.0 / 86400.0);
  EXPECT_NE(TAnswerBlock::EncodeTime(12, 0, 1), TAnswerBlock::EncodeTime(12, 0, 0));
}

TEST(ProblemState, IsSixPackedLittleEndianBytes)
{
  // 300 is 0x012C and gives 2C 01, the two flags take one byte each, and the last field takes two
  // bytes, 02 00. Padding would change sizeof and fail the comparison.
  TProblemState s{300, 1, 1, 2};
  EXPECT_EQ(BytesOf(&s, sizeof s), (Bytes{0x2C, 0x01, 0x01, 0x01, 0x02, 0x00}));
}

TEST(GameTables, LevelSizesAndPrices)
{
  const int sizes[] = {5, 7, 12, 20, 33};
  int total = 0;
  for (int level = 1; level <= MaxLevel; ++level) {
    int n = EasyProblemsOnLevel[level] + MediumProblemsOnLevel[level] + HardProblemsOnLevel[level];
    EXPECT_EQ(n, sizes[level - 1]) << "level " << level;
    EXPECT_LE(n, TProblemsList::Capacity()) << "a whole level fits the level list";
    total += n;
  }
  EXPECT_EQ(total, 77);
  // The level tables are indexed from 1, so 0 and 6 are the nearest indexes outside them and must
  // throw.
  EXPECT_THROW(EasyProblemsOnLevel[0], ERangeError);
  EXPECT_THROW(EasyProblemsOnLevel[6], ERangeError);
  EXPECT_THROW(SolveBonus[3], ERangeError);
  EXPECT_EQ(SolveBonus[dfHard] + WrongPenalty[dfHard] + AnswerPrice[dfHard], 30 + 1 + 40);
}

TEST(UsedIdList, AddContainsLoadAndFull)
{
  TUsedIdList list;
  // An id of 0 must not be found in a slot that was never filled; the search has to stop at the
  // count.
  EXPECT_FALSE(list.Contains(0));
  list.Add(12);
  EXPECT_TRUE(list.Contains(12));
  EXPECT_FALSE(list.Contains(13));

  list.Add(14);
  list.Add(15);
  Word none = 0;
  list.LoadFromArray(&none, 0);  // a count of 0 leaves the list as it is
  EXPECT_EQ(list.FCount, 3);
  EXPECT_TRUE(list.Contains(15));

  Word ids[TUsedIdList::CapacityValue];
  for (int i = 0; i < TUsedIdList::Capacity(); ++i) ids[i] = static_cast<Word>(1000 + i);
  list.LoadFromArray(ids, TUsedIdList::CapacityValue);
  EXPECT_EQ(list.FCount, 170);
  // Loading replaces the contents: the ids are now 1000 to 1169 and the earlier 12 is gone.
  EXPECT_FALSE(list.Contains(12));
  EXPECT_THROW(list.Add(1), EInternalError);
  EXPECT_EQ(list.FCount, 170);
  // The array holds only 170 ids, so the count has to be refused before anything is copied, or the
  // read would run past its end.
  EXPECT_THROW(list.LoadFromArray(ids, 171), EInternalError);

  Word out[TUsedIdList::CapacityValue] = {};
  Word n = 0;
  list.SaveToArray(out, n);
  EXPECT_EQ(n, 170);
  EXPECT_EQ(std::memcmp(out, ids, sizeof out), 0);
}

TEST(ProblemsList, GetItemFindAndCountSolved)
{
  TProblemsList list;
  EXPECT_EQ(MessageOf<EInternalError>([&] { list.CountSolved(); }), "No Problems in problem list.");
  TProblemState none{};
  // Starts at 99 to show that saving an empty list still writes the count.
  Word count = 99;
  list.SaveToArray(&none, count);
  EXPECT_EQ(count, 0);

  list.Add(1);
  list.Add(2);
  list.Add(3);
  list.Add(7);
  list.Add(7);
  list.Find(1)->Solved = 1;
  list.Find(3)->Solved = 1;
  list.Find(2)->Solved = 2;  // only 1 counts as solved
  EXPECT_EQ(list.CountSolved(), 2);
  EXPECT_EQ(list.Find(7), &list.FItems[3]) << "the first of two equal ids";
  EXPECT_EQ(list.Find(8), nullptr);

  TProblemState e{0xAAAA, 9, 9, 9};
  // Five entries have the indexes 0 to 4, so -1 and 5 are the nearest ones outside.
  for (int bad : {-1, 5}) {
    EXPECT_EQ(MessageOf<EListError>([&] { list.GetItem(bad, e); }), "List index out of bounds.");
    EXPECT_EQ(e.Id, 0xAAAA) << "the entry is not written on failure";
  }
  list.GetItem(4, e);
  EXPECT_EQ(e.Id, 7);
  EXPECT_EQ(e.Solved, 0);

  list.Clear();
  EXPECT_EQ(list.FCount, 0);
  EXPECT_EQ(list.Find(1), nullptr);
  EXPECT_EQ(list.Find(0), nullptr) << "cleared slots are not entries";
}

TEST(ProblemsList, RoundTripThroughArrayAndCapacity)
{
  TProblemsList list;
  for (int i = 0; i < TProblemsList::Capacity(); ++i) list.Add(static_cast<Word>(300 + i));
  EXPECT_THROW(list.Add(1), EInternalError);
  list.Find(305)->WrongTries = 4;
  list.Find(310)->AnswerOpened = 1;

  std::vector<TProblemState> flat(TProblemsList::CapacityValue);
  Word n = 0;
  list.SaveToArray(flat.data(), n);
  TProblemsList copy;
  // This entry must vanish in the load; if loading appended, the count and the bytes below would
  // differ.
  copy.Add(1);
  copy.LoadFromArray(flat.data(), n);
  ASSERT_EQ(copy.FCount, list.FCount);
  EXPECT_EQ(std::memcmp(copy.FItems, list.FItems, sizeof list.FItems), 0);
  EXPECT_THROW(copy.LoadFromArray(flat.data(), TProblemsList::CapacityValue + 1), EInternalError);
}
