// The catalogue reader: list.lst beside the program, one problem per section.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "MyGameClasses.h"
#include "TestUtil.h"

namespace {

struct Entry {
  Word Id;
  TDifficulty Difficulty;
  std::string Name;
};

// The list is created with the fixture and freed in the destructor body, so it goes before the
// temporary folder does. FreeCatalogue sets the pointer it is given to null, so a test that frees
// the list early must put a new one in its place.
class CatalogueTest : public ::testing::Test {
protected:
  TempDir Dir{"catalogue"};
  TList* Catalogue = new TList;

  ~CatalogueTest() override { FreeCatalogue(Catalogue); }

  AnsiString ExeDir() const { return Dir.Str(); }
  void Write(const std::string& text) { WriteFileText(Dir / "list.lst", text); }

  // Copies the three plain values out of the problem objects, so a test can compare the whole
  // list, order included, in one EXPECT_EQ.
  std::vector<Entry> Entries() const
  {
    std::vector<Entry> out;
    for (int i = 0; i < Catalogue->Count(); ++i) {
      auto* p = static_cast<TProblem*>(Catalogue->Get(i));
      out.push_back({p->FId, p->FDifficulty, p->FName});
    }
    return out;
  }
};

// Builds a section with all four fields present. Tests of a missing or oddly written field spell
// the section out by hand.
std::string Section(const std::string& name, const std::string& difficult = "0",
                    const std::string& title = "Задача")
{
  return "[" + name + "]\r\nDifficult=" + difficult + "\r\nName=" + title +
         "\r\nImageFN=a.jpg\r\nDataFN=a.dat\r\n";
}

bool operator==(const Entry& a, const Entry& b)
{
  return a.Id == b.Id && a.Difficulty == b.Difficulty && a.Name == b.Name;
}

// GoogleTest finds this by argument-dependent lookup and uses it to print entries when a
// comparison fails.
void PrintTo(const Entry& e, std::ostream* os) { *os << "{" << e.Id << ", " << int(e.Difficulty) << ", " << e.Name << "}"; }

}  // namespace

TEST_F(CatalogueTest, KeepsFileOrderAndReadsEveryField)
{
  // Section 30 has its keys in another order and letter case, spaces around one equals sign, an
  // unknown key and an empty name; none of that may disturb the reading.
  Write("; the catalogue\r\n" + Section("12", "2", "Весы") + Section("7", "0", "Часы") +
        "[30]\r\nDATAFN = 30.dat\r\nIMAGEFN=30.jpg\r\nname=\r\ndifficult=1\r\nOther=x\r\n" +
        Section("12", "1", "Повтор"));
  LoadCatalogue(Catalogue, ExeDir());
  EXPECT_EQ(Entries(), (std::vector<Entry>{{12, dfHard, "Весы"}, {7, dfEasy, "Часы"}, {30, dfMedium, ""},
                                           // A repeated id reads the first section of that name.
                                           {12, dfHard, "Весы"}}));
  // The repeated section counts too: 12, 7, 30 and 12 again make four.
  EXPECT_EQ(Catalogue->Capacity(), 4);
  auto* third = static_cast<TProblem*>(Catalogue->Get(2));
  EXPECT_EQ(third->FImageFile, ExeDir() + "\\Images\\30.jpg");
  EXPECT_EQ(third->FDataFile, ExeDir() + "\\Data\\30.dat");
  // The catalogue holds names only: nothing is loaded.
  EXPECT_EQ(third->FImage, nullptr);
  EXPECT_EQ(third->FText, nullptr);
}

TEST_F(CatalogueTest, IdAndDifficultyConversions)
{
  struct Case {
    std::string Section, Difficult;
    Word Id;
    TDifficulty Difficulty;
  };
  // Worked values: 70000 - 65536 = 4464 and 258 - 256 = 2, which is dfHard. Text that is no
  // integer gives 1, dfMedium.
  const Case cases[] = {
      {"70000", "0", 4464, dfEasy},  // only the low 16 bits of the id count
      {"5", "abc", 5, dfMedium},     // not an integer: medium
      {"6", "0x2", 6, dfHard},       // hexadecimal
      {"7", "$1", 7, dfMedium},
      {"8", "258", 8, dfHard},       // only the low 8 bits of the difficulty count
      {"9", "", 9, dfMedium},        // an empty value is present and not an integer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Section + " " + c.Difficult);
    Write(Section(c.Section, c.Difficult));
    TList* list = new TList;
    LoadCatalogue(list, ExeDir());
    ASSERT_EQ(list->Count(), 1);
    auto* p = static_cast<TProblem*>(list->Get(0));
    EXPECT_EQ(p->FId, c.Id);
    EXPECT_EQ(p->FDifficulty, c.Difficulty);
    FreeCatalogue(list);
    EXPECT_EQ(list, nullptr);
  }
}

TEST_F(CatalogueTest, NoSectionIsAListIndexError)
{
  // Missing, empty, and holding only lines outside any section.
  for (const char* text : {static_cast<const char*>(nullptr), "", "Name=x\r\n; note\r\n"}) {
    // The null case must come first: a file written by a later pass stays in the folder, and then
    // the catalogue would no longer be missing.
    if (text) Write(text);
    EXPECT_THROW(LoadCatalogue(Catalogue, ExeDir()), EListError);
    EXPECT_EQ(Catalogue->Count(), 0);
  }
}

TEST_F(CatalogueTest, FailingSectionKeepsTheProblemsBeforeIt)
{
  // Section 4 lacks DataFN. The count of 3 below shows that sections 1 to 3 are kept and that
  // reading stops before section 5.
  Write(Section("1") + Section("2") + Section("3") + "[4]\r\nDifficult=0\r\nName=x\r\nImageFN=4.jpg\r\n" +
        Section("5"));
  try {
    LoadCatalogue(Catalogue, ExeDir());
    FAIL() << "no error";
  } catch (const EInternalError& e) {
    EXPECT_EQ(e.Message(), "В задача с Id - 4, отсутствуют некоторые поля.");
  }
  EXPECT_EQ(Catalogue->Count(), 3);

  FreeCatalogue(Catalogue);
  Catalogue = new TList;
  // A section name that is no number raises an error, unlike a difficulty that is no number, which
  // falls back to medium.
  Write(Section("1") + Section("второй") + Section("3"));
  EXPECT_THROW(LoadCatalogue(Catalogue, ExeDir()), EConvertError);
  EXPECT_EQ(Catalogue->Count(), 1);
}
