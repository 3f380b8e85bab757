// Device contexts and window functions of the Windows API over the forms layer.
#include "DeviceContext.h"

#include <QWidget>

#include <cstring>
#include <map>

#include "ControlsQt.h"
#include "GraphicsQt.h"

namespace {

// Windows drawing and window calls, carried out by turning handles into the layer's objects. A
// window handle is looked up on each call, while contexts and brushes must pass a liveness check
// before they are dereferenced; a handle that fails gets the call's failure value. GetDC and
// CreateSolidBrush allocate objects that the caller gives back through ReleaseDC and DeleteObject.
// Modes and colours set on a context stay in it for later drawing.
bool Live(HDC dc) { return IsLiveDC(dc); }

}  // namespace

UINT RegisterWindowMessageA(LPCSTR name)
{
  if (!name || !*name) return 0;
  // Allocated once and never freed, so the map outlives the destructors of other statics that may
  // still ask for a number.
  static auto& names = *new std::map<AnsiString, UINT>();
  const AnsiString key = AnsiUpperCase(name);
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  // Entries are never removed, so the count gives an unused number: the first name gets 0xC000,
  // the second 0xC001.
  const UINT id = 0xC000 + static_cast<UINT>(names.size());
  if (id > 0xFFFF) return 0;
  names.emplace(key, id);
  return id;
}

HDC GetDC(HWND wnd)
{
  TWinControl* w = FindWindowControl(wnd);
  return w ? new TWindowDC(w) : nullptr;
}

int ReleaseDC(HWND, HDC dc)
{
  // The liveness check must precede dynamic_cast, which reads the object. A live context of
  // another kind gives null and is left to its owner.
  auto* w = Live(dc) ? dynamic_cast<TWindowDC*>(dc) : nullptr;
  if (!w) return 0;
  delete w;
  return 1;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
{
  // A null source is let through, as operations like BLACKNESS read none.
  if (!Live(dst) || (src && !Live(src))) return FALSE;
  return gdi::StretchBlt(dst, TRect(x, y, x + w, y + h), src, TRect(sx, sy, sx + w, sy + h), rop) ? TRUE : FALSE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
  if (!Live(dc) || !rect || !IsLiveBrush(brush)) return 0;
  gdi::FillRect(dc, *rect, *brush);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
  if (!Live(dc) || !rect || !IsLiveBrush(brush)) return 0;
  gdi::FrameRect(dc, *rect, *brush);
  return 1;
}

int DrawTextA(HDC dc, LPCSTR text, int len, RECT* rect, UINT format)
{
  if (!Live(dc) || !text || !rect) return 0;
  const std::size_t n = len < 0 ? std::strlen(text) : static_cast<std::size_t>(len);
  return gdi::DrawText(dc, AnsiString(text, n), *rect, format);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
  auto* b = new HBRUSH__();
  b->Color = static_cast<TColor>(color & 0x00FFFFFF);
  b->Style = bsSolid;
  b->Created = true;
  RegisterBrush(b, true);
  return b;
}

BOOL DeleteObject(HGDIOBJ obj)
{
  auto* b = static_cast<HBRUSH__*>(obj);
  if (!IsLiveBrush(b) || !b->Created) return FALSE;
  // Unregistered before the delete, while the pointer is still valid.
  RegisterBrush(b, false);
  delete b;
  return TRUE;
}

int SetBkMode(HDC dc, int mode)
{
  if (!Live(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int old = dc->BkMode;
  dc->BkMode = mode;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
  if (!Live(dc)) return 0xFFFFFFFF;
  // ColorToRGB turns a symbolic system colour into plain RGB, so the result can be handed back to
  // restore the colour.
  const COLORREF old = static_cast<COLORREF>(ColorToRGB(dc->BkColor));
  dc->BkColor = static_cast<TColor>(color & 0x00FFFFFF);
  return old;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
  if (!Live(dc)) return 0xFFFFFFFF;
  const COLORREF old = static_cast<COLORREF>(ColorToRGB(dc->TextColor));
  dc->TextColor = static_cast<TColor>(color & 0x00FFFFFF);
  return old;
}

BOOL GetClientRect(HWND wnd, RECT* rect)
{
  TWinControl* w = FindWindowControl(wnd);
  if (!w || !rect) return FALSE;
  *rect = w->ClientRect();
  return TRUE;
}

BOOL ScreenToClient(HWND wnd, POINT* pt)
{
  TWinControl* w = FindWindowControl(wnd);
  if (!w || !pt) return FALSE;
  *pt = w->ScreenToClient(*pt);
  return TRUE;
}

BOOL ClientToScreen(HWND wnd, POINT* pt)
{
  TWinControl* w = FindWindowControl(wnd);
  if (!w || !pt) return FALSE;
  *pt = w->ClientToScreen(*pt);
  return TRUE;
}

BOOL InvalidateRect(HWND wnd, const RECT*, BOOL)
{
  TWinControl* w = FindWindowControl(wnd);
  if (!w) return FALSE;
  w->Invalidate();
  return TRUE;
}

BOOL IsWindowVisible(HWND wnd)
{
  TWinControl* w = FindWindowControl(wnd);
  return w && w->Showing() ? TRUE : FALSE;
}
