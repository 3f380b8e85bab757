// The game's display mode choice and the program block's start-up and exit, on a scripted
// display and with every system call of the block watched.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include <QMessageBox>

#include "DisplayModes.h"
#include "GameFixture.h"
#include "MessageBoxFormUnit.h"
#include "MyGameClasses.h"
#include "PuzzlesRun.h"
#include "StartScreen.h"
#include "VclHooks.h"
#include "Windows.h"
#include "WinMisc.h"

namespace {

// Feeds scripted display records to the mode choice and the program block, then compares the calls
// that result. SetDisplayModeTest checks the fields of each recorded change request against a
// table. StartUpTest gives RunPuzzles a TPuzzlesSystem of logging lambdas, and its scripted
// display writes to the same Log, so one list comparison covers the order of both. The block fills
// and clears the globals the fixture already loaded, so SetUp sets them aside before a run and
// TearDown puts them back before the base teardown.
DEVMODEA Mode(DWORD w, DWORD h, DWORD bits, DWORD rate, DWORD flags = 0)
{
  DEVMODEA m{};
  m.dmSize = sizeof m;
  m.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS;
  m.dmPelsWidth = w;
  m.dmPelsHeight = h;
  m.dmBitsPerPel = bits;
  m.dmDisplayFrequency = rate;
  m.dmDisplayFlags = flags;
  return m;
}

// One ChangeDisplaySettingsA as the display saw it.
struct TAsked {
  DWORD Bits, Rate, Fields, Marker;
  // Lets EXPECT_EQ compare whole vectors of requests, so a missing, extra or reordered call fails
  // too.
  friend bool operator==(const TAsked&, const TAsked&) = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. std::dec
// undoes std::hex, or the marker would print in hexadecimal.
void PrintTo(const TAsked& a, std::ostream* os)
{
  *os << "{" << a.Bits << " bits, " << a.Rate << " Hz, fields 0x" << std::hex << a.Fields << std::dec << ", #"
      << a.Marker << "}";
}

constexpr DWORD kAll = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS;
// DM_BITSPERPEL 0x40000, DM_PELSWIDTH 0x80000 and DM_PELSHEIGHT 0x100000 added up. The frequency
// bit is clear, so a rate still standing in the record is not asked for.
constexpr DWORD kSizeAndDepth = 0x1C0000;

class SetDisplayModeTest : public ::testing::Test {
protected:
  void TearDown() override { ResetDisplayModes(); }
};

TEST_F(SetDisplayModeTest, ChoosesByRateThenDepthInEnumerationOrder)
{
  // The marker (dmDisplayFlags) tells which enumerated record was passed on.
  auto refuseRateAbove = [](DWORD limit) {
    // Refuses only while the frequency bit is set. With a limit of 60, the request for 85 Hz
    // fails, and the retry passes although its record still holds 85, because its fields are
    // 0x1C0000. The limit is captured by value since the outer call has returned by the time this
    // runs.
    return [limit](const DEVMODEA* m, DWORD) {
      return m && (m->dmFields & DM_DISPLAYFREQUENCY) && m->dmDisplayFrequency > limit ? DISP_CHANGE_FAILED
                                                                                       : DISP_CHANGE_SUCCESSFUL;
    };
  };
  auto refuseAll = [](const DEVMODEA*, DWORD) { return DISP_CHANGE_FAILED; };
  auto acceptAll = [](const DEVMODEA*, DWORD) { return DISP_CHANGE_SUCCESSFUL; };
  struct Case {
    const char* Name;
    std::vector<DEVMODEA> Modes;
    // Left empty, it stands for acceptAll, which the loop puts in.
    TDisplayChangeDecider Decide;
    bool Result;
    std::vector<TAsked> Asked;
  };
  // The results fit a running choice that starts at zero rate and depth and takes a later 800 x
  // 600 mode when either value is greater than the kept one. In the third case 16 bits at 75 Hz
  // gives way to 32 at 60 for its depth, and that to 24 at 70 for its rate, so the last one wins
  // although it is not the deepest or the fastest.
  const Case cases[] = {
      {"deepest of the fastest",
       {Mode(800, 600, 16, 60, 1), Mode(800, 600, 16, 75, 2), Mode(800, 600, 32, 60, 3), Mode(800, 600, 32, 75, 4)},
       {}, true, {{32, 75, kAll, 4}}},
      {"a faster shallower mode replaces a deeper one, capped at 85, then asked without its rate",
       {Mode(800, 600, 32, 60, 1), Mode(800, 600, 16, 100, 2)}, refuseRateAbove(60), true,
       {{16, 85, kAll, 2}, {16, 85, kSizeAndDepth, 2}}},
      {"a deeper slower mode replaces a faster one, and brings its own rate",
       {Mode(800, 600, 16, 75, 1), Mode(800, 600, 32, 60, 2), Mode(800, 600, 24, 70, 3)}, {}, true,
       {{24, 70, kAll, 3}}},
      {"the first of two equal modes stays", {Mode(800, 600, 32, 60, 1), Mode(800, 600, 32, 60, 2)}, {}, true,
       {{32, 60, kAll, 1}}},
      {"90 Hz is asked for at 85", {Mode(800, 600, 32, 90, 1)}, {}, true, {{32, 85, kAll, 1}}},
      {"85 Hz is asked for at 85", {Mode(800, 600, 32, 85, 1)}, {}, true, {{32, 85, kAll, 1}}},
      {"rates compare unsigned", {Mode(800, 600, 32, 60, 1), Mode(800, 600, 16, 0xFFFFFFFF, 2)}, {}, true,
       {{16, 85, kAll, 2}}},
      {"no rate and a depth is enough (a virtual X server)", {Mode(800, 600, 24, 0, 1)}, {}, true,
       {{24, 0, kAll, 1}}},
      {"other sizes are never taken", {Mode(1024, 768, 32, 100, 1), Mode(800, 601, 32, 85, 2), Mode(800, 600, 8, 60, 3)},
       {}, true, {{8, 60, kAll, 3}}},
      {"no second try after the second failure", {Mode(800, 600, 32, 60, 1)}, refuseAll, false,
       {{32, 60, kAll, 1}, {32, 60, kSizeAndDepth, 1}}},
      {"no 800 x 600 mode: nothing is changed", {Mode(1024, 768, 32, 60, 1), Mode(640, 480, 32, 60, 2)}, {}, false, {}},
      {"a mode of neither rate nor depth is never kept", {Mode(800, 600, 0, 0, 1)}, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The exact comparison at the end of the pass relies on this call starting a fresh record of
    // changes.
    SetScriptedDisplayModes(c.Modes, c.Decide ? c.Decide : TDisplayChangeDecider(acceptAll));
    EXPECT_EQ(SetDisplayMode(800, 600), c.Result);
    std::vector<TAsked> asked;
    for (const TDisplayChangeCall& call : ScriptedDisplayChanges()) {
      // A call without a mode has no record to read, so the test stops here instead of checking
      // its fields.
      ASSERT_TRUE(call.HasMode);
      EXPECT_EQ(call.Flags, 0u) << "never written to the registry";
      EXPECT_EQ(call.Mode.dmPelsWidth, 800u);
      EXPECT_EQ(call.Mode.dmPelsHeight, 600u);
      asked.push_back({call.Mode.dmBitsPerPel, call.Mode.dmDisplayFrequency, call.Mode.dmFields,
                       call.Mode.dmDisplayFlags});
    }
    EXPECT_EQ(asked, c.Asked);
  }
}

// ---- The program block ----------------------------------------------------------------------

class StartUpTest : public GameTest {
protected:
  std::vector<std::string> Log;
  TPuzzlesSystem Sys;
  // What the fixture loaded; the program block fills and frees these globals itself.
  HMODULE Media = nullptr;
  // Handles in the order of the globals arrays in SetUp and TearDown. Both arrays must keep the
  // same order, or sounds come back under the wrong names.
  HGLOBAL Sounds[5] = {};
  TMessageBoxForm* SharedBox = nullptr;

  void SetUp() override
  {
    GameTest::SetUp();
    Media = MediaModule;
    HGLOBAL* globals[5] = {&ClickSound, &ErrorSound, &LevelUpSound, &TrueAnswerSound, &FalseAnswerSound};
    for (int i = 0; i < 5; ++i) Sounds[i] = *globals[i];
    SharedBox = MessageBoxForm;
    SharedBox->SetName("");  // the block makes its own, under the same name
    RestartApplication();
    // The start-up test polls this pointer to learn that the block has made its form, and the
    // failure test expects it to stay null.
    MainForm = nullptr;

    auto& log = Log;
    // A resource name can be an integer id carried in the pointer. Building a string from it would
    // read memory at that small address, so an id of 10 is logged as "10".
    auto name = [](LPCSTR s) { return IS_INTRESOURCE(s) ? std::to_string(reinterpret_cast<std::uintptr_t>(s)) : std::string(s); };
    Sys.LoadLibrary = [&log](LPCSTR f) { log.push_back(std::string("LoadLibrary ") + f); return LoadLibraryA(f); };
    Sys.FindResource = [&log, name](HMODULE m, LPCSTR n, LPCSTR t) {
      log.push_back("FindResource " + name(n) + " " + name(t));
      return FindResourceA(m, n, t);
    };
    // Not logged, so Preparation lists only the FindResource call for each sound.
    Sys.LoadResource = [](HMODULE m, HRSRC r) { return LoadResource(m, r); };
    // A null handle gets its own text. Undo expects five plain entries, so a sound that was never
    // loaded shows up as a mismatch.
    Sys.FreeResource = [&log](HGLOBAL g) { log.push_back(g ? "FreeResource" : "FreeResource null"); return FreeResource(g); };
    Sys.FreeLibrary = [&log](HMODULE m) { log.push_back("FreeLibrary"); return FreeLibrary(m); };
    Sys.AddFontResource = [&log](LPCSTR f) { log.push_back(std::string("AddFont ") + f); return AddFontResourceA(f); };
    Sys.RemoveFontResource = [&log](LPCSTR f) { log.push_back(std::string("RemoveFont ") + f); return RemoveFontResourceA(f); };
    // Anything but the font broadcast is logged as "SendMessage", which no expected list contains,
    // so a stray message fails the test.
    Sys.SendMessage = [&log](HWND w, UINT msg, WPARAM a, LPARAM b) {
      log.push_back(w == HWND_BROADCAST && msg == WM_FONTCHANGE ? "broadcast WM_FONTCHANGE" : "SendMessage");
      return SendMessageA(w, msg, a, b);
    };
    Sys.GetSysColor = [&log](int i) { log.push_back("GetSysColor " + std::to_string(i)); return GetSysColor(i); };
    Sys.SetSysColors = [&log](int n, const INT* e, const COLORREF* c) {
      std::string s = "SetSysColors";
      for (int i = 0; i < n; ++i) s += " " + std::to_string(e[i]) + "=" + std::to_string(c[i]);
      log.push_back(s);
      return SetSysColors(n, e, c);
    };
    Sys.LoadCursorFromFile = [&log](LPCSTR f) { log.push_back(std::string("LoadCursor ") + f); return LoadCursorFromFileA(f); };
    // Shows nothing and answers IDOK at once, since a real box would block the run. The "owned "
    // prefix makes an owner window visible in the log.
    Sys.MessageBox = [&log](HWND w, LPCSTR text, LPCSTR caption, UINT type) {
      log.push_back(std::string("MessageBox ") + (w ? "owned " : "") + text + " | " + caption + " | " + std::to_string(type));
      return IDOK;
    };
  }

  void TearDown() override
  {
    if (MainForm) FreeAndNil(MainForm);
    // Freed only when it is the block's own box. Freeing the fixture's box here would leave
    // SharedBox dangling for the lines below.
    if (MessageBoxForm != SharedBox) FreeAndNil(MessageBoxForm);
    MessageBoxForm = SharedBox;
    // The name can go back only now that the block's box, which used the same one, is gone.
    SharedBox->SetName("MessageBoxForm");
    MediaModule = Media;
    HGLOBAL* globals[5] = {&ClickSound, &ErrorSound, &LevelUpSound, &TrueAnswerSound, &FalseAnswerSound};
    for (int i = 0; i < 5; ++i) *globals[i] = Sounds[i];
    RestartApplication();
    ResetDisplayModes();
    GameTest::TearDown();
  }

  // The display logs its own changes into the same list.
  void ScriptDisplay(std::vector<DEVMODEA> modes)
  {
    // A null mode is the request to return to the desktop settings. The closure holds this
    // fixture, so TearDown must reset the display before the fixture is destroyed.
    SetScriptedDisplayModes(std::move(modes), [this](const DEVMODEA* m, DWORD) {
      Log.push_back(m ? "switch " + std::to_string(m->dmPelsWidth) + "x" + std::to_string(m->dmPelsHeight) : "desktop mode");
      return DISP_CHANGE_SUCCESSFUL;
    });
  }

  static std::vector<std::string> Preparation()
  {
    // Elements 13 and 14 are COLOR_HIGHLIGHT and COLOR_HIGHLIGHTTEXT. A COLORREF is 0x00BBGGRR, so
    // 0xC4EDFD is red 0xFD, green 0xED, blue 0xC4, logged as 12905981.
    const std::string colours = "SetSysColors 13=" + std::to_string(0xC4EDFD) + " 14=0";
    return {"LoadLibrary Media.dll",
            "FindResource CLICK WAVE",
            "FindResource ERROR WAVE",
            "FindResource LEVELUP WAVE",
            "FindResource TRUEANSWER WAVE",
            "FindResource FALSEANSWER WAVE",
            "AddFont Fonts\\comic.ttf",
            "broadcast WM_FONTCHANGE",
            "GetSysColor 13",
            "GetSysColor 14",
            colours,
            "LoadCursor cursor.cur",
            "LoadCursor hand.cur"};
  }

  // The colours must be read before the run, because the block changes them. The sounds are freed
  // before the library that holds them. The return to the desktop mode is left out, as its place
  // differs between the tests.
  std::vector<std::string> Undo(COLORREF highlight, COLORREF highlightText) const
  {
    return {"RemoveFont Fonts\\comic.ttf", "broadcast WM_FONTCHANGE",
            "SetSysColors 13=" + std::to_string(highlight) + " 14=" + std::to_string(highlightText),
            "FreeResource", "FreeResource", "FreeResource", "FreeResource", "FreeResource", "FreeLibrary"};
  }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(StartUpTest, RunsTheStartScreenAndUndoesEverythingInOrder)
{
  ScriptDisplay({Mode(1024, 768, 32, 60), Mode(800, 600, 32, 60)});
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  // These locals keep what was seen during the run, for checking after RunPuzzles has returned and
  // undone its changes.
  TMessageBoxForm* boxWhileRunning = nullptr;
  bool mainIsStartScreen = false, cursorsSet = false;
  AnsiString title;
  COLORREF gameHighlight = 0;
  // Once the loop runs: look, then leave as a user does (Esc, then "Да").
  std::function<void()> whenRunning = [&] {
    // The form may not be up when the first timer fires, so the function queues itself again every
    // 10 ms. It captures itself by reference and must outlive the loop, which it does as a local
    // of the test.
    if (!MainForm || !MainForm->Visible()) {
      QTimer::singleShot(10, whenRunning);
      return;
    }
    Log.push_back("running");
    boxWhileRunning = MessageBoxForm;
    mainIsStartScreen = Application->MainForm() == MainForm;
    title = Application->Title();
    gameHighlight = GetSysColor(COLOR_HIGHLIGHT);
    cursorsSet = CustomCursor != nullptr && Screen->Cursors(crDefault) == CustomCursor &&
                 Screen->Cursors(crArrow) == CustomCursor && Screen->Cursors(crHandPoint) != CustomCursor;
    // Set up before Escape is pressed, because the key opens a modal question that then waits for
    // an answer.
    WhenModal([](TForm* f) { PressKey(f, Qt::Key_Return); });
    PressKey(MainForm, Qt::Key_Escape);
  };
  // Only queued here. It fires once the block runs an event loop.
  QTimer::singleShot(0, whenRunning);
  EXPECT_EQ(RunPuzzles(Sys), 0);

  const std::vector<std::string> want = Preparation() + std::vector<std::string>{"switch 800x600", "running"} +
                                        Undo(highlight, highlightText) + std::vector<std::string>{"desktop mode"};
  EXPECT_EQ(Log, want);
  EXPECT_TRUE(mainIsStartScreen);
  EXPECT_EQ(title, "Tazmerin");
  EXPECT_NE(boxWhileRunning, SharedBox) << "the block makes the shared message box";
  EXPECT_EQ(gameHighlight, 0xC4EDFDu);
  EXPECT_TRUE(cursorsSet);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), highlight);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), highlightText);
  EXPECT_EQ(MediaModule, nullptr);
  EXPECT_EQ(ClickSound, nullptr);
}

TEST_F(StartUpTest, WithoutAnEightHundredModeShowsTheErrorAndCreatesNoWindow)
{
  // Both passes share one fixture without a new SetUp. The font pass comes first because the
  // replaced lambdas stay in Sys.
  for (bool font : {true, false}) {
    SCOPED_TRACE(font ? "font present" : "font missing");
    Log.clear();
    if (!font) {
      // Zero means no font was added. The attempt is still logged, so only the broadcasts drop out
      // of the expected list.
      Sys.AddFontResource = [this](LPCSTR f) { Log.push_back(std::string("AddFont ") + f); return 0; };
      Sys.RemoveFontResource = [this](LPCSTR f) { Log.push_back(std::string("RemoveFont ") + f); return FALSE; };
    }
    ScriptDisplay({Mode(1024, 768, 32, 60), Mode(640, 480, 32, 60)});
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const int forms = Screen->FormCount();
    EXPECT_EQ(RunPuzzles(Sys), 0);

    // The desktop mode comes back before the message appears. The 16 is MB_ICONERROR with a plain
    // OK button, and the missing "owned " means no owner window.
    std::vector<std::string> want = Preparation() +
                                    std::vector<std::string>{"desktop mode",
                                                             "MessageBox Error changing video mode. | Error | 16"} +
                                    Undo(highlight, highlightText);
    if (!font) {
      // No font added: no broadcast either way.
      std::erase(want, "broadcast WM_FONTCHANGE");
    }
    EXPECT_EQ(Log, want);
    EXPECT_EQ(Screen->FormCount(), forms);
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(MessageBoxForm, SharedBox);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), highlight);
  }
}

// An error that ends the block early still gives the desktop back, and is reported.
TEST_F(StartUpTest, AnUnexpectedErrorStillUndoesTheChanges)
{
  ScriptDisplay({Mode(800, 600, 32, 60)});
  // Replaces the whole mode choice, so the scripted display sees only the return to the desktop.
  Sys.SetDisplayMode = [](Word, Word) -> bool { throw Exception("broken display"); };
  std::string reported;
  SetMessageBoxHook([&](QMessageBox& box) {
    reported = box.text().toStdString();
    box.close();
  });
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(RunPuzzles(Sys), 1);
  // The hook refers to a local string, so it is removed before the test ends.
  SetMessageBoxHook({});
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), highlight);
  // Calling back() on an empty log would be undefined, so the test stops first.
  ASSERT_GE(Log.size(), 2u);
  EXPECT_EQ(Log.back(), "desktop mode");
  // The reported text ends in a full stop that the thrown message lacks.
  EXPECT_EQ(reported, "broken display.");
}

}  // namespace
