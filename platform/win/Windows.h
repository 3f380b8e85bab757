// The subset of the Windows API that the game calls: modules and resources, sound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../vcl/System.h"
#include "GlobalMemory.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;

// A resource name or type is a text or a number below 0x10000 carried in the pointer.
inline LPCSTR MAKEINTRESOURCEA(unsigned id)
{
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<Word>(id)));
}
#define MAKEINTRESOURCE MAKEINTRESOURCEA
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)

// Opens a resource module (a PE32 or PE32+ file). A bare name is looked for in the
// program's own folder first, then in the current directory. Null when the file is missing
// or is not a well-formed module; a malformed module never causes a read out of bounds.
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);

// Finds a resource by name or number (MAKEINTRESOURCE) and type; names compare without
// regard to case. Null when there is none.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's data; it stays valid until the module is freed.
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);
BOOL FreeResource(HGLOBAL data);
// Copies string `id` of the module's string tables into the buffer as 1251 text, cut to
// bufferMax - 1 characters and terminated; returns the number of characters copied
// (0 when there is no such string).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// Sound.
constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_FILENAME = 0x00020000;

// With SND_MEMORY, `sound` points at a complete WAVE file image. Playback is asynchronous:
// the call returns at once. A new sound cuts off the one playing; a null sound only stops
// it. Without an audio device the call is silent and still succeeds. Only memory images are
// played; other requests only stop the current sound and return false.
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// ==========================================================================================
// Windows, display modes, system colours, cursors, fonts, messages, the shell, message boxes
// and small geometry helpers. Values of the constants are the documented Windows ones.
// ==========================================================================================

#include "../vcl/Types.h"

struct HWND__;
using HWND = HWND__*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using INT = int;
using BYTE = Byte;
using WORD = Word;
using SHORT = std::int16_t;
using PVOID = void*;
using COLORREF = DWORD;  // 0x00BBGGRR
using LPPOINT = POINT*;
using LPRECT = RECT*;

constexpr COLORREF RGB(int r, int g, int b)
{
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---- Display modes ----------------------------------------------------------------------
// On X11 the modes are those of the primary output, switched through XRandR; the desktop mode
// is remembered at the first switch and brought back by ChangeDisplaySettingsA(nullptr, 0)
// (and at normal program exit). Where the display cannot switch (Wayland, no XRandR, Qt's
// offscreen platform) or TAZMERIN_DISPLAY=window is set, there is one 800x600 mode of 32 bits
// at 60 Hz, and "switching" to it leaves the desktop alone. Call from the window thread only.

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

struct POINTL {
  LONG x;
  LONG y;
};

// The display part of the Windows DEVMODE record (printer-only fields are left out).
struct DEVMODEA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  POINTL dmPosition;
  DWORD dmDisplayOrientation;
  DWORD dmDisplayFixedOutput;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
using DEVMODE = DEVMODEA;
using PDEVMODEA = DEVMODEA*;

constexpr DWORD DM_POSITION = 0x00000020;
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFE;

constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
constexpr DWORD CDS_TEST = 0x00000002;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;
constexpr DWORD CDS_GLOBAL = 0x00000008;
constexpr DWORD CDS_SET_PRIMARY = 0x00000010;
constexpr DWORD CDS_NORESET = 0x10000000;
constexpr DWORD CDS_RESET = 0x40000000;

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_RESTART = 1;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_NOTUPDATED = -3;
constexpr LONG DISP_CHANGE_BADFLAGS = -4;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

// Mode `modeNum` (0, 1, 2...) of the display, or the current mode (ENUM_CURRENT_SETTINGS),
// or the desktop mode (ENUM_REGISTRY_SETTINGS). Fills the record except dmSize and
// dmDriverExtra, which the caller sets; false past the last mode. There is one display: the
// device name is not looked at.
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNum, DEVMODEA* devMode);
// Switches to the enumerated mode that matches the fields named in dmFields (a field not
// named keeps its current value; a rate of 0 or 1 means any rate). CDS_TEST only checks.
// A null record with flags 0 returns to the desktop mode. The layer never makes a mode
// permanent: CDS_UPDATEREGISTRY is taken as a dynamic change.
LONG ChangeDisplaySettingsA(const DEVMODEA* devMode, DWORD flags);

// ---- System colours ---------------------------------------------------------------------
// The layer's own table of the 31 classic colours; SetSysColors changes this application's
// windows only, never the desktop's.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_BTNHILIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

// The colour of a display element; 0 for an index outside 0..30.
DWORD GetSysColor(int index);
// Sets `count` elements at once. All or nothing: false, with nothing changed, when a pointer
// is null or an index is outside 0..30. The top byte of each colour is ignored.
BOOL SetSysColors(int count, const INT* elements, const COLORREF* colors);

// ---- Cursors ----------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)

constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCL_HCURSOR = -12;
constexpr int GCL_HICON = -14;

// A system cursor (instance null, one of the IDC_ numbers). System cursors are shared:
// DestroyCursor leaves them alone. Cursors of modules are not supported (null).
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Reads a Windows cursor file (.cur, or an .ico taken with its centre as hot spot); the path
// is a game path, relative to the current directory. Of several images the one nearest the
// standard 32x32 size is taken, then the one of most colours. Null when the file is missing
// or malformed. Needs the application object.
HCURSOR LoadCursorFromFileA(LPCSTR fileName);
BOOL DestroyCursor(HCURSOR cursor);
// GCL_HCURSOR: sets the cursor of the window's class and returns the previous one. Handles are
// pointers here, so the value is pointer-sized (as SetClassLongPtr on 64-bit Windows).
// Other indexes, or a window the layer does not know, return 0.
ULONG_PTR SetClassLongA(HWND wnd, int index, LONG_PTR value);
inline ULONG_PTR SetClassLongA(HWND wnd, int index, HCURSOR cursor)
{
  return SetClassLongA(wnd, index, reinterpret_cast<LONG_PTR>(cursor));
}

// ---- Fonts and messages -----------------------------------------------------------------
constexpr UINT WM_FONTCHANGE = 0x001D;
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xFFFF));

// Registers a font file (a game path, relative to the current directory) with this
// application; returns the number of font families it added, 0 on failure. Adding the same
// file again only counts a reference. Needs the application object.
int AddFontResourceA(LPCSTR fileName);
// Takes back one AddFontResourceA of the file; non-zero on success, 0 when it was not added.
BOOL RemoveFontResourceA(LPCSTR fileName);
// Delivers a message to a window of this application and returns its answer; HWND_BROADCAST
// reaches every top-level window of this application, never another program's. Before the
// window layer is up (no windows exist) the call does nothing and returns 0.
LRESULT SendMessageA(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Geometry and input -----------------------------------------------------------------
// Left and top edges belong to the rectangle, right and bottom do not.
BOOL PtInRect(const RECT& rect, const POINT& pt);
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL InflateRect(RECT& rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL OffsetRect(RECT& rect, int dx, int dy);
BOOL OffsetRect(RECT* rect, int dx, int dy);
// The mouse position in screen coordinates.
BOOL GetCursorPos(POINT& pt);
BOOL GetCursorPos(POINT* pt);

constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT WHEEL_PAGESCROLL = 0xFFFFFFFF;
constexpr int WHEEL_DELTA = 120;
// SPI_GETWHEELSCROLLLINES writes the desktop's lines per wheel notch to the UINT at `pvParam`.
// Other actions are not supported (false).
BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

// ---- Message box ------------------------------------------------------------------------
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Shows a message box (texts in 1251, buttons labelled as on a Russian desktop) and returns
// the ID of the button chosen. Without an owner window (and without MB_TASKMODAL or
// MB_SYSTEMMODAL) the box blocks only its caller: the application's other windows stay
// usable, as on Windows. With an owner the box is modal to it. Esc or closing the box answers
// IDCANCEL when it has a Cancel button, IDNO for Yes/No, IDOK for a lone OK and IDABORT for
// Abort/Retry/Ignore. Where nobody can answer (no application object, or the offscreen
// platform without a test's hook) the text goes to the error output and the default button's
// ID is returned at once.
int MessageBoxA(HWND wnd, LPCSTR text, LPCSTR caption, UINT type);

// ---- Shell ------------------------------------------------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_PATH_NOT_FOUND = 3;
constexpr int ERROR_BAD_FORMAT = 11;
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_SHARE = 26;
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
constexpr int SE_ERR_DDETIMEOUT = 28;
constexpr int SE_ERR_DDEFAIL = 29;
constexpr int SE_ERR_DDEBUSY = 30;
constexpr int SE_ERR_NOASSOC = 31;
constexpr int SE_ERR_DLLNOTFOUND = 32;

// The verb "open" (or none): a URL ("http:", "mailto:"... or "www.") opens in the desktop's
// default program; an executable file starts as a new process, detached, in `directory`
// (the current directory when none), with `parameters` split as a Windows command line; any
// other existing file or folder opens in its default program. The program is started
// directly, never through a shell. Paths are game paths; a missing "name.exe" is also looked
// for as "name", the Linux way of naming programs. The result, cast to a number, is above 32
// on success, else SE_ERR_FNF, SE_ERR_PNF, SE_ERR_ACCESSDENIED, ERROR_BAD_FORMAT or
// SE_ERR_NOASSOC (an unknown verb, or no program for the URL). `showCmd` is not used.
HINSTANCE ShellExecuteA(HWND wnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCmd);

// ---- Modules ----------------------------------------------------------------------------
// The full path of the running program (module null) as game text, cut to size - 1
// characters and terminated; returns the number of characters copied, `size` when cut. Other
// modules are not supported (0).
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// ---- Device contexts, window messages and keys (the forms layer) -------------------------
#include "DeviceContext.h"
