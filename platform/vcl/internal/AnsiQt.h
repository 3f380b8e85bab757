// Layer-internal: the one boundary between the game's Windows-1251 text and the toolkit's
// Unicode strings, and the filter that keeps out what 1251 cannot hold.
#pragma once

#include <QString>
#include <QValidator>

#include "System.h"

// Every 1251 byte has its character (0x98, unassigned, becomes U+FFFD).
inline QString ToQString(const AnsiString& text) { return QString::fromStdString(AnsiToUtf8(text)); }
// A character 1251 cannot hold becomes '?', as the Windows conversion makes it.
inline AnsiString FromQString(const QString& text) { return Utf8ToAnsi(text.toStdString()); }
// A character 1251 cannot hold is left out.
AnsiString FromQStringDropping(const QString& text);

// Whether 1251 holds the character (a half of a surrogate pair never is).
inline bool AnsiHolds(QChar ch)
{
  unsigned char b = 0;
  return !ch.isSurrogate() && UnicodeToAnsiChar(ch.unicode(), b);
}
bool AnsiHoldsAll(const QString& text);

// Keeps anything 1251 cannot hold out of an editor, whatever way it comes in (typing, input
// methods, the selection clipboard, drops).
class TAnsiValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override { return AnsiHoldsAll(input) ? Acceptable : Invalid; }
};
