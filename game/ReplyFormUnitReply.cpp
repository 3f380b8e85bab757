// Reading the answer dialog's entries: integers, times of day and the named numbers.
#include "ReplyFormUnit.h"

#include <algorithm>

namespace {

// Compares against the ASCII digits directly, so letters of an ANSI code page, which may be
// negative as char, are simply not digits.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipBlanks(const AnsiString& s, size_t& i)
{
  while (i < s.size() && s[i] == ' ') ++i;
}

// One or two digits at i.
bool ReadField(const AnsiString& s, size_t& i, int& value)
{
  SkipBlanks(s, i);
  if (i >= s.size() || !IsDigit(s[i])) return false;
  value = s[i++] - '0';
  // Takes no third digit: in "123:00:00" the field is 12 and the 3 then fails ReadTime's colon
  // test.
  if (i < s.size() && IsDigit(s[i])) value = value * 10 + (s[i++] - '0');
  return true;
}

}  // namespace

namespace Reply {

bool ReadInteger(const AnsiString& text, Integer& value)
{
  size_t i = 0;
  SkipBlanks(text, i);
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Catches empty text, blanks only and a lone sign.
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
    // The limit is one above the largest Integer so that -2147483648 can pass. Stopping here also
    // keeps v far from overflowing, however long the text.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  // Rejects 2147483648 without a minus sign.
  if (v > 2147483647LL) return false;
  value = static_cast<Integer>(v);
  return true;
}

bool ReadTime(const AnsiString& text, double& time)
{
  size_t i = 0;
  int parts[3] = {};
  for (int k = 0; k < 3; ++k) {
    if (!ReadField(text, i, parts[k])) return false;
    if (k < 2) {
      SkipBlanks(text, i);
      if (i >= text.size() || text[i] != ':') return false;
      ++i;
    }
  }
  SkipBlanks(text, i);
  // An untouched time edit, "  :  :  ", fails earlier, at the first field.
  if (i != text.size()) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  time = TAnswerBlock::EncodeTime(parts[0], parts[1], parts[2]);
  return true;
}

int NamedNumbers(const TStrings* questions)
{
  // Null gives 0, an empty list gives -1 and is raised to 0, and nine strings give 8 and are cut
  // to MaxAnswerNumbers.
  const int names = questions ? questions->Count() - 1 : 0;
  return std::clamp(names, 0, MaxAnswerNumbers);
}

}  // namespace Reply
