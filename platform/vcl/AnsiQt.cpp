/*
 * Converts Qt text to single-byte ANSI, dropping what has no byte there, and tests whether a whole
 * string fits.
 */
#include "AnsiQt.h"

AnsiString FromQStringDropping(const QString& text)
{
  AnsiString out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    unsigned char b = 0;
    // Both halves of a surrogate pair are skipped, so such a character vanishes whole.
    if (!ch.isSurrogate() && UnicodeToAnsiChar(ch.unicode(), b)) out += static_cast<char>(b);
  }
  return out;
}

bool AnsiHoldsAll(const QString& text)
{
  for (QChar ch : text)
    if (!AnsiHolds(ch)) return false;
  return true;
}
