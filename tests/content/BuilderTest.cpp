// Runs the content builder on small source trees: a good puzzle must give exactly the data
// file the game reads, and every kind of faulty source must fail with the file named.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The build tree: this program lives in <build>/tests.
fs::path BuildDir()
{
  if (const char* env = std::getenv("TAZ_BUILD_DIR"))
    return env;
  // Two steps up from the running program itself, so the result does not depend on the current
  // folder.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

fs::path Builder()
{
  // This variable replaces only the builder program; the fonts are still taken from BuildDir.
  if (const char* env = std::getenv("TAZ_CONTENTBUILD"))
    return env;
  return BuildDir() / "tools" / "contentbuild";
}

fs::path SourceContent()
{
  return fs::path(TAZ_TEST_SOURCE_DIR).parent_path() / "content";
}

const char* kPicture =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"440\" height=\"460\" "
    "viewBox=\"0 0 440 460\"><circle cx=\"220\" cy=\"230\" r=\"100\" fill=\"#FCE19A\"/>"
    "<text x=\"220\" y=\"240\" font-family=\"Comic Sans MS\" font-size=\"30\">Ёж</text></svg>";

// A good puzzle of the given kind; the fault cases below edit one line of it.
std::string Puzzle(const std::string& id, const std::string& kindLines)
{
  // The kind lines are spliced in whole, so they must end with a newline. The blank lines and
  // trailing spaces around the text are deliberate: DataFile expects them trimmed, with one empty
  // line between the paragraphs. The solution comes last, so a fault case can add a line to it by
  // appending to the string.
  return "# a comment line\n"
         "id: " + id + "\n"
         "difficulty: medium   # easy | medium | hard\n"
         "name: Проба\n" + kindLines +
         "question: Сколько?\n"
         "picture: p.svg\n"
         "== text\n"
         "\n"
         "Первый абзац «в кавычках» — тире.\n"
         "\n"
         "Третий.  \n"
         "\n"
         "== solution\n"
         "Решение.\n";
}

// Gives each test its own source and output folders inside a temporary one. A test writes sources
// with Write, starts the builder with Run and looks at the results with Read; Output holds the
// messages of the latest run.
class BuilderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fs::is_regular_file(Builder())) << Builder() << " is not built";
    ASSERT_TRUE(Tmp.isValid());
    Src = QDir(Tmp.path()).filePath("content");
    Out = QDir(Tmp.path()).filePath("game");
    QDir().mkpath(Src + "/puzzles");
    QDir().mkpath(Src + "/pictures");
    const QString media = QString::fromStdString((SourceContent() / "media").string());
    // The real media folder is linked, not copied, so the builder works from the project's own
    // media while puzzles and pictures come from the test.
    ASSERT_TRUE(QFile::link(media, Src + "/media"));
    Write("pictures/p.svg", kPicture);
  }

  void Write(const QString& rel, const std::string& text)
  {
    QFile f(Src + "/" + rel);
    // A failed assertion here leaves only this function; the test that called it goes on, already
    // marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }

  // Runs the builder; returns its exit code and keeps what it printed.
  int Run()
  {
    // The font as the content build copied it into the game folder.
    const fs::path fonts = BuildDir() / "game" / "Fonts";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A leak report in a build with AddressSanitizer would change the exit code that the tests
    // compare.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(Builder().string()),
            {"--source", Src, "--out", Out, "--work", QDir(Tmp.path()).filePath("work"),
             "--font", QString::fromStdString((fonts / "comic.ttf").string()),
             "--font-license", QString::fromStdString((fonts / "LICENSE").string()),
             "--windres", TAZ_WINDRES, "--ld", TAZ_MINGW_LD});
    p.waitForFinished(120000);
    // Only the error stream is kept, so the messages the fault tests search for must be printed
    // there.
    Output = p.readAllStandardError().toStdString();
    // A crash becomes -1 and so cannot pass for the exit code 1 that the fault tests expect.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QByteArray Read(const QString& rel)
  {
    QFile f(Out + "/" + rel);
    // A file that cannot be opened reads as empty, which lets tests check for removed files with
    // isEmpty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir Tmp;
  QString Src, Out;
  std::string Output;
};

void Append32(std::string& s, std::int32_t v)
{
  // Lowest byte first, shifted as unsigned: -7 is written as F9 FF FF FF.
  for (int i = 0; i < 4; ++i)
    s += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

// The data file the game reads, put together by hand from the format.
std::string DataFile(std::uint8_t kind, const std::string& block,
                     std::initializer_list<std::string> items)
{
  // The text of Puzzle in Windows-1251 with CRLF line ends; the two must be changed together.
  const std::string text = "\xCF\xE5\xF0\xE2\xFB\xE9 \xE0\xE1\xE7\xE0\xF6 \xAB\xE2 "
                           "\xEA\xE0\xE2\xFB\xF7\xEA\xE0\xF5\xBB \x97 \xF2\xE8\xF0\xE5."
                           "\r\n\r\n\xD2\xF0\xE5\xF2\xE8\xE9.";
  const std::string solution = "\xD0\xE5\xF8\xE5\xED\xE8\xE5.";
  std::string s = "M";
  Append32(s, static_cast<std::int32_t>(text.size()));
  s += text;
  s += static_cast<char>(kind);
  // The answer block has a fixed 32 bytes, filled up with zeros. A longer block would make the
  // subtraction wrap round, so callers must stay within 32.
  s += block + std::string(32 - block.size(), '\0');
  s += static_cast<char>(items.size());
  // Each item carries two length bytes, the first counting the second as well: the 8-character
  // question starts with 9, 8.
  for (const std::string& i : items)
    s += std::string(1, static_cast<char>(i.size() + 1)) + static_cast<char>(i.size()) + i;
  Append32(s, static_cast<std::int32_t>(solution.size()));
  return s + solution;
}

std::string WithDifficulty(std::string source, const std::string& difficulty)
{
  // Only the key and its value are replaced, so the comment after them stays on the line and the
  // builder still has to skip it. The source must contain "difficulty: medium", as replace throws
  // when the position is not found.
  const std::string medium = "difficulty: medium";
  return source.replace(source.find(medium), medium.size(), "difficulty: " + difficulty);
}

TEST_F(BuilderTest, GoodPuzzlesGiveTheExactDataFilesAndCatalogue)
{
  // The ids and difficulties are chosen so that different sort orders disagree: 3 is the smallest
  // id but hard, 40 the largest but easy, and 7 sorts after 12 and 30 as text.
  Write("puzzles/7.txt", Puzzle("7", "kind: time\nanswer: 12:00:00\n"));
  Write("puzzles/30.txt", Puzzle("30", "kind: list\nanswer: 5, -7\nvalue: Ваня\nvalue: Папа\n"));
  Write("puzzles/12.txt", Puzzle("12", "kind: choice\nanswer: Да\nchoice: Нет\nchoice: Да\n"));
  Write("puzzles/3.txt", WithDifficulty(Puzzle("3", "kind: integer\nanswer: 4\n"), "hard"));
  Write("puzzles/40.txt", WithDifficulty(Puzzle("40", "kind: integer\nanswer: 4\n"), "easy"));
  ASSERT_EQ(Run(), 0) << Output;

  const std::string question = "\xD1\xEA\xEE\xEB\xFC\xEA\xEE?";
  // Twelve noon is exactly half a day.
  EXPECT_EQ(Read("Data/7.dat").toStdString(),
            DataFile(2, std::string("\0\0\0\0\0\0\xE0\x3F", 8), {question}));
  // The length is given because the literal contains zero bytes, which would otherwise end the
  // string early. The list block is a count of 2 followed by the numbers 5 and -7, 12 bytes before
  // padding.
  std::string list = std::string("\x02\0\0\0", 4);
  Append32(list, 5);
  Append32(list, -7);
  EXPECT_EQ(Read("Data/30.dat").toStdString(),
            DataFile(4, list, {question, "\xC2\xE0\xED\xFF", "\xCF\xE0\xEF\xE0"}));
  // A choice answer is stored as its text behind a length byte, not as an index; the choices
  // follow the question in source order.
  EXPECT_EQ(Read("Data/12.dat").toStdString(),
            DataFile(3, "\x02\xC4\xE0", {question, "\xCD\xE5\xF2", "\xC4\xE0"}));

  // Sections from easy to hard, and by id (not by file name) within a difficulty.
  std::string lst;
  // The expected catalogue: 40 is easy (0), then come 7, 12 and 30 as medium (1), and 3 as hard
  // (2).
  for (const auto& [id, difficulty] : {std::pair{"40", "0"}, {"7", "1"}, {"12", "1"},
                                       {"30", "1"}, {"3", "2"}})
    lst += std::string("[") + id + "]\r\nDifficult=" + difficulty +
           "\r\nName=\xCF\xF0\xEE\xE1\xE0\r\nImageFN=" + id + ".jpg\r\nDataFN=" + id +
           ".dat\r\n\r\n";
  EXPECT_EQ(Read("list.lst").toStdString(), lst);
  EXPECT_FALSE(Read("Images/12.jpg").isEmpty());
  EXPECT_FALSE(Read("Media.dll").isEmpty());

  // A puzzle removed from the sources leaves the folder with the next build.
  ASSERT_TRUE(QFile::remove(Src + "/puzzles/30.txt"));
  // Runs again into the same output folder, so files left by the first build would still be there
  // if the builder did not clear them.
  ASSERT_EQ(Run(), 0) << Output;
  EXPECT_TRUE(Read("Data/30.dat").isEmpty());
  EXPECT_TRUE(Read("Images/30.jpg").isEmpty());
}

TEST_F(BuilderTest, NoPuzzlesGiveAnEmptyCatalogue)
{
  ASSERT_EQ(Run(), 0) << Output;
  // Checked separately because Read gives the same empty result for a missing file as for an empty
  // one.
  EXPECT_TRUE(QFile::exists(Out + "/list.lst"));
  EXPECT_TRUE(Read("list.lst").isEmpty());
  EXPECT_FALSE(Read("Media.dll").isEmpty());
}

// One faulty source: the test's name, the file it is written to under puzzles, its contents, and a
// piece of the message the builder must print.
struct TFault {
  const char* Name;
  const char* File;
  std::string Source;
  const char* Message;
};

// Test names say which fault; the parameter itself need not be printed.
void PrintTo(const TFault& f, std::ostream* os) { *os << f.Name; }

// Takes the folders and the builder run from BuilderTest and adds the fault as parameter, so each
// fault runs as a test of its own in fresh folders.
class BuilderFaultTest : public BuilderTest, public ::testing::WithParamInterface<TFault> {};

TEST_P(BuilderFaultTest, FailsNamingTheFile)
{
  const TFault& f = GetParam();
  Write(QString("puzzles/") + f.File, f.Source);
  EXPECT_EQ(Run(), 1) << Output;
  EXPECT_NE(Output.find(std::string("puzzles/") + f.File), std::string::npos) << Output;
  EXPECT_NE(Output.find(f.Message), std::string::npos) << Output;
  // The output folder starts out without a catalogue, so finding none shows that the failed build
  // did not write one.
  EXPECT_FALSE(QFile::exists(Out + "/list.lst"));
}

// Valid lines for an integer puzzle; cases built on them fail only through the part they change or
// add.
const std::string kInt = "kind: integer\nanswer: 4\n";

// Each case breaks one rule, several just past a limit: 2147483648 is one more than a signed
// 32-bit number holds, 24:00:00 is one second after the last time of day, and the long text answer
// has 14 letters where 12 are allowed. The empty solution is made by cutting the source right
// after its "== solution" heading. Names must be unique and made of letters and digits, since they
// become test names.
INSTANTIATE_TEST_SUITE_P(
    Sources, BuilderFaultTest,
    ::testing::Values(
        TFault{"MissingKey", "5.txt", Puzzle("5", "kind: integer\n"), "missing key 'answer'"},
        TFault{"UnknownKind", "5.txt", Puzzle("5", "kind: float\nanswer: 1\n"),
               "unknown kind 'float'"},
        TFault{"TextTooLong", "5.txt", Puzzle("5", "kind: text\nanswer: тринадцатьбукв\n"),
               "1 to 12 characters"},
        TFault{"ChoiceNotListed", "5.txt",
               Puzzle("5", "kind: choice\nanswer: Может\nchoice: Да\nchoice: Нет\n"),
               "not one of the choices"},
        TFault{"ListCountDiffers", "5.txt",
               Puzzle("5", "kind: list\nanswer: 1, 2, 3\nvalue: a\nvalue: b\n"),
               "3 numbers but there are 2"},
        TFault{"TimeOutOfDay", "5.txt", Puzzle("5", "kind: time\nanswer: 24:00:00\n"),
               "not a time"},
        TFault{"IntegerTooBig", "5.txt", Puzzle("5", "kind: integer\nanswer: 2147483648\n"),
               "not a 32-bit whole number"},
        TFault{"NotIn1251", "5.txt", Puzzle("5", kInt) + "Снеговик ☃\n",
               "not in Windows-1251"},
        TFault{"MissingPicture", "5.txt",
               [] {
                 // Points the picture line at a file that SetUp does not create; the 5 is the
                 // length of "p.svg".
                 std::string s = Puzzle("5", kInt);
                 return s.replace(s.find("p.svg"), 5, "none.svg");
               }(),
               "missing picture"},
        TFault{"IdNotFileName", "5.txt", Puzzle("6", kInt), "does not match the file name"},
        TFault{"UnknownKey", "5.txt", Puzzle("5", kInt + "answr: 4\n"), "unknown key 'answr'"},
        TFault{"HyphenAsMinus", "5.txt", Puzzle("5", kInt) + "26 - 18 = 8\n",
               "write a minus as"},
        TFault{"DotsAsEllipsis", "5.txt", Puzzle("5", kInt) + "60, 120, 180...\n",
               "write the ellipsis as"},
        TFault{"EmptySolution", "5.txt",
               Puzzle("5", kInt).substr(0, Puzzle("5", kInt).find("Решение")),
               "'== solution' is empty"}),
    [](const ::testing::TestParamInfo<TFault>& i) { return std::string(i.param.Name); });

TEST_F(BuilderTest, DuplicateIdsFail)
{
  // Both files agree with their own id as text, so the check of id against file name cannot be
  // what fails; the clash appears only once 8 and 008 are read as numbers.
  Write("puzzles/8.txt", Puzzle("8", kInt));
  Write("puzzles/008.txt", Puzzle("008", kInt));
  EXPECT_EQ(Run(), 1) << Output;
  EXPECT_NE(Output.find("id 8 is also used by"), std::string::npos) << Output;
}

}  // namespace
