/*
 * Brings the desktop into the state the game's windows expect, runs the application, and puts the
 * desktop back. RunPuzzles drives the order: TStartUp::Prepare, then the display mode, then the
 * two forms and the message loop, with Undo and DesktopMode on each way out. Prepare fills globals
 * that the forms read later (MediaModule, the sounds, CustomCursor), so it has to run before a
 * form is created.
 */
#include "PuzzlesRun.h"

#include "Forms.h"
#include "MessageBoxFormUnit.h"
#include "MyGameClasses.h"
#include "StartScreen.h"

namespace {

constexpr const char* kFontFile = "Fonts\\comic.ttf";  // relative to the current directory
// Index i here pairs with index i of kGameColours and SavedColours, so the three arrays must keep
// one order. A COLORREF is 0x00BBGGRR: 0xC4EDFD is red FD, green ED, blue C4.
constexpr INT kColourElements[2] = {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
// Selected text and highlighted items in black on the cream of the game's dialogs.
constexpr COLORREF kGameColours[2] = {0xC4EDFD, 0x000000};

struct TStartUp {
  const TPuzzlesSystem& Sys;
  COLORREF SavedColours[2] = {0, 0};
  bool Prepared = false;

  void Prepare()
  {
    MediaModule = Sys.LoadLibrary("Media.dll");
    auto sound = [&](const char* name) { return Sys.LoadResource(MediaModule, Sys.FindResource(MediaModule, name, "WAVE")); };
    ClickSound = sound("CLICK");
    ErrorSound = sound("ERROR");
    LevelUpSound = sound("LEVELUP");
    TrueAnswerSound = sound("TRUEANSWER");
    FalseAnswerSound = sound("FALSEANSWER");

    if (Sys.AddFontResource(kFontFile) != 0) Sys.SendMessage(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);

    // The user's colours are read before they are replaced; the other way round, Undo would write
    // the game's colours back.
    SavedColours[0] = Sys.GetSysColor(COLOR_HIGHLIGHT);
    SavedColours[1] = Sys.GetSysColor(COLOR_HIGHLIGHTTEXT);
    Sys.SetSysColors(2, kColourElements, kGameColours);
    // Until this is set Undo does nothing, so it cannot write the initial zeros of SavedColours,
    // black on black, to the system.
    Prepared = true;

    CustomCursor = Sys.LoadCursorFromFile("cursor.cur");
    Screen->SetCursors(crDefault, CustomCursor);
    Screen->SetCursors(crArrow, Screen->Cursors(crDefault));
    Screen->SetCursors(crHandPoint, Sys.LoadCursorFromFile("hand.cur"));
  }

  // Exit steps 1 to 4: the font, the colours, the sounds, the module.
  void Undo()
  {
    // Clearing the flag first makes a second call harmless, for example from the catch block after
    // the video-mode branch has already undone everything.
    if (!Prepared) return;
    Prepared = false;
    if (Sys.RemoveFontResource(kFontFile) != 0) Sys.SendMessage(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    Sys.SetSysColors(2, kColourElements, SavedColours);
    for (HGLOBAL* sound : {&ClickSound, &ErrorSound, &LevelUpSound, &TrueAnswerSound, &FalseAnswerSound}) {
      Sys.FreeResource(*sound);
      *sound = nullptr;
    }
    Sys.FreeLibrary(MediaModule);
    MediaModule = nullptr;
  }

  void DesktopMode() { Sys.ChangeDisplaySettings(nullptr, 0); }
};

}  // namespace

int RunPuzzles(const TPuzzlesSystem& System)
{
  TStartUp run{System};
  try {
    run.Prepare();
    // Calling an empty std::function throws, so the member is tested first and the start screen's
    // own function steps in.
    const bool switched = System.SetDisplayMode ? System.SetDisplayMode(800, 600) : SetDisplayMode(800, 600);
    if (!switched) {
      run.DesktopMode();
      System.MessageBox(nullptr, "Error changing video mode.", "Error", MB_ICONERROR);
      run.Undo();
      return 0;
    }
    Application->Initialize();
    Application->SetTitle("Tazmerin");
    Application->CreateForm(MainForm);
    // MainForm asks its closing question through this form, so it must exist before the loop
    // starts.
    Application->CreateForm(MessageBoxForm);
    Application->Run();
  } catch (...) {
    // Whatever ends the program early, the user's desktop is given back first.
    run.Undo();
    run.DesktopMode();
    Application->HandleException(std::current_exception());
    return 1;
  }
  run.Undo();
  run.DesktopMode();
  return 0;
}
