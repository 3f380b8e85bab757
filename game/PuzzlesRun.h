// The game's program block: everything the windows take for granted (the media module and
// its sounds, the font, two system colours, the cursors, the 800 x 600 display mode), the
// application with its two windows and the message loop, then the undoing of what it changed.
#pragma once

#include <functional>

#include "Windows.h"

// The system calls the program block makes, so that a test can watch their order. Each
// member starts as the platform's own function.
struct TPuzzlesSystem {
  std::function<HMODULE(LPCSTR)> LoadLibrary = LoadLibraryA;
  std::function<HRSRC(HMODULE, LPCSTR, LPCSTR)> FindResource = FindResourceA;
  std::function<HGLOBAL(HMODULE, HRSRC)> LoadResource = ::LoadResource;
  std::function<BOOL(HGLOBAL)> FreeResource = ::FreeResource;
  std::function<BOOL(HMODULE)> FreeLibrary = ::FreeLibrary;
  std::function<int(LPCSTR)> AddFontResource = AddFontResourceA;
  std::function<BOOL(LPCSTR)> RemoveFontResource = RemoveFontResourceA;
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> SendMessage = SendMessageA;
  std::function<DWORD(int)> GetSysColor = ::GetSysColor;
  std::function<BOOL(int, const INT*, const COLORREF*)> SetSysColors = ::SetSysColors;
  std::function<HCURSOR(LPCSTR)> LoadCursorFromFile = LoadCursorFromFileA;
  std::function<bool(Word, Word)> SetDisplayMode;  // the start screen's, when left empty
  std::function<LONG(const DEVMODEA*, DWORD)> ChangeDisplaySettings = ChangeDisplaySettingsA;
  std::function<int(HWND, LPCSTR, LPCSTR, UINT)> MessageBox = MessageBoxA;
};

// Runs the game from start-up to exit and returns the exit code: 0 after a normal exit and
// after the video-mode error alike. The toolkit is initialised first (InitializeToolkit).
int RunPuzzles(const TPuzzlesSystem& System = TPuzzlesSystem());
