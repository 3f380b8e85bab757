// Game paths on the Linux file system: separators, letter case, Cyrillic names.
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes.h"
#include "FilePaths.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

// Checks that MapPath turns game paths, with backslashes and any letter case, into the names that
// exist on disk. Each test creates files under a temporary folder, builds a game path to them with
// Game, and compares the result with the real path; FileExists and TFileStream are checked on such
// paths too.
class MapPathTest : public ::testing::Test {
protected:
  TempDir dir{"paths"};
  AnsiString Game(const AnsiString& rest) const { return PathToAnsi(dir.Path()) + rest; }
};

TEST_F(MapPathTest, BackslashesSeparate)
{
  fs::create_directories(dir / "Data");
  WriteFileText(dir / "Data" / "a.txt", "x");
  EXPECT_EQ(MapPath(Game("\\Data\\a.txt")), dir / "Data" / "a.txt");
  EXPECT_EQ(MapPath(Game("/Data\\a.txt")), dir / "Data" / "a.txt");
}

TEST_F(MapPathTest, NameFoundAgainWithoutRegardToCase)
{
  fs::create_directories(dir / "Data");
  WriteFileText(dir / "Data" / "Foo.TXT", "found");
  EXPECT_EQ(MapPath(Game("\\data\\foo.txt")), dir / "Data" / "Foo.TXT");
  EXPECT_TRUE(FileExists(Game("\\DATA\\FOO.txt")));

  TFileStream f(Game("\\data\\foo.txt"), fmOpenRead);
  // Holds exactly the five bytes of "found" with no terminator, hence the explicit length below.
  char buf[5];
  f.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "found");
}

TEST_F(MapPathTest, CyrillicNamesInEitherCase)
{
  fs::create_directories(dir / "Задачи");
  WriteFileText(dir / "Задачи" / "Ёлка.dat", "y");
  EXPECT_EQ(MapPath(Game(Utf8ToAnsi("\\задачи\\ёЛКА.DAT"))), dir / "Задачи" / "Ёлка.dat");
  // The way back keeps the forward slash and the spelling on disk.
  EXPECT_EQ(PathToAnsi(dir / "Задачи"), Game(Utf8ToAnsi("/Задачи")));
}

TEST_F(MapPathTest, MissingNamesStayAsWritten)
{
  fs::create_directories(dir / "Data");
  // Where a new file would be made: the existing folder found, the rest as given.
  EXPECT_EQ(MapPath(Game("\\data\\New\\File.txt")), dir / "Data" / "New" / "File.txt");
  // Mapping a missing path must not create it.
  EXPECT_FALSE(FileExists(Game("\\data\\New\\File.txt")));
}
