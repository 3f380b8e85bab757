// The built content read the way the game reads it: the catalogue through the INI reader,
// every problem through the model, every resource through our resource-module reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FilePaths.h"
#include "Catalogue.h"
#include "DeviceContext.h"
#include "Windows.h"
#include "Graphics.h"
#include "MyGameClasses.h"

namespace fs = std::filesystem;

namespace {

fs::path GameDir()
{
  // Without the variable the folder follows from the running program: the two parent_path calls
  // drop its file name and its folder, so /b/tests/prog leads to /b/game.
  if (const char* env = std::getenv("TAZMERIN_GAME_DIR")) return env;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
}

fs::path PuzzleSources() { return fs::path(TAZ_TEST_SOURCE_DIR) / ".." / "content" / "puzzles"; }

// The header of a puzzle source: its keys, and the choice and value lines in order.
struct Source {
  std::map<std::string, std::string> keys;
  std::vector<std::string> choices, values;
};

// Cuts at the first space followed by #, then trims both ends, so "C# 5 # note" becomes "C# 5": a
// # with no space before it stays. A trailing CR goes too, which lets sources with CR LF lines
// read the same.
std::string Strip(std::string s)
{
  size_t hash = s.find(" #");
  if (hash != std::string::npos) s.resize(hash);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : s.substr(start);
}

// A file that cannot be opened gives an empty Source, and the at() calls of the tests then throw
// for the missing key.
Source ReadSource(const fs::path& file)
{
  Source src;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line) && line.rfind("== ", 0) != 0) {
    // The first colon splits the line, so a value may hold more of them: "answer: 12:30:05" gives
    // 12:30:05.
    size_t colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
    std::string key = Strip(line.substr(0, colon));
    // The question line may hold " #" as text; the other values are stripped of comments.
    std::string value = key == "question" ? line.substr(colon + 1) : Strip(line.substr(colon + 1));
    if (key == "question") value = value.substr(value.find_first_not_of(' '));
    if (key == "choice") src.choices.push_back(value);
    else if (key == "value") src.values.push_back(value);
    else src.keys[key] = value;
  }
  return src;
}

std::vector<Integer> Numbers(const std::string& s)
{
  std::vector<Integer> v;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) v.push_back(StrToInt(Trim(item)));
  return v;
}

// The reply the answer dialog makes for the source's own answer, and a near miss of it.
void Replies(const Source& src, TAnswerBlock& right, TAnswerBlock& miss)
{
  const std::string kind = src.keys.at("kind");
  const std::string answer = src.keys.at("answer");
  if (kind == "integer") {
    right.SetNumber(StrToInt(answer));
    miss.SetNumber(StrToInt(answer) + 1);
  } else if (kind == "text" || kind == "choice") {
    // The source is UTF-8 and the reply holds an AnsiString, so the text is converted before it is
    // set or changed.
    AnsiString a = Utf8ToAnsi(answer);
    right.SetText(a);
    AnsiString other;
    if (kind == "choice") {
      // The last choice that differs from the answer is kept: for A, B, C with the answer C the
      // miss is B. Both sides are still UTF-8 here.
      for (const std::string& c : src.choices)
        if (c != answer) other = Utf8ToAnsi(c);
    } else {
      // The same word with its first letter in the other case: judging compares bytes.
      other = a;
      unsigned char c = static_cast<unsigned char>(other[0]);
      // A byte that is its own upper case is either a capital or has no case, so it is lowered;
      // otherwise it is raised. A digit comes out unchanged, and the space added below then makes
      // the difference: "7" becomes "7 ".
      other[0] = static_cast<char>(AnsiUpperChar(c) == c ? AnsiLowerChar(c) : AnsiUpperChar(c));
      if (other == a) other += ' ';
    }
    miss.SetText(other);
  } else if (kind == "time") {
    int h = std::stoi(answer.substr(0, 2)), m = std::stoi(answer.substr(3, 2)), s = std::stoi(answer.substr(6, 2));
    right.SetTime(TAnswerBlock::EncodeTime(h, m, s));
    // The miss is one second off; at 59 it steps back, as 12:30:59 to 12:30:58, so that the
    // seconds do not reach 60.
    miss.SetTime(TAnswerBlock::EncodeTime(h, m, s == 59 ? 58 : s + 1));
  } else if (kind == "list") {
    std::vector<Integer> n = Numbers(answer);
    right.SetCount(static_cast<Byte>(n.size()));
    // Both replies have the same count, so the miss differs in nothing but its last number: 3, 5,
    // 8 against 3, 5, 9. That shows the judging goes through to the end of the list.
    miss.SetCount(static_cast<Byte>(n.size()));
    for (size_t i = 0; i < n.size(); ++i) {
      right.SetNumbers(static_cast<int>(i), n[i]);
      miss.SetNumbers(static_cast<int>(i), i + 1 == n.size() ? n[i] + 1 : n[i]);
    }
  } else {
    ADD_FAILURE() << "unknown kind " << kind;
  }
}

const std::map<std::string, TAnswerKind> kKinds = {
    {"integer", akInteger}, {"text", akText}, {"time", akTime}, {"choice", akChoice}, {"list", akIntegerList}};

}  // namespace

TEST(ContentThroughTheModel, EveryProblemLoadsAndJudgesItsOwnAnswer)
{
  const AnsiString dir = PathToAnsi(GameDir());
  TList* catalogue = new TList;
  LoadCatalogue(catalogue, dir);
  // The least catalogue is the sum of the three minimums checked at the end: 44 + 24 + 17 = 85.
  ASSERT_GE(catalogue->Count(), 85);
  int byDifficulty[3] = {};
  std::map<TAnswerKind, int> byKind;
  for (int i = 0; i < catalogue->Count(); ++i) {
    TProblem& problem = *static_cast<TProblem*>(catalogue->Get(i));
    const std::string section = std::to_string(problem.FId);
    SCOPED_TRACE("problem " + section);
    // Also keeps the index of the next line inside the three counters, so it must stop the test
    // rather than just report.
    ASSERT_LE(problem.FDifficulty, dfHard);
    ++byDifficulty[problem.FDifficulty];
    EXPECT_FALSE(problem.FName.empty());
    problem.LoadData();
    EXPECT_EQ(problem.FImage->Width(), 440);
    EXPECT_EQ(problem.FImage->Height(), 460);
    EXPECT_FALSE(problem.GetText().empty());
    EXPECT_FALSE(problem.GetAnswerText().empty());

    const Source src = ReadSource(PuzzleSources() / (section + ".txt"));
    ASSERT_EQ(problem.FAnswerKind, kKinds.at(src.keys.at("kind")));
    ++byKind[problem.FAnswerKind];
    ASSERT_GE(problem.FQuestions->Count(), 1);
    EXPECT_EQ(problem.FQuestions->Get(0), Utf8ToAnsi(src.keys.at("question")));
    const std::vector<std::string>& items = problem.FAnswerKind == akChoice ? src.choices : src.values;
    // Entry 0 is the question and the items follow it: four choices make five entries. A wrong
    // count stops the test before the loop could ask for an entry that is not there.
    ASSERT_EQ(problem.FQuestions->Count(), 1 + static_cast<int>(items.size()));
    for (size_t k = 0; k < items.size(); ++k)
      EXPECT_EQ(problem.FQuestions->Get(static_cast<int>(k + 1)), Utf8ToAnsi(items[k]));

    TAnswerBlock right, miss;
    Replies(src, right, miss);
    EXPECT_TRUE(problem.CheckAnswer(nullptr, right)) << "the source's own answer";
    EXPECT_FALSE(problem.CheckAnswer(nullptr, miss)) << "a near miss";
  }
  FreeCatalogue(catalogue);
  // A whole game deals 40 easy, 22 medium and 15 hard problems: every level has a real draw.
  EXPECT_GE(byDifficulty[dfEasy], 44);
  EXPECT_GE(byDifficulty[dfMedium], 24);
  EXPECT_GE(byDifficulty[dfHard], 17);
  EXPECT_EQ(byKind.size(), 5u) << "every answer kind is used";
}

// The answer dialog shows the question in a label 318 pixels wide that wraps the line and
// grows to at most 84 pixels, in the game font at 16 pixels: a question that needs more is cut
// off, and with it the form the reply must take.
TEST(ContentThroughTheModel, EveryQuestionFitsTheAnswerDialog)
{
  constexpr int kWidth = 318, kMaxHeight = 84;
  const AnsiString dir = PathToAnsi(GameDir());
  ASSERT_NE(AddFontResourceA(PathToAnsi(GameDir() / "Fonts" / "comic.ttf").c_str()), 0);
  TBitmap scratch;
  // DT_CALCRECT measures without drawing, so one pixel is enough to get a canvas with a font.
  scratch.SetSize(1, 1);
  TCanvas* canvas = scratch.Canvas();
  canvas->Font()->SetName("Comic Sans MS");
  // A negative height sets the size of the characters, not of the whole line cell.
  canvas->Font()->SetHeight(-16);
  TList* catalogue = new TList;
  LoadCatalogue(catalogue, dir);
  ASSERT_GE(catalogue->Count(), 1);
  for (int i = 0; i < catalogue->Count(); ++i) {
    TProblem& problem = *static_cast<TProblem*>(catalogue->Get(i));
    SCOPED_TRACE("problem " + std::to_string(problem.FId));
    problem.LoadData();
    const AnsiString question = problem.FQuestions->Get(0);
    // The width goes in through the rectangle: wrapped text then grows downwards, and Right moves
    // past 318 when a single word is too wide to wrap.
    TRect r(0, 0, kWidth, 0);
    DrawTextA(canvas->Handle(), question.c_str(), static_cast<int>(question.size()), &r,
              DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    EXPECT_LE(r.Bottom, kMaxHeight) << "the question takes " << r.Bottom << " px";
    EXPECT_LE(r.Right, kWidth + 1) << "a word of the question is " << r.Right << " px wide";
  }
  FreeCatalogue(catalogue);
  RemoveFontResourceA(PathToAnsi(GameDir() / "Fonts" / "comic.ttf").c_str());
}

TEST(ContentThroughTheModel, MediaModuleHasEveryResourceTheGameAsksFor)
{
  HMODULE module = LoadLibraryA((GameDir() / "Media.dll").string().c_str());
  ASSERT_NE(module, nullptr);
  for (const char* wave : {"CLICK", "ERROR", "LEVELUP", "TRUEANSWER", "FALSEANSWER"}) {
    HRSRC res = FindResourceA(module, wave, "WAVE");
    ASSERT_NE(res, nullptr) << wave;
    // 44 bytes are the plain WAV header, so a longer resource also holds samples.
    EXPECT_GT(SizeofResource(module, res), 44u) << wave;
  }
  for (const char* name : {"StartScreen", "GAMEPANEL", "TEXTURE", "ListPanel", "texture", "QUESTION",
                           "TRUEANSWERB", "FALSEANSWERB", "LEVELUP", "DIFF1", "DIFF2", "DIFF3", "COST10",
                           "COST20", "COST30", "COST40", "PRICE", "mDIFF1", "mDIFF2", "mDIFF3", "S1", "S2"}) {
    TBitmap b;
    EXPECT_NO_THROW(b.LoadFromResourceName(module, name)) << name;
    EXPECT_FALSE(b.Empty()) << name;
  }
  for (int logo = 1; logo <= 5; ++logo) {
    TBitmap b;
    EXPECT_NO_THROW(b.LoadFromResourceID(module, logo)) << logo;
    EXPECT_FALSE(b.Empty()) << logo;
    char name[256] = {};
    // LoadStringA returns the number of characters copied, which is 0 for a missing or an empty
    // string.
    EXPECT_GT(LoadStringA(module, static_cast<UINT>(logo), name, sizeof name), 0) << "string " << logo;
  }
  FreeLibrary(module);
}
