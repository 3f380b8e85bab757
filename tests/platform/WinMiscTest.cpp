// Rectangles, the mouse, the message box answered through its test hook, the shell's "open"
// of programs and links, and the program's own file name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FilePaths.h"
#include "SysUtils.h"
#include "TestUtil.h"
#include "WinMisc.h"
#include "Windows.h"

namespace fs = std::filesystem;

namespace {

// Lets the tests write Cyrillic in this UTF-8 source and still hand ANSI text to the functions
// under test.
AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }

// The left and top edges belong to the rectangle, the right and bottom ones do not. For (10, 20,
// 30, 40) the point (29, 39) is the last one inside, while (30, 20) and (10, 40) are already out.
TEST(RectTest, PointsOnTheEdges)
{
  const RECT r = Rect(10, 20, 30, 40);
  struct Case {
    int X, Y;
    bool In;
  } cases[] = {
      {10, 20, true},  {29, 39, true},  {30, 20, false}, {10, 40, false}, {9, 25, false},
      {15, 19, false}, {29, 20, true},  {10, 39, true},  {30, 40, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PtInRect(r, Point(c.X, c.Y)) != 0, c.In) << c.X << "," << c.Y;
    // The pointer overload must agree with the one above on the same points; it also has to accept
    // null, checked below.
    EXPECT_EQ(PtInRect(&r, Point(c.X, c.Y)) != 0, c.In) << c.X << "," << c.Y;
  }
  // With left equal to right no x satisfies 5 <= x < 5, although y = 6 does lie between 5 and 9.
  EXPECT_FALSE(PtInRect(Rect(5, 5, 5, 9), Point(5, 6)));  // empty
  EXPECT_FALSE(PtInRect(nullptr, Point(0, 0)));
}

// The steps build on each other, each starting from the rectangle the one before left. A negative
// amount shrinks: with dy = -3 the top goes from 20 to 23 and the bottom from 40 to 37.
TEST(RectTest, InflateAndOffset)
{
  RECT r = Rect(10, 20, 30, 40);
  EXPECT_TRUE(InflateRect(r, 2, -3));
  EXPECT_EQ(r, Rect(8, 23, 32, 37));
  EXPECT_TRUE(OffsetRect(&r, -8, 5));
  EXPECT_EQ(r, Rect(0, 28, 24, 42));
  // The width is 24 here, so taking 20 from both sides gives left 20 and right 4. The call still
  // reports success and does not clamp.
  EXPECT_TRUE(InflateRect(&r, -20, 0));  // may turn inside out, as on Windows
  EXPECT_EQ(r, Rect(20, 28, 4, 42));
  EXPECT_FALSE(InflateRect(nullptr, 1, 1));
  EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
}

TEST(InputTest, CursorPositionAndWheelLines)
{
  // Qt places the pointer and the Windows-style call must read back the same point.
  QCursor::setPos(123, 45);
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p, Point(123, 45));
  EXPECT_FALSE(GetCursorPos(nullptr));

  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  // The expected count comes from Qt's style hints instead of a fixed number, so the test holds
  // whatever the desktop's setting is.
  EXPECT_EQ(lines, static_cast<UINT>(QGuiApplication::styleHints()->wheelScrollLines()));
  EXPECT_EQ(SPI_GETWHEELSCROLLLINES, 104u);
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, nullptr, 0));
  // This other action is refused although the output pointer is valid.
  EXPECT_FALSE(SystemParametersInfoA(0x0030, 0, &lines, 0));
}

// ---- Message box ----

class MessageBoxTest : public ::testing::Test {
protected:
  // The hook and the resolver are set through free functions and capture locals of the test by
  // reference. Left in place they would outlive those locals, and the test that expects no hook
  // would find one.
  void TearDown() override
  {
    SetMessageBoxHook({});
    SetWindowWidgetResolver({});
  }
};

TEST_F(MessageBoxTest, ButtonsIconsAndAnswers)
{
  // One message box per row: the flags that go in, what the box must look like, how it is answered
  // and what the call must return.
  struct Case {
    UINT Type;
    std::vector<QMessageBox::StandardButton> Buttons;  // in order
    QMessageBox::Icon Icon;
    // The first button unless MB_DEFBUTTON2 or MB_DEFBUTTON3 moves it: with MB_OKCANCEL and
    // MB_DEFBUTTON2 it is Cancel.
    QMessageBox::StandardButton Default;
    QMessageBox::StandardButton Click;  // NoButton: press Esc
    // The same Qt button can mean different answers: Ignore gives IDIGNORE for MB_ABORTRETRYIGNORE
    // but IDCONTINUE for MB_CANCELTRYCONTINUE. Esc gives IDOK when OK is the sole button and IDNO
    // for a plain yes/no box.
    int Result;
  } cases[] = {
      {MB_ICONERROR, {QMessageBox::Ok}, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, IDOK},
      {MB_OK, {QMessageBox::Ok}, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::NoButton, IDOK},
      {MB_YESNO | MB_ICONINFORMATION, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Information,
       QMessageBox::Yes, QMessageBox::Yes, IDYES},
      {MB_YESNO | MB_ICONINFORMATION, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Information,
       QMessageBox::Yes, QMessageBox::No, IDNO},
      {MB_YESNO, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::NoIcon, QMessageBox::Yes,
       QMessageBox::NoButton, IDNO},
      {MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Warning,
       QMessageBox::Cancel, QMessageBox::NoButton, IDCANCEL},
      {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
       QMessageBox::Question, QMessageBox::Cancel, QMessageBox::No, IDNO},
      {MB_ABORTRETRYIGNORE, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, QMessageBox::NoIcon,
       QMessageBox::Abort, QMessageBox::Ignore, IDIGNORE},
      {MB_RETRYCANCEL, {QMessageBox::Retry, QMessageBox::Cancel}, QMessageBox::NoIcon, QMessageBox::Retry,
       QMessageBox::Retry, IDRETRY},
      {MB_CANCELTRYCONTINUE, {QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Ignore}, QMessageBox::NoIcon,
       QMessageBox::Cancel, QMessageBox::Ignore, IDCONTINUE},
  };
  for (const Case& c : cases) {
    // Names the row in failures, including those raised inside the hook.
    SCOPED_TRACE(c.Type);
    int shown = 0;
    // The hook runs inside MessageBoxA while the box is up, and must answer it by a click or by
    // Esc. Capturing by reference works because the call returns before the row's variables go
    // away.
    SetMessageBoxHook([&](QMessageBox& box) {
      ++shown;
      EXPECT_TRUE(box.isVisible());
      EXPECT_EQ(box.text(), QString::fromUtf8("Вы действительно хотите покинуть Tazmerin?"));
      EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Выход"));
      EXPECT_EQ(box.icon(), c.Icon);
      EXPECT_EQ(box.windowModality(), Qt::NonModal);  // no owner: the other windows stay usable
      std::vector<QMessageBox::StandardButton> buttons;
      for (QAbstractButton* b : box.buttons()) buttons.push_back(box.standardButton(b));
      EXPECT_EQ(buttons.size(), c.Buttons.size());
      EXPECT_EQ(box.defaultButton(), box.button(c.Default));
      if (c.Click == QMessageBox::NoButton) {
        // The key goes straight to the box, so the test does not depend on which window has the
        // focus.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &esc);
      } else
        box.button(c.Click)->click();
    });
    EXPECT_EQ(MessageBoxA(nullptr, A("Вы действительно хотите покинуть Tazmerin?").c_str(), A("Выход").c_str(), c.Type),
              c.Result);
    // Without this count a hook that never ran would let its checks pass unnoticed.
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(MessageBoxTest, RussianButtonTextsAndAnOwnerMakesItModal)
{
  QWidget owner;
  owner.show();
  // The number is arbitrary and is not used as an address here; the resolver below gives it its
  // meaning by mapping it to the widget.
  HWND ownerHandle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x42));
  SetWindowWidgetResolver([&](HWND w) { return w == ownerHandle ? &owner : nullptr; });
  SetMessageBoxHook([&](QMessageBox& box) {
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("Да"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("Нет"));
    EXPECT_EQ(box.parentWidget(), &owner);
    // With an owner the box blocks that window, in contrast to the non-modal box shown without
    // one.
    EXPECT_EQ(box.windowModality(), Qt::WindowModal);
    box.button(QMessageBox::No)->click();
  });
  EXPECT_EQ(MessageBoxA(ownerHandle, "?", "Q", MB_YESNO), IDNO);
}

TEST_F(MessageBoxTest, WithoutAHookOffscreenItAnswersTheDefaultAtOnce)
{
  // The immediate answer is expected on the offscreen platform, so on another one the test stops
  // here before it opens a box.
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_EQ(MessageBoxA(nullptr, "Error changing video mode.", "Error", MB_ICONERROR), IDOK);
  // MB_DEFBUTTON2 makes No the default, which shows that the answer follows the flag and is not
  // simply the first button.
  EXPECT_EQ(MessageBoxA(nullptr, "?", "Q", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

// ---- Shell ----

int Code(HINSTANCE h) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(h)); }

// Prepends the shell line so that the file can be executed directly, then sets the execute bits,
// without which it could not be started.
void WriteScript(const fs::path& path, const std::string& body)
{
  WriteFileText(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

// Waits for a started program to leave its file.
std::string WaitForFile(const fs::path& path)
{
  // Polls up to 1000 times at 10 ms, about ten seconds. A program that never writes gives an empty
  // string, so the comparison fails instead of hanging. Existence is the signal for completeness,
  // so scripts must write under a temporary name and rename.
  for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(path) ? ReadFileText(path) : std::string();
}

// Replaces the opener of links by one that records the URL, so no real program is started for them
// and tests can check what was asked for.
class ShellTest : public ::testing::Test {
protected:
  TempDir dir{"shell"};
  std::vector<QUrl> opened;
  // What the recording opener reports back; false plays a system that has no program for the link.
  bool openResult = true;

  void SetUp() override
  {
    // The handler holds a pointer to this fixture, so TearDown has to remove it before the fixture
    // is destroyed.
    SetOpenUrlHandler([this](const QUrl& url) {
      opened.push_back(url);
      return openResult;
    });
  }
  void TearDown() override { SetOpenUrlHandler({}); }
  // Appends the rest as it is, so callers bring their own separator, in either style: "\\game" or
  // "/x".
  AnsiString Game(const std::string& rest) const { return PathToAnsi(dir.Path()) + rest; }
};

// The script on disk is called Puzzles, while the call asks for Puzzles.exe with backslashes: the
// start has to cope with both the path style and the extension.
TEST_F(ShellTest, StartsAProgramInTheGivenFolderWithItsParameters)
{
  fs::create_directories(dir / "game");
  fs::create_directories(dir / "elsewhere");
  // Writes where it runs and what it was given, one argument a line.
  // Each file is written whole and then renamed, so it is complete once it exists.
  WriteScript(dir / "game" / "Puzzles",
              "pwd > w.tmp && mv w.tmp \"$1\"\nshift\nfor a in \"$@\"; do echo \"$a\"; done > a.tmp && mv a.tmp args.txt\n");
  const fs::path oldCwd = fs::current_path();
  // An unrelated current folder shows that the program's folder comes from the argument and is not
  // inherited from the caller.
  fs::current_path(dir / "elsewhere");

  // The game's own way: "Puzzles.exe" by its full Windows-style path, no parameters beyond
  // the file to write.
  HINSTANCE h = ShellExecuteA(nullptr, "open", Game("\\game\\Puzzles.exe").c_str(),
                              "where.txt \"two words\" a\\\"b \"\"", Game("\\game").c_str(), SW_SHOW);
  // The current folder belongs to the whole process, so it is put back before anything else relies
  // on it.
  fs::current_path(oldCwd);
  // Values above 32 mean success by the Windows convention; the error codes lie at or below it.
  EXPECT_GT(Code(h), 32);
  EXPECT_EQ(WaitForFile(dir / "game" / "where.txt"), (dir / "game").string() + "\n");
  // The script uses up where.txt as its first argument and shifts it away. The rest arrive as two
  // words, a"b and an empty argument, which is the blank line at the end.
  EXPECT_EQ(WaitForFile(dir / "game" / "args.txt"), "two words\na\"b\n\n");
}

TEST_F(ShellTest, NamesCannotChangeWhatRuns)
{
  // A program whose name is full of shell syntax still runs as itself and nothing else.
  const std::string odd = "a b;touch PWNED;'q\"$(touch PWNED2)`touch PWNED3`&.sh";
  // The marker has a relative name, so it appears in the temporary folder because that is passed
  // as the working folder.
  WriteScript(dir / odd, "echo ran > m.tmp && mv m.tmp marker.txt\n");
  EXPECT_GT(Code(ShellExecuteA(nullptr, "open", Game("/" + odd).c_str(), "; touch PWNED4", Game("").c_str(), SW_SHOW)),
            32);
  EXPECT_EQ(WaitForFile(dir / "marker.txt"), "ran\n");

  // And a name that is not there runs nothing at all.
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", Game("/x; touch PWNED5").c_str(), nullptr, Game("").c_str(), SW_SHOW)),
            SE_ERR_FNF);
  // The absence of a file cannot be waited for, so a wrongly started command gets a moment to
  // leave its trace first.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const char* pwned : {"PWNED", "PWNED2", "PWNED3", "PWNED4", "PWNED5"}) {
    EXPECT_FALSE(fs::exists(dir / pwned)) << pwned;
    // A stray command might have run in the caller's folder instead of the given one, so both are
    // searched.
    EXPECT_FALSE(fs::exists(fs::current_path() / pwned)) << pwned;
  }
}

TEST_F(ShellTest, Failures)
{
  fs::create_directories(dir / "d");
  // A program that would start, so the rows using it can fail only by their verb or working
  // folder.
  WriteScript(dir / "d" / "ok", "true\n");
  WriteFileText(dir / "d" / "garbage", "\x01\x02 no program here");
  // Executable on purpose: the refusal must come from the content and not from missing permission.
  chmod((dir / "d" / "garbage").c_str(), 0755);
  struct Case {
    const char* What;
    const char* Verb;
    std::string File;
    // Empty here becomes a null working folder in the call, not an empty string.
    std::string Dir;
    int Result;
  } cases[] = {
      {"missing file", "open", "\\d\\missing.exe", "", SE_ERR_FNF},
      {"missing folder", "open", "\\nowhere\\game.exe", "", SE_ERR_PNF},
      {"missing working folder", "open", "\\d\\ok", "\\nowhere", SE_ERR_PNF},
      {"unknown verb", "print", "\\d\\ok", "", SE_ERR_NOASSOC},
      {"not a program", "open", "\\d\\garbage", "", ERROR_BAD_FORMAT},
  };
  for (const Case& c : cases) {
    const AnsiString file = Game(c.File);
    const AnsiString wd = c.Dir.empty() ? AnsiString() : Game(c.Dir);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.Verb, file.c_str(), nullptr, wd.empty() ? nullptr : wd.c_str(), SW_SHOW)),
              c.Result)
        << c.What;
  }
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
  // Failing local files must not fall through to the opener of links.
  EXPECT_TRUE(opened.empty());
}

TEST_F(ShellTest, LinksAndDocumentsOpenInTheirDefaultPrograms)
{
  WriteFileText(dir / "readme.txt", "text");
  struct Case {
    std::string File;
    QUrl Url;
  } cases[] = {
      {"http://tazmerin.example/index.html", QUrl("http://tazmerin.example/index.html")},
      {"mailto:info@tazmerin.example", QUrl("mailto:info@tazmerin.example")},
      {"www.tazmerin.example", QUrl("http://www.tazmerin.example")},
      {PathToAnsi(dir / "readme.txt"), QUrl::fromLocalFile(QString::fromStdString((dir / "readme.txt").string()))},
      {PathToAnsi(dir.Path()), QUrl::fromLocalFile(QString::fromStdString(dir.Str()))},
  };
  for (const Case& c : cases) {
    opened.clear();
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", c.File.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32) << c.File;
    // Stops the test if nothing was recorded, because the next line reads the first element.
    ASSERT_EQ(opened.size(), 1u) << c.File;
    EXPECT_EQ(opened[0], c.Url) << c.File;
  }
  openResult = false;  // no program for the link
  EXPECT_EQ(Code(ShellExecuteA(nullptr, nullptr, "mailto:x@y.example", nullptr, nullptr, SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
  // The opener records a URL even when it reports failure, so the mail link has to be cleared
  // before the check below.
  opened.clear();
  // A drive letter is no scheme.
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "C:\\Games\\Puzzles.exe", nullptr, nullptr, SW_SHOW)), SE_ERR_PNF);
  EXPECT_TRUE(opened.empty());
}

// Backslashes are literal unless a quote follows: a\\b keeps both, a\"b gives a"b, and in a\\"b c"
// the pair becomes one backslash and the quote opens a quoted part. Quotes inside a word do not
// split it, and a doubled quote within quotes gives one quote. A blank line has no arguments, but
// "" is one empty argument.
TEST(CommandLineTest, SplitLikeWindows)
{
  struct Case {
    const char* Line;
    std::vector<AnsiString> Args;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"a\\\\b", {"a\\\\b"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"C:\\Program Files\\x", {"C:\\Program", "Files\\x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Args) << c.Line;
}

TEST(ModuleFileNameTest, ProgramFileName)
{
  char buf[4096];
  const AnsiString self = ParamStr(0);
  ASSERT_FALSE(self.empty());
  // The result counts the characters without the terminating zero.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), self.size());
  EXPECT_EQ(AnsiString(buf), self);

  char small[5];
  // Five bytes hold four characters and the terminating zero; the returned size equal to the
  // buffer's tells the caller that the name was cut.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);  // cut, as Windows reports it
  EXPECT_EQ(AnsiString(small), self.substr(0, 4));
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 0), 0u);
}

}  // namespace
