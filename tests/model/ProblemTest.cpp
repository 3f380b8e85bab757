/*
 * Builds problem data files byte by byte, loads them through TProblem and checks the fields or the
 * exact error raised. DataFile and Entry produce the bytes, and Make writes them to a temporary
 * folder beside a small JPEG and returns a problem pointing at both. The tests then cover full and
 * empty files, damaged ones, unreadable pictures and paths in another letter case.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "ModelFixture.h"

namespace {

// The bytes of a data file: "M", the text, the kind, the answer, the string entries (each
// given whole, size byte included) and the solution.
Bytes DataFile(const std::string& text, Byte kind, const TAnswerBlock& answer,
               const std::vector<Bytes>& entries, const std::string& solution)
{
  Bytes b;
  PutBytes(b, "M");
  PutI32(b, static_cast<long>(text.size()));
  PutBytes(b, text);
  PutU8(b, kind);
  // All 32 bytes are written whatever the kind, so the fields after the answer sit at a fixed
  // distance from it.
  b.insert(b.end(), answer.Bytes, answer.Bytes + 32);
  PutU8(b, static_cast<unsigned>(entries.size()));
  // Entries go in unchecked, which lets a test pass one whose size and count disagree.
  for (const Bytes& e : entries) b.insert(b.end(), e.begin(), e.end());
  PutI32(b, static_cast<long>(solution.size()));
  PutBytes(b, solution);
  return b;
}

Bytes Entry(const std::string& s)
{
  Bytes e;
  // The size byte covers the count byte as well as the characters, so "abc" becomes 4, 3, a, b, c.
  // Both values are single bytes, which limits the text to 254 bytes.
  PutU8(e, static_cast<unsigned>(s.size() + 1));
  PutU8(e, static_cast<unsigned>(s.size()));
  PutBytes(e, s);
  return e;
}

class ProblemFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    // JPEG is lossy, so the tests check the size and pixel format of this picture and not its
    // colour.
    QImage img(40, 30, QImage::Format_RGB888);
    img.fill(QColor(200, 40, 40));
    ASSERT_TRUE(img.save(QString::fromStdString((Dir / "pic.jpg").string()), "JPEG"));
    answer.SetNumber(42);
  }

  // Every call overwrites the same p.dat, so a problem must be loaded before Make is called for
  // the next one.
  TProblem Make(const Bytes& data, const std::string& picture = "pic.jpg")
  {
    WriteFileBytes(Dir / "p.dat", data);
    return TProblem(77, dfMedium, "Задача", Dir.Str() + "\\" + picture, Dir.Str() + "\\p.dat");
  }

  TempDir Dir{"problem"};
  TAnswerBlock answer;
};

}  // namespace

TEST_F(ProblemFiles, LoadsEveryField)
{
  TProblem p = Make(DataFile("Текст\r\nзадачи", akChoice, answer,
                             {Entry("Кто?"), Entry("abc"), {6, 3, 'a', 'b', 'c', ' ', ' '}}, "Решение"));
  p.LoadData();
  EXPECT_EQ(p.GetText(), "Текст\r\nзадачи");
  EXPECT_EQ(p.GetAnswerText(), "Решение");
  EXPECT_EQ(p.FAnswerKind, akChoice);
  // The number comes back even though the kind is a choice: loading keeps the answer block as it
  // is and does not interpret it by kind.
  EXPECT_EQ(p.FAnswer.Number(), 42);
  ASSERT_EQ(p.FQuestions->Count(), 3);
  EXPECT_EQ(p.FQuestions->Get(0), "Кто?") << "item 0 is the question line";
  EXPECT_EQ(p.FQuestions->Get(1), "abc");
  EXPECT_EQ(p.FQuestions->Get(2), "abc") << "bytes past the count are ignored";
  EXPECT_EQ(p.FImage->Width(), 40);
  EXPECT_EQ(p.FImage->Height(), 30);
  EXPECT_EQ(p.FImage->PixelFormat(), pf24bit);

  // Unloading keeps the answer, twice over; a copy carries only the catalogue fields.
  p.UnloadData();
  p.UnloadData();
  EXPECT_EQ(p.FText, nullptr);
  EXPECT_EQ(p.FImage, nullptr);
  EXPECT_EQ(p.FAnswerKind, akChoice);
  EXPECT_EQ(p.FAnswer.Number(), 42);
  TProblem copy(&p);
  EXPECT_EQ(copy.FId, 77);
  EXPECT_EQ(copy.FDifficulty, dfMedium);
  EXPECT_EQ(copy.FDataFile, p.FDataFile);
  EXPECT_EQ(copy.FQuestions, nullptr);
  EXPECT_EQ(copy.FAnswerOpened, 0);
}

TEST_F(ProblemFiles, EmptyFieldsAndOddEntries)
{
  TProblem p = Make(DataFile("", akInteger, answer, {}, ""));
  p.LoadData();
  EXPECT_EQ(p.GetText(), "");
  EXPECT_EQ(p.GetAnswerText(), "");
  EXPECT_EQ(p.FQuestions->Count(), 0);

  // A size byte of 0, and a count that claims more characters than the entry holds.
  TProblem q = Make(DataFile("t", akText, answer, {{0}, {3, 9, 'x', 'y'}}, "s"));
  q.LoadData();
  ASSERT_EQ(q.FQuestions->Count(), 2);
  EXPECT_EQ(q.FQuestions->Get(0), "");
  EXPECT_EQ(q.FQuestions->Get(1), "xy");
  // The solution reads correctly only if the reader moved on by each entry's size and not by its
  // count.
  EXPECT_EQ(q.GetAnswerText(), "s");
}

TEST_F(ProblemFiles, Failures)
{
  // This file is 45 bytes long: the signature at 0, the text length at 1 to 4, the text at 5, the
  // kind at 6, the answer at 7 to 38, the entry count at 39, the solution length at 40 to 43 and
  // the solution at 44. The damaged copies below rely on these offsets.
  const Bytes good = DataFile("t", akInteger, answer, {}, "s");
  const std::string dat = Dir.Str() + "\\p.dat";
  Bytes lower = good;
  lower[0] = 'm';
  Bytes longText = good;
  // The length is stored low byte first, so changing byte 1 alone turns 1 into 64, while only 40
  // bytes follow.
  longText[1] = 0x40;  // text length 64, more than the file holds
  Bytes negative = good;
  // Four 0xFF bytes make the length -1, which is reported as bad format and not as a read error.
  negative[1] = negative[2] = negative[3] = negative[4] = 0xFF;
  Bytes cut = good;
  // 42 bytes remain, which leaves two of the four length bytes.
  cut.resize(good.size() - 3);  // inside the solution length

  struct Case {
    const char* what;
    Bytes data;
    std::string picture;
    std::string message;  // of ELoadError; empty for the stream's read error
  } cases[] = {
      {"no picture", good, "none.jpg", "The BitMap for the problem id - 77 is missing!"},
      {"lower-case signature", lower, "pic.jpg", "Bad format of the text file " + dat + " for the problem id - 77"},
      {"empty file", {}, "pic.jpg", "Bad format of the text file " + dat + " for the problem id - 77"},
      {"negative text length", negative, "pic.jpg", "Bad format of the text file " + dat + " for the problem id - 77"},
      {"text past the end", longText, "pic.jpg", ""},
      {"file ends in a length", cut, "pic.jpg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TProblem p = Make(c.data, c.picture);
    if (c.message.empty())
      EXPECT_EQ(MessageOf<EReadError>([&] { p.LoadData(); }), "Stream read error");
    else
      EXPECT_EQ(MessageOf<ELoadError>([&] { p.LoadData(); }), c.message);
    // This holds for the missing picture too, so the picture object exists before its file is
    // looked for.
    EXPECT_NE(p.FImage, nullptr) << "the picture made before the failure stays until unloading";
  }

  // The picture here is a good one, so that loading gets as far as the data file.
  TProblem missing(5, dfEasy, "", Dir.Str() + "\\pic.jpg", Dir.Str() + "\\none.dat");
  EXPECT_EQ(MessageOf<ELoadError>([&] { missing.LoadData(); }),
            "Can not open the text file " + Dir.Str() + "\\none.dat for the problem id - 5");
  // A folder exists under the name but cannot be opened as a file, so it must give the same
  // message as a missing one.
  std::filesystem::create_directory(Dir / "folder.dat");
  TProblem folder(5, dfEasy, "", Dir.Str() + "\\pic.jpg", Dir.Str() + "\\folder.dat");
  EXPECT_EQ(MessageOf<ELoadError>([&] { folder.LoadData(); }),
            "Can not open the text file " + Dir.Str() + "\\folder.dat for the problem id - 5");
}

TEST_F(ProblemFiles, PictureThatIsNotJpegLoadsEmpty)
{
  WriteFileText(Dir / "bad.jpg", "not a picture");
  TProblem p = Make(DataFile("t", akInteger, answer, {}, "s"), "bad.jpg");
  // Unlike a missing picture, an undecodable one raises nothing, and the text still loads.
  p.LoadData();
  EXPECT_TRUE(p.FImage->Empty());
  EXPECT_EQ(p.GetText(), "t");
}

TEST_F(ProblemFiles, PathsFoundWithoutRegardToCase)
{
  WriteFileBytes(Dir / "Data" / "P1.DAT", DataFile("t", akInteger, answer, {}, "s"));
  std::filesystem::create_directories(Dir / "Images");
  std::filesystem::copy_file(Dir / "pic.jpg", Dir / "Images" / "Pic1.JPG");
  // Both the folder and the file names differ in case from those on disk, so every part of the
  // path has to be matched loosely, for the picture and the data file alike.
  TProblem p(1, dfEasy, "", Dir.Str() + "\\images\\pic1.jpg", Dir.Str() + "\\data\\p1.dat");
  p.LoadData();
  EXPECT_EQ(p.GetText(), "t");
  EXPECT_FALSE(p.FImage->Empty());
}
