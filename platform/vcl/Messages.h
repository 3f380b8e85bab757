// Window messages: the message record, the Windows message numbers the controls handle, and
// the class library's own notifications (CM_) that controls send each other.
//
// A message goes to a control through Perform (synchronously) or SendMessageA (by window
// handle). It passes the control's WndProc, then Dispatch, which calls the handler of that
// message, or DefaultHandler when there is none. See Controls.h for how to handle one.
#pragma once

#include "../win/Windows.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// ---- Windows messages (documented values) ----------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
// WM_FONTCHANGE (0x001D) is declared in Windows.h.
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Key state flags in the WParam of mouse messages (low word of WM_MOUSEWHEEL's WParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_SIZE WParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Answers to WM_GETDLGCODE: the keys a control wants for itself rather than for the
// form's keyboard navigation.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- The class library's notifications -----------------------------------------------------
// Sent by the layer when the class library would; a control's default handling of each is
// described beside it. WParam/LParam are 0 unless said otherwise.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 1;      // Enabled changed: the control repaints
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 2;      // WParam: the new visibility (0 or 1)
constexpr UINT CM_COLORCHANGED = CM_BASE + 3;        // Color changed: repaint, tell children
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 4;  // with ParentColor: take the parent's colour
constexpr UINT CM_FONTCHANGED = CM_BASE + 5;         // Font changed: repaint, tell children
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 6;   // with ParentFont: take the parent's font
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 7;      // the system colours changed: repaint
constexpr UINT CM_MOUSEENTER = CM_BASE + 8;          // the pointer came over the control
constexpr UINT CM_MOUSELEAVE = CM_BASE + 9;          // the pointer left the control
constexpr UINT CM_TEXTCHANGED = CM_BASE + 10;        // Caption/Text changed: repaint
constexpr UINT CM_CURSORCHANGED = CM_BASE + 11;      // Cursor changed
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 12;    // ShowHint changed
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 13;
constexpr UINT CM_HINTCHANGED = CM_BASE + 14;
constexpr UINT CM_ENTER = CM_BASE + 15;              // the control got the focus: OnEnter
constexpr UINT CM_EXIT = CM_BASE + 16;               // the control lost the focus: OnExit
constexpr UINT CM_DIALOGKEY = CM_BASE + 17;          // WParam: key; non-zero Result: used
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 18;     // WParam: key; non-zero Result: wanted
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 19;       // to the form; LParam: the control
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 20;
constexpr UINT CM_ACTIVATE = CM_BASE + 21;           // a form became the active window
constexpr UINT CM_DEACTIVATE = CM_BASE + 22;
constexpr UINT CM_RELEASE = CM_BASE + 23;            // a released form is freed
constexpr UINT CM_CANCELMODE = CM_BASE + 24;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 25;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 26;
