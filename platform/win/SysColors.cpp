// GetSysColor/SetSysColors over the application's own table. The desktop's colours are never
// touched: only this program's windows follow the table.
#include "SysColors.h"

#include <array>

namespace {

// The Windows Classic scheme of the desktops of the game's time (Windows 2000 and the classic
// look of XP): grey 3-D faces (212, 208, 200), dark blue captions and selections (10, 36,
// 106), white windows, black text, pale yellow tips. Index 25 has no name; Windows keeps the
// "alternate button face" there.
constexpr std::array<COLORREF, kSysColorCount> kClassic = {
    RGB(212, 208, 200),  // 0  COLOR_SCROLLBAR
    RGB(58, 110, 165),   // 1  COLOR_BACKGROUND
    RGB(10, 36, 106),    // 2  COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // 3  COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // 4  COLOR_MENU
    RGB(255, 255, 255),  // 5  COLOR_WINDOW
    RGB(0, 0, 0),        // 6  COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // 7  COLOR_MENUTEXT
    RGB(0, 0, 0),        // 8  COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // 9  COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // 10 COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // 11 COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // 12 COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // 13 COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // 14 COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // 15 COLOR_BTNFACE
    RGB(128, 128, 128),  // 16 COLOR_BTNSHADOW
    RGB(128, 128, 128),  // 17 COLOR_GRAYTEXT
    RGB(0, 0, 0),        // 18 COLOR_BTNTEXT
    RGB(212, 208, 200),  // 19 COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // 20 COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // 21 COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // 22 COLOR_3DLIGHT
    RGB(0, 0, 0),        // 23 COLOR_INFOTEXT
    RGB(255, 255, 225),  // 24 COLOR_INFOBK
    RGB(181, 181, 181),  // 25 (alternate button face)
    RGB(0, 0, 128),      // 26 COLOR_HOTLIGHT
    RGB(166, 202, 240),  // 27 COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // 28 COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // 29 COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // 30 COLOR_MENUBAR
};

struct TState {
  std::array<COLORREF, kSysColorCount> Colors = kClassic;
  std::function<void()> Changed;
};

TState& State()
{
  static TState s;
  return s;
}

void NotifyChanged()
{
  // A copy: the handler repaints, and may set another handler meanwhile.
  const std::function<void()> handler = State().Changed;
  if (handler) handler();
}

}  // namespace

DWORD GetSysColor(int index)
{
  if (index < 0 || index >= kSysColorCount) return 0;
  return State().Colors[static_cast<std::size_t>(index)];
}

BOOL SetSysColors(int count, const INT* elements, const COLORREF* colors)
{
  if (count < 0 || (count > 0 && (!elements || !colors))) return FALSE;
  if (count == 0) return TRUE;
  for (int i = 0; i < count; ++i)
    if (elements[i] < 0 || elements[i] >= kSysColorCount) return FALSE;
  for (int i = 0; i < count; ++i)
    State().Colors[static_cast<std::size_t>(elements[i])] = colors[i] & 0x00FFFFFF;
  NotifyChanged();
  return TRUE;
}

void SetSysColorsChangedHandler(std::function<void()> handler)
{
  State().Changed = std::move(handler);
}

COLORREF DefaultSysColor(int index)
{
  if (index < 0 || index >= kSysColorCount) return 0;
  return kClassic[static_cast<std::size_t>(index)];
}

void ResetSysColors()
{
  State().Colors = kClassic;
  NotifyChanged();
}

std::int32_t ColorToRGB(TColor color)
{
  if (IsSysColorRef(color)) return static_cast<std::int32_t>(GetSysColor(color & 0xFF));
  return color;
}
