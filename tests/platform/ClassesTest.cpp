// Lists, string lists and streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "FilePaths.h"
#include "TestUtil.h"

// Checks the lists, string lists, persistent assignment and streams through exact return values,
// event logs and error texts. Cyrillic literals pass through A, which turns UTF-8 into the
// one-byte-per-letter text these classes hold, so sizes and indexes count letters. Failing calls
// are wrapped in lambdas so that the exception's message can be compared as well as its type. One
// typed suite runs over both memory streams, while the file stream tests share a fixture with a
// temporary folder.
static AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }

// E is named by the caller and F is deduced. An exception that is not an E escapes to the test
// framework and fails the test, while a normal return yields a text that matches no expected
// message.
template <class E, class F>
static AnsiString MessageOf(F f)
{
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<nothing raised>";
}

// ---------------------------------------------------------------------------------------------

TEST(TList, KeepsOrderAndReportsBadIndexes)
{
  int a = 1, b = 2, c = 3;
  TList list;
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(&c), 1);
  list.Insert(1, &b);
  EXPECT_EQ(list.At<int>(1), &b);
  EXPECT_EQ(list.First(), &a);
  EXPECT_EQ(list.Last(), &c);
  // a, b, c becomes c, b, a. Remove then answers with the index the item had, and -1 without
  // raising once it is gone.
  list.Exchange(0, 2);
  EXPECT_EQ(list.IndexOf(&a), 2);
  EXPECT_EQ(list.Remove(&b), 1);
  EXPECT_EQ(list.Remove(&b), -1);
  EXPECT_EQ(list.Count(), 2);

  // Two items are left, so 2 is the first index past the end.
  EXPECT_EQ(MessageOf<EListError>([&] { list.Get(2); }), "List index out of bounds (2)");
  EXPECT_EQ(MessageOf<EListError>([&] { list.Delete(-1); }), "List index out of bounds (-1)");
  EXPECT_THROW(list.Insert(3, &a), EListError);
  EXPECT_THROW(list.Put(5, &a), EListError);

  list.Clear();
  EXPECT_THROW(list.First(), EListError);
  EXPECT_THROW(list.Last(), EListError);
}

TEST(TList, Capacity)
{
  int x = 0;
  TList list;
  list.SetCapacity(10);
  EXPECT_EQ(list.Capacity(), 10);
  for (int i = 0; i < 11; ++i) list.Add(&x);
  EXPECT_GE(list.Capacity(), 11);
  // The list holds 11 items, so a capacity of 5 would cut some off and is refused.
  EXPECT_EQ(MessageOf<EListError>([&] { list.SetCapacity(5); }), "List capacity out of bounds (5)");
}

// ---------------------------------------------------------------------------------------------

// An object that counts its destruction, to see who frees it.
struct Tracked : TObject {
  explicit Tracked(int* c) : counter(c) {}
  ~Tracked() override { ++*counter; }
  // Points at a counter in the test, which must be declared before the object so that it is still
  // alive when the destructor increments it.
  int* counter;
};

TEST(TStringList, PlainListKeepsOrderAndDuplicates)
{
  TStringList list;
  list.Add("b");
  list.Add("a");
  list.Add("b");
  // The last line gets its line end too.
  EXPECT_EQ(list.Text(), "b\r\na\r\nb\r\n");
  EXPECT_EQ(list.IndexOf("B"), 0);  // case ignored by default
  // Gives z, b, a, b; Put then replaces the first b.
  list.Insert(0, "z");
  list.Put(1, "c");
  EXPECT_EQ(list.Text(), "z\r\nc\r\na\r\nb\r\n");
  EXPECT_EQ(MessageOf<EStringListError>([&] { list.Get(4); }), "List index out of bounds (4)");
  EXPECT_THROW(list.Insert(5, "x"), EStringListError);
  EXPECT_THROW(list.Delete(-1), EListError);  // the string list's error is a list error
}

TEST(TStringList, SortedCaseInsensitiveIgnoresDuplicates)
{
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupIgnore);
  int dummy = 0;
  // These can live on the stack because a string list does not own its objects unless told to.
  Tracked one(&dummy), two(&dummy);
  // On a sorted list the result is the place found, not the last index: Ёж goes before жук, then b
  // before both, leaving b, Ёж, жук.
  EXPECT_EQ(list.AddObject(A("жук"), &one), 0);
  EXPECT_EQ(list.Add(A("Ёж")), 0);
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.AddObject(A("ЖУК"), &two), 2);  // the one already there
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], "b");
  EXPECT_EQ(list[1], A("Ёж"));
  EXPECT_EQ(list[2], A("жук"));
  EXPECT_EQ(list.GetObject(2), &one);

  int index = -1;
  EXPECT_TRUE(list.Find(A("ёЖ"), index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find(A("е"), index));
  EXPECT_EQ(index, 1);  // where it would go: before Ё
  EXPECT_EQ(list.IndexOf(A("ЖУК")), 2);
  // Unlike Find, a failed IndexOf gives no insertion place.
  EXPECT_EQ(list.IndexOf("zz"), -1);

  // A sorted list chooses positions itself, so placing by index is refused.
  EXPECT_EQ(MessageOf<EStringListError>([&] { list.Insert(0, "x"); }),
            "Operation not allowed on sorted list");
  EXPECT_THROW(list.Put(0, "x"), EStringListError);
}

TEST(TStringList, SortedDuplicatesErrorOrAccept)
{
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupError);
  list.Add("a");
  // Equality follows the list's comparison, which ignores case here. The refusal leaves the count
  // at 1.
  EXPECT_EQ(MessageOf<EStringListError>([&] { list.Add("A"); }),
            "String list does not allow duplicates");
  EXPECT_EQ(list.Count(), 1);

  list.SetDuplicates(dupAccept);
  list.Add("c");
  list.Add("A");
  list.Add("a");
  EXPECT_EQ(list.Count(), 4);
  int index = -1;
  EXPECT_TRUE(list.Find("a", index));
  EXPECT_EQ(index, 0);  // the first of the equal ones
}

TEST(TStringList, CaseSensitiveSortAndSearch)
{
  TStringList list;
  list.Add("b");
  list.Add("B");
  list.Add("a");
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("B"), 1);
  list.SetSorted(true);
  // Not byte order, which would put B (66) before a (97): letters are compared first and case only
  // separates equal ones.
  EXPECT_EQ(list.Text(), "a\r\nb\r\nB\r\n");
  list.SetCaseSensitive(false);  // sorts again with the new comparison, stable
  EXPECT_EQ(list.Text(), "a\r\nb\r\nB\r\n");
  // With case ignored, b at index 1 matches as well, and the first match wins.
  EXPECT_EQ(list.IndexOf("B"), 1);
}

TEST(TStringList, ObjectsTravelWithStrings)
{
  int dummy = 0;
  Tracked x(&dummy), y(&dummy), z(&dummy);
  TStringList list;
  list.AddObject("c", &x);
  list.AddObject("a", &y);
  list.AddObject("b", &z);
  list.SetSorted(true);
  EXPECT_EQ(list.GetObject(0), &y);
  EXPECT_EQ(list.GetObject(1), &z);
  EXPECT_EQ(list.GetObject(2), &x);
  // The sorted order a, b, c stays, but Exchange becomes possible and gives c, b, a with their
  // objects.
  list.SetSorted(false);
  list.Exchange(0, 2);
  EXPECT_EQ(list.IndexOfObject(&y), 2);
  list.Put(2, "q");  // a new string keeps its object
  EXPECT_EQ(list.GetObject(2), &y);

  TStringList copy;
  // Copies the object pointers, not the objects, so both lists refer to the same three.
  copy.Assign(&list);
  EXPECT_EQ(copy.Text(), list.Text());
  EXPECT_EQ(copy.GetObject(0), &x);
  // The count has to be fixed before the first add, since a loop that kept rereading it would
  // never end.
  copy.AddStrings(&copy);  // adding a list to itself doubles it
  EXPECT_EQ(copy.Count(), 6);
}

TEST(TStringList, OwnsObjectsFreesThemAsTheyLeave)
{
  int freed = 0;
  {
    TStringList list;
    list.SetOwnsObjects(true);
    for (const char* s : {"a", "b", "c", "d"}) list.AddObject(s, new Tracked(&freed));
    list.Add("no object");
    list.Delete(0);
    EXPECT_EQ(freed, 1);
    // Frees b, c and d, so 1 + 3 = 4; the entry without an object adds nothing.
    list.Clear();
    EXPECT_EQ(freed, 4);
    // Left in the list on purpose, so that the list's destructor has one to free.
    list.AddObject("e", new Tracked(&freed));
  }
  EXPECT_EQ(freed, 5);

  int kept = 0;
  Tracked t(&kept);
  {
    TStringList list;
    list.AddObject("x", &t);
  }
  EXPECT_EQ(kept, 0);
}

TEST(TStringList, ChangeEventsAroundChangesAndHeldBackDuringUpdate)
{
  TStringList list;
  std::string log;
  // The log shows the count before a change after "<" and the count after it before ">", so adding
  // to an empty list reads "<01>".
  list.OnChanging = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    log += "<" + std::to_string(list.Count());
  };
  list.OnChange = [&](TObject*) { log += std::to_string(list.Count()) + ">"; };
  list.Add("a");
  EXPECT_EQ(log, "<01>");

  log.clear();
  // Updates nest, and only the outermost EndUpdate reports the change. The count goes 1, 2, 1
  // inside the batch.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(log, "<1");  // one Changing at the start of the batch, nothing yet at the end
  list.EndUpdate();
  EXPECT_EQ(log, "<11>");

  log.clear();
  // Replacing one line by two counts as a single change, not as a clear and two adds.
  list.SetText("x\r\ny");
  EXPECT_EQ(log, "<12>");

  // A change refused before it happens fires nothing.
  list.SetSorted(true);
  // Drops whatever the sorting logged, so that only the refused calls are measured.
  log.clear();
  EXPECT_THROW(list.Insert(0, "q"), EStringListError);
  EXPECT_THROW(list.Get(9), EStringListError);
  EXPECT_EQ(log, "");
}

TEST(TStringList, TextSplitsAtAnyLineEnd)
{
  // CR LF is one line end, and a lone CR or LF is one as well. A line end closes a line and does
  // not open another, so "a\r\n" is one line, while "a\r\r\nb" has an empty line between CR and CR
  // LF.
  const std::pair<const char*, std::vector<AnsiString>> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"\r\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const auto& [text, lines] : cases) {
    TStringList list;
    list.SetText(text);
    std::vector<AnsiString> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
    EXPECT_EQ(got, lines) << text;
  }
}

TEST(TPersistent, AssignFromAnUnrelatedClassRaises)
{
  TStringList list;
  TPersistent other;
  // Raises whichever of the two is asked to take over the other.
  EXPECT_THROW(list.Assign(&other), EConvertError);
  EXPECT_THROW(other.Assign(&list), EConvertError);
}

// ---------------------------------------------------------------------------------------------

// The same contract for each stream over memory.
template <class S>
class MemoryStreams : public ::testing::Test {};
using MemoryStreamTypes = ::testing::Types<TStringStream, TMemoryStream>;
// Each TYPED_TEST of this suite runs once per listed type, with TypeParam standing for it.
TYPED_TEST_SUITE(MemoryStreams, MemoryStreamTypes);

TYPED_TEST(MemoryStreams, ReadWriteSeek)
{
  TypeParam s;
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 5);
  s.SetPosition(1);
  s.WriteBuffer("EL", 2);  // overwrites in place, the tail stays
  EXPECT_EQ(s.Size(), 5);
  // Offsets from the end are negative, and the result is the new position: 5 - 2 = 3.
  EXPECT_EQ(s.Seek(-2, soEnd), 3);
  char buf[8] = {};
  // Read returns what it could get, here 2 of 8, then 0 at the end. ReadBuffer raises instead when
  // it falls short.
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "lo");
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Read(buf, -1), 0);
  EXPECT_EQ(s.Write(buf, -3), 0);
  EXPECT_EQ(s.Seek(-100, soCurrent), 0);  // never before the start
  s.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "hELlo");

  // The position was 5 and is pulled back to the new end.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(s.Size(), 2);
}

TYPED_TEST(MemoryStreams, ShortReadRaises)
{
  TypeParam s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(1);
  char buf[4];
  // Only two bytes remain after position 1.
  EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadBuffer(buf, 3); }), "Stream read error");
  s.SetPosition(0);
  EXPECT_NO_THROW(s.ReadBuffer(buf, 0));
  // A negative count is an error here, although Read just answers 0.
  EXPECT_THROW(s.ReadBuffer(buf, -1), EReadError);
}

TEST(TStringStream, StartsWithItsTextAndShowsWhatWasWritten)
{
  TStringStream s(A("Ёж"));
  EXPECT_EQ(s.Size(), 2);
  EXPECT_EQ(s.Position(), 0);
  // A new stream stands at 0, so without this the "!" would overwrite the first letter.
  s.Seek(0, soEnd);
  s.WriteBuffer("!", 1);
  EXPECT_EQ(s.DataString(), A("Ёж!"));
  EXPECT_EQ(s.Seek(10, soBeginning), 3);  // clamped at the end
}

TEST(TStream, CopyFromCopiesExactlyTheCount)
{
  TStringStream src("0123456789");
  src.SetPosition(2);
  TStringStream dst;
  EXPECT_EQ(dst.CopyFrom(&src, 0), 0);  // nothing, not the whole source
  EXPECT_EQ(dst.DataString(), "");
  EXPECT_EQ(src.Position(), 2);
  // Copying starts at the source's current position, 2, and moves it on to 5.
  EXPECT_EQ(dst.CopyFrom(&src, 3), 3);
  EXPECT_EQ(dst.DataString(), "234");
  EXPECT_EQ(src.Position(), 5);
  // Five bytes are left, one fewer than asked for.
  EXPECT_THROW(dst.CopyFrom(&src, 6), EReadError);

  // Larger than one internal chunk.
  std::string big(200000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  TStringStream bigSrc(big);
  TMemoryStream mem;
  EXPECT_EQ(mem.CopyFrom(&bigSrc, static_cast<Int64>(big.size())), static_cast<Int64>(big.size()));
  // The length is passed because the pattern contains zero bytes, the first one at index 0.
  EXPECT_EQ(std::string(static_cast<const char*>(mem.Memory()), big.size()), big);
}

class FileStreamTest : public ::testing::Test {
protected:
  TempDir dir{"streams"};
  // Builds the backslash name given to the streams; the tests reach the same file through dir /
  // name.
  AnsiString Game(const char* rest) const { return PathToAnsi(dir.Path()) + "\\" + rest; }
};

TEST_F(FileStreamTest, CreateWriteReopenRead)
{
  {
    // The inner block closes the file before its contents are read back.
    TFileStream f(Game("out.bin"), fmCreate);
    f.WriteBuffer("abcdef", 6);
    EXPECT_EQ(f.Size(), 6);
    f.SetSize(4);
    EXPECT_EQ(f.Position(), 4);
  }
  EXPECT_EQ(ReadFileText(dir / "out.bin"), "abcd");
  {
    // Opening without fmCreate keeps "abcd", so the append makes "abcdZ", and reading from 1
    // yields four bytes.
    TFileStream f(Game("out.bin"), fmOpenReadWrite | fmShareDenyWrite);
    f.Seek(0, soEnd);
    f.WriteBuffer("Z", 1);
    f.SetPosition(1);
    char buf[8];
    EXPECT_EQ(f.Read(buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "bcdZ");
    EXPECT_EQ(f.Read(buf, -5), 0);
    EXPECT_EQ(MessageOf<EReadError>([&] { f.ReadBuffer(buf, 1); }), "Stream read error");
  }
  // fmCreate empties an existing file.
  { TFileStream f(Game("out.bin"), fmCreate); }
  EXPECT_EQ(ReadFileText(dir / "out.bin"), "");
}

TEST_F(FileStreamTest, ReadOnlyStreamRefusesWrites)
{
  WriteFileText(dir / "ro.txt", "x");
  TFileStream f(Game("ro.txt"), fmOpenRead);
  // Write reports that nothing was written; WriteBuffer turns the same shortfall into an
  // exception.
  EXPECT_EQ(f.Write("y", 1), 0);
  EXPECT_EQ(MessageOf<EWriteError>([&] { f.WriteBuffer("y", 1); }), "Stream write error");
}

TEST_F(FileStreamTest, OpenAndCreateFailuresNameTheFile)
{
  AnsiString missing = Game("none.dat");
  // The message quotes the name as it was passed, backslashes included, followed by the system's
  // reason.
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); }),
            "Cannot open file \"" + missing + "\". No such file or directory");
  // A folder is no file, although Linux would open it.
  EXPECT_THROW(TFileStream(PathToAnsi(dir.Path()), fmOpenRead), EFOpenError);

  // fmCreate makes the file but not the folders above it.
  AnsiString nowhere = Game("no\\such\\dir\\x.dat");
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream f(nowhere, fmCreate); }),
            "Cannot create file \"" + nowhere + "\". No such file or directory");
  // Both are stream errors, as a caller catching the base class expects.
  EXPECT_THROW(TFileStream(missing, fmOpenReadWrite), EStreamError);
}

TEST_F(FileStreamTest, MemoryStreamLoadsAFile)
{
  Bytes bytes;
  // Runs through 0 to 255 and then 0 to 43, so that every byte value is loaded.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<unsigned char>(i));
  WriteFileBytes(dir / "Data.BIN", bytes);
  TMemoryStream m;
  // The file was written as Data.BIN: names are found regardless of case, even on a file system
  // that tells case apart.
  m.LoadFromFile(Game("data.bin"));
  ASSERT_EQ(m.Size(), 300);
  EXPECT_EQ(m.Position(), 0);
  EXPECT_EQ(Bytes(static_cast<const unsigned char*>(m.Memory()),
                  static_cast<const unsigned char*>(m.Memory()) + 300),
            bytes);
  EXPECT_THROW(m.LoadFromFile(Game("none")), EFOpenError);
  EXPECT_EQ(m.Size(), 300);  // a failed load leaves the contents
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
}
