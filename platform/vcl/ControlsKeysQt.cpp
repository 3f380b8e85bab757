// The key map of the controls' binding: which Windows virtual key a toolkit key is, and the
// key data of a key message. Tables only; the delivery is in ControlsQt.cpp.
#include <QChar>

#include "ControlsQt.h"

namespace {

// The Latin key at the same place of the standard Russian layout.
struct TCyrillicKey {
  // Capitals only: VirtualKey upper-cases a code before it compares, so a small letter needs no
  // row of its own.
  char32_t Letter;
  // For letters this is the ASCII capital, which is also the value Windows uses as the virtual key
  // of that letter.
  WORD Key;
};
constexpr TCyrillicKey kCyrillicKeys[] = {
    {U'Й', 'Q'}, {U'Ц', 'W'}, {U'У', 'E'}, {U'К', 'R'}, {U'Е', 'T'}, {U'Н', 'Y'}, {U'Г', 'U'},
    {U'Ш', 'I'}, {U'Щ', 'O'}, {U'З', 'P'}, {U'Ф', 'A'}, {U'Ы', 'S'}, {U'В', 'D'}, {U'А', 'F'},
    {U'П', 'G'}, {U'Р', 'H'}, {U'О', 'J'}, {U'Л', 'K'}, {U'Д', 'L'}, {U'Я', 'Z'}, {U'Ч', 'X'},
    {U'С', 'C'}, {U'М', 'V'}, {U'И', 'B'}, {U'Т', 'N'}, {U'Ь', 'M'},
    {U'Х', VK_OEM_4}, {U'Ъ', VK_OEM_6}, {U'Ж', VK_OEM_1}, {U'Э', VK_OEM_7},
    {U'Б', VK_OEM_COMMA}, {U'Ю', VK_OEM_PERIOD}, {U'Ё', VK_OEM_3},
};

// Keys by the toolkit's key code; a key of the keypad may have a virtual key of its own.
struct TKeyEntry {
  int Key;
  WORD Vk;
  // Equal to Vk where the keypad makes no difference. It differs for * + - . and /: Key_Plus is
  // VK_OEM_PLUS on the main block but VK_ADD with the keypad flag.
  WORD KeypadVk;
};
// Searched from the top, first match wins. The toolkit names the character and Windows the
// physical key, so a shifted and an unshifted character share a virtual key, as Key_Colon and
// Key_Semicolon do with VK_OEM_1.
constexpr TKeyEntry kKeys[] = {
    {Qt::Key_Return, VK_RETURN, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN, VK_RETURN},
    {Qt::Key_Escape, VK_ESCAPE, VK_ESCAPE},
    {Qt::Key_Tab, VK_TAB, VK_TAB},
    {Qt::Key_Backtab, VK_TAB, VK_TAB},
    {Qt::Key_Backspace, VK_BACK, VK_BACK},
    {Qt::Key_Space, VK_SPACE, VK_SPACE},
    {Qt::Key_Left, VK_LEFT, VK_LEFT},
    {Qt::Key_Up, VK_UP, VK_UP},
    {Qt::Key_Right, VK_RIGHT, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT, VK_NEXT},
    {Qt::Key_Home, VK_HOME, VK_HOME},
    {Qt::Key_End, VK_END, VK_END},
    {Qt::Key_Insert, VK_INSERT, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE, VK_DELETE},
    {Qt::Key_Shift, VK_SHIFT, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU, VK_MENU},
    {Qt::Key_Meta, VK_LWIN, VK_LWIN},
    {Qt::Key_Menu, VK_APPS, VK_APPS},
    {Qt::Key_Pause, VK_PAUSE, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL, VK_CAPITAL},
    {Qt::Key_NumLock, VK_NUMLOCK, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL, VK_SCROLL},
    {Qt::Key_Print, VK_SNAPSHOT, VK_SNAPSHOT},
    {Qt::Key_Clear, VK_CLEAR, VK_CLEAR},
    {Qt::Key_Asterisk, '8', VK_MULTIPLY},
    {Qt::Key_Plus, VK_OEM_PLUS, VK_ADD},
    {Qt::Key_Minus, VK_OEM_MINUS, VK_SUBTRACT},
    {Qt::Key_Period, VK_OEM_PERIOD, VK_DECIMAL},
    {Qt::Key_Slash, VK_OEM_2, VK_DIVIDE},
    {Qt::Key_Semicolon, VK_OEM_1, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA, VK_OEM_COMMA},
    {Qt::Key_Greater, VK_OEM_PERIOD, VK_OEM_PERIOD},
    {Qt::Key_Question, VK_OEM_2, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7, VK_OEM_7},
};

}  // namespace

// Tries the contiguous ranges first, then kKeys, then the Cyrillic letters. A result of 0 means no
// virtual key; the delivery then sends no key-down or key-up message, though the characters of a
// press still go out.
WORD VirtualKey(int k, bool keypad)
{
  // Digit codes are ASCII in the toolkit and on Windows alike, so they pass unchanged. With the
  // keypad flag Key_5 becomes VK_NUMPAD0 + 5.
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<WORD>(keypad ? VK_NUMPAD0 + (k - Qt::Key_0) : k);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<WORD>(k);
  // Function keys are numbered consecutively on both sides: F5 is VK_F1 + 4.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
  for (const TKeyEntry& e : kKeys)
    if (e.Key == k) return keypad ? e.KeypadVk : e.Vk;
  // The Cyrillic block. Small й (U+0439) is raised to Й (U+0419) and gives 'Q'; a letter of the
  // block without a row falls through to 0.
  if (k >= 0x0400 && k <= 0x04FF) {
    const char32_t upper = QChar(k).toUpper().unicode();
    for (const TCyrillicKey& c : kCyrillicKeys)
      if (c.Letter == upper) return c.Key;
  }
  return 0;
}

LPARAM KeyData(unsigned scanCode, bool alt, bool autoRepeat, bool up)
{
  // The low word is the repeat count, fixed at 1. The scan code is cut to eight bits so that a
  // longer native code can't spill into the flags above: 0x1E gives 0x001E0001.
  LPARAM data = 1 | ((static_cast<LPARAM>(scanCode) & 0xFF) << 16);
  if (alt) data |= LPARAM{1} << 29;
  // Bit 30 says that the key was down before this message, which holds for a repeat and for a
  // release.
  if (autoRepeat || up) data |= LPARAM{1} << 30;
  // Bit 31 marks the release; with bit 30 the key above ends as 0xC01E0001 when Alt is up.
  if (up) data |= LPARAM{1} << 31;
  return data;
}
