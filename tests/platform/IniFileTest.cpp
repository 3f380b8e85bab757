// INI files as the catalogue and the settings read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "FilePaths.h"
#include "IniFiles.h"
#include "TestUtil.h"

// Checks TIniFile by writing small INI files into a temporary folder and comparing what it lists
// and looks up. Most tests pass the file's bytes to Open, which stores them and then constructs
// the reader; the others name a file themselves to cover absent files, folders and letter case.
// Cyrillic literals are UTF-8 in this source and go through A, so file bytes and expected values
// are in the same ANSI encoding. Lines copies a string list into a vector, so one comparison
// checks both content and order.
static AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }

static std::vector<AnsiString> Lines(const TStrings& s)
{
  std::vector<AnsiString> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s[i]);
  return out;
}

class IniFileTest : public ::testing::Test {
protected:
  TempDir dir{"ini"};
  // Joins with a backslash as game code does, so each open also depends on the reader mapping that
  // separator to the Linux path.
  AnsiString Game(const char* name) const { return PathToAnsi(dir.Path()) + "\\" + name; }
  // Writes the file (1251 bytes as given) and opens it.
  std::unique_ptr<TIniFile> Open(const AnsiString& bytes, const char* name = "list.lst")
  {
    // The file must be complete before the reader is constructed. Calling Open again with the
    // default name reuses list.lst.
    WriteFileText(dir / name, bytes);
    return std::make_unique<TIniFile>(Game(name));
  }
};

TEST_F(IniFileTest, CatalogueAsTheGameWritesIt)
{
  auto ini = Open(
      "[12]\r\nDifficult=0\r\nName=" + A("Ёлка") + "\r\nImageFN=a.jpg\r\nDataFN=a.dat\r\n"
      "\r\n[7]\r\nDIFFICULT=abc\r\nName=\r\nImageFN=b.jpg\r\nDataFN=b.dat\r\n"
      "[30]\r\ndifficult=0x2\r\nname=  " + A("Задача про шахматы") + "  \r\nimagefn=c.jpg\r\n"
      "[70000]\r\nDifficult=$1\r\nDataFN=d.dat");  // no final line end

  TStringList sections;
  ini->ReadSections(&sections);
  // Sections come in file order, not sorted: 12 stands before 7.
  EXPECT_EQ(Lines(sections), (std::vector<AnsiString>{"12", "7", "30", "70000"}));

  EXPECT_EQ(ini->ReadInteger("12", "Difficult", 1), 0);
  EXPECT_EQ(ini->ReadString("12", "Name", "?"), A("Ёлка"));
  EXPECT_EQ(ini->ReadInteger("7", "Difficult", 1), 1);  // abc: the default
  // The value 0x2 is read as hexadecimal; a failed conversion would give the default, 1.
  EXPECT_EQ(ini->ReadInteger("30", "Difficult", 1), 2);
  EXPECT_EQ(ini->ReadInteger("70000", "Difficult", 1), 1);
  EXPECT_EQ(ini->ReadString("70000", "DataFN", ""), "d.dat");

  // An empty value is present and stays empty.
  EXPECT_TRUE(ini->ValueExists("7", "Name"));
  EXPECT_EQ(ini->ReadString("7", "Name", "default"), "");
  // Blanks around the value are dropped, and NAME finds the key written as name.
  EXPECT_EQ(ini->ReadString("30", "NAME", ""), A("Задача про шахматы"));

  EXPECT_TRUE(ini->ValueExists("30", "ImageFN"));
  EXPECT_FALSE(ini->ValueExists("30", "DataFN"));
  EXPECT_FALSE(ini->ValueExists("31", "Name"));
  EXPECT_EQ(ini->ReadString("30", "DataFN", "none"), "none");
  EXPECT_EQ(ini->ReadInteger("99", "Difficult", 7), 7);

  TStringList keys;
  ini->ReadSection("30", &keys);
  // Listed keys keep the spelling of the file, although lookups ignore case.
  EXPECT_EQ(Lines(keys), (std::vector<AnsiString>{"difficult", "name", "imagefn"}));
}

TEST_F(IniFileTest, MissingOrEmptyFileHasNoSections)
{
  TStringList sections;
  // A leftover entry shows that ReadSections clears the list even when there is no file to read.
  sections.Add("stale");
  TIniFile missing(Game("absent.lst"));
  missing.ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 0);
  EXPECT_EQ(missing.ReadString("1", "Name", "d"), "d");
  EXPECT_FALSE(missing.SectionExists("1"));

  Open("")->ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 0);
  // A key above the first header creates no section, not even an unnamed one.
  Open("; only a comment\nkey=before any section\n")->ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 0);

  // A folder of that name reads as an empty file too.
  std::filesystem::create_directories(dir / "folder.lst");
  TIniFile folder(Game("folder.lst"));
  folder.ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 0);
}

TEST_F(IniFileTest, LineSyntax)
{
  auto ini = Open(
      "orphan=1\n"
      "  [ First ]  trailing\n"
      "; Name=commented\n"
      "  Key One  =  spaced value  \n"
      "Dq=\"  quoted  \"\n"
      "Sq='x'\n"
      "Mixed=\"x'\n"
      "Lone=\"\n"
      "Eq=a=b\n"
      "Flag\n"
      "Key One=second\n"
      "[empty]\n"
      "[Second]\r\n"
      "k=v\r\n"
      "[FIRST]\n"
      "Later=1\n");

  TStringList sections;
  ini->ReadSections(&sections);
  // Blanks inside the brackets and text after them are dropped, so "[ First ]  trailing" gives
  // First. The repeated FIRST is still listed.
  EXPECT_EQ(Lines(sections), (std::vector<AnsiString>{"First", "empty", "Second", "FIRST"}));

  EXPECT_EQ(ini->ReadString("first", "key one", ""), "spaced value");
  // One matching pair of quotes is removed, and the blanks inside it survive the trimming.
  EXPECT_EQ(ini->ReadString("First", "Dq", ""), "  quoted  ");
  EXPECT_EQ(ini->ReadString("First", "Sq", ""), "x");
  EXPECT_EQ(ini->ReadString("First", "Mixed", ""), "\"x'");
  // A lone quote is both the first and the last character, yet it is no pair and must stay.
  EXPECT_EQ(ini->ReadString("First", "Lone", ""), "\"");
  // Only the first equals sign separates key from value.
  EXPECT_EQ(ini->ReadString("First", "Eq", ""), "a=b");
  EXPECT_TRUE(ini->ValueExists("First", "Flag"));
  // A line without an equals sign is a key with an empty value, so the default "d" is not used.
  EXPECT_EQ(ini->ReadString("First", "Flag", "d"), "");
  EXPECT_FALSE(ini->ValueExists("First", "; Name"));
  EXPECT_FALSE(ini->ValueExists("First", "Name"));
  EXPECT_FALSE(ini->ValueExists("First", "orphan"));
  // A repeated key: the first wins. A repeated section: lookups use the first.
  EXPECT_EQ(ini->ReadString("First", "Key One", ""), "spaced value");
  EXPECT_FALSE(ini->ValueExists("First", "Later"));

  TStringList values;
  ini->ReadSectionValues("Second", &values);
  EXPECT_EQ(Lines(values), (std::vector<AnsiString>{"k=v"}));

  EXPECT_TRUE(ini->SectionExists("second"));
  EXPECT_FALSE(ini->SectionExists("empty"));  // listed, but holds no key
  EXPECT_FALSE(ini->SectionExists("third"));
}

TEST_F(IniFileTest, CyrillicNamesCompareWithoutRegardToCase)
{
  auto ini = Open(A("[Настройки]\nЁлка=зелёная\nЗвук=1\n[пусто]\nx=0\n"));
  EXPECT_EQ(ini->ReadString(A("НАСТРОЙКИ"), A("ёЛКА"), ""), A("зелёная"));
  EXPECT_TRUE(ini->ReadBool(A("настройки"), A("звук"), false));
  // The stored 0 must override the default true; the next line has no such key and gets the
  // default.
  EXPECT_FALSE(ini->ReadBool(A("ПУСТО"), "X", true));
  EXPECT_TRUE(ini->ReadBool(A("ПУСТО"), "missing", true));
  EXPECT_FALSE(ini->ValueExists(A("Настройки"), A("Елка")));  // Е is not Ё
}

TEST_F(IniFileTest, LongSectionsFindEveryKeyOnce)
{
  // Small sections are searched key by key and large ones through an index: the answers must
  // not change at the size where one gives way to the other, repeats included.
  for (int keys : {7, 8, 9, 10, 40}) {
    SCOPED_TRACE(keys);
    AnsiString text = "[s]\n";
    for (int k = 0; k < keys; ++k) text += A("Ключ") + std::to_string(k) + "=" + std::to_string(k) + "\n";
    // Repeats the first and last keys in another case. With 7 keys these are КЛЮЧ0 and ключ6: the
    // count must stay 7 and the values 0 and 6.
    text += A("КЛЮЧ0=repeat\nключ") + std::to_string(keys - 1) + "=repeat\n";
    auto ini = Open(text);
    TStringList names;
    ini->ReadSection("s", &names);
    EXPECT_EQ(names.Count(), keys);
    for (int k = 0; k < keys; ++k) {
      // The default -1 equals no k, so a missed key cannot pass for a found one.
      EXPECT_EQ(ini->ReadInteger("S", A("кЛЮЧ") + std::to_string(k), -1), k);
      EXPECT_EQ(names[k], A("Ключ") + std::to_string(k));
    }
    EXPECT_FALSE(ini->ValueExists("s", A("Ключ") + std::to_string(keys)));
  }
}

TEST_F(IniFileTest, FoundWithoutRegardToFileNameCase)
{
  WriteFileText(dir / "LIST.LST", "[1]\nName=x\n");
  TIniFile ini(Game("list.lst"));
  // FileName returns the name as given, not the spelling found on disk.
  EXPECT_EQ(ini.FileName(), Game("list.lst"));
  EXPECT_EQ(ini.ReadString("1", "Name", ""), "x");
}

TEST_F(IniFileTest, Utf8MarkAtTheStartIsSkipped)
{
  auto ini = Open("\xEF\xBB\xBF[1]\nName=x\n");
  TStringList sections;
  ini->ReadSections(&sections);
  // If the mark were kept, the first line would not start with a bracket and section 1 would be
  // lost.
  EXPECT_EQ(Lines(sections), (std::vector<AnsiString>{"1"}));
}
