/*
 * Converts text between Windows-1251 and UTF-8, maps letter case and compares strings in
 * alphabetical order. Conversion goes through single code points: DecodeUtf8 and AppendUtf8 handle
 * the UTF-8 side, AnsiCharToUnicode and UnicodeToAnsiChar the 1251 side. The Ansi case functions
 * and the comparisons share one set of 256-entry tables, built on first use from those same
 * conversions and constant afterwards. AnsiCompareStr refines the result of AnsiCompareText, so
 * both agree on order wherever the texts differ in more than case.
 */
#include "System.h"

#include <algorithm>

namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char32_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Upper/lower pairs outside A-Z and А-я.
constexpr unsigned char kCasePairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
    {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
    {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

// Indexed by the 1251 byte, so callers must cast char to unsigned char first; a negative index
// would read outside the arrays.
struct Tables {
  unsigned char upper[256];
  unsigned char lower[256];
  unsigned weight[256];  // alphabetical weight of the upper-case form
  Tables()
  {
    // Each byte starts as its own upper and lower form, which leaves digits, signs and caseless
    // letters unchanged by the mapping.
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) {
      upper[c] = static_cast<unsigned char>(c - 32);
      lower[c - 32] = static_cast<unsigned char>(c);
    }
    for (int c = 0xE0; c <= 0xFF; ++c) {
      upper[c] = static_cast<unsigned char>(c - 32);
      lower[c - 32] = static_cast<unsigned char>(c);
    }
    for (auto& p : kCasePairs) {
      upper[p[1]] = p[0];
      lower[p[0]] = p[1];
    }
    // Needs the finished upper table, since both cases of a letter must get the same weight for
    // comparisons to ignore case.
    for (int i = 0; i < 256; ++i) {
      char32_t cp = AnsiCharToUnicode(upper[i]);
      // Doubling the code point leaves a free odd number after each letter. Е weighs 2090 and Ж
      // 2092, so Ё takes 2091 between them.
      unsigned w = static_cast<unsigned>(cp) * 2;
      if (cp == 0x0401) w = 0x0415 * 2 + 1;  // Ё right after Е
      weight[i] = w;
    }
  }
};

const Tables& T()
{
  // Built on the first call, so the tables are also ready for code that runs during static
  // initialization.
  static const Tables t;
  return t;
}

}  // namespace

// Picks the shortest form by range and does not check the code point, which must be at most
// U+10FFFF. U+0416, for example, becomes D0 96.
void AppendUtf8(std::string& out, char32_t cp)
{
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp)
{
  if (i >= s.size()) return false;
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte's top bits give the sequence length; 0 marks a continuation byte or another byte
  // that cannot start a sequence.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return false;
  // The shifted mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four.
  char32_t v = len == 1 ? c : static_cast<char32_t>(c & (0x7F >> len));
  for (int k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return false;
    v = (v << 6) | (d & 0x3F);
  }
  // Smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  cp = v;
  // The position moves after every check has passed, which is what lets callers resume from a
  // malformed byte.
  i += len;
  return true;
}

char32_t AnsiCharToUnicode(unsigned char c)
{
  if (c < 0x80) return c;
  if (c >= 0xC0) return 0x0410 + (c - 0xC0);
  return kHigh[c - 0x80];
}

bool UnicodeToAnsiChar(char32_t cp, unsigned char& out)
{
  if (cp < 0x80) {
    out = static_cast<unsigned char>(cp);
    return true;
  }
  if (cp >= 0x0410 && cp <= 0x044F) {
    out = static_cast<unsigned char>(0xC0 + (cp - 0x0410));
    return true;
  }
  // U+FFFD fills the table's unassigned slot, so without this test the search below would encode
  // it as 0x98.
  if (cp == 0xFFFD) return false;
  for (int i = 0; i < 64; ++i)
    if (kHigh[i] == cp) {
      out = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  return false;
}

std::string AnsiToUtf8(std::string_view ansi)
{
  std::string out;
  out.reserve(ansi.size() * 2);
  for (char ch : ansi) AppendUtf8(out, AnsiCharToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

AnsiString Utf8ToAnsi(std::string_view utf8, char replacement)
{
  AnsiString out;
  // Each pass consumes at least one input byte and writes one, so the result never outgrows this
  // reservation.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    unsigned char b = 0;
    if (!DecodeUtf8(utf8, i, cp)) {
      out += replacement;  // a malformed byte stands for one character
      // DecodeUtf8 did not advance, so skipping one byte here keeps the loop from hanging. A
      // three-byte sequence cut after two bytes gives two replacements.
      ++i;
    } else {
      out += UnicodeToAnsiChar(cp, b) ? static_cast<char>(b) : replacement;
    }
  }
  return out;
}

// Stops at the first failure, so the position left behind by DecodeUtf8 does not matter. An empty
// text counts as representable.
bool IsAnsiRepresentable(std::string_view utf8)
{
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    unsigned char b = 0;
    if (!DecodeUtf8(utf8, i, cp) || !UnicodeToAnsiChar(cp, b)) return false;
  }
  return true;
}

unsigned char AnsiUpperChar(unsigned char c) { return T().upper[c]; }
unsigned char AnsiLowerChar(unsigned char c) { return T().lower[c]; }

AnsiString AnsiUpperCase(std::string_view s)
{
  AnsiString r(s);
  const Tables& t = T();
  for (char& c : r) c = static_cast<char>(t.upper[static_cast<unsigned char>(c)]);
  return r;
}

AnsiString AnsiLowerCase(std::string_view s)
{
  AnsiString r(s);
  const Tables& t = T();
  for (char& c : r) c = static_cast<char>(t.lower[static_cast<unsigned char>(c)]);
  return r;
}

AnsiString UpperCase(std::string_view s)
{
  AnsiString r(s);
  // Bytes from 0x80 up stay outside the tested range, so Cyrillic letters keep their case here,
  // unlike in AnsiUpperCase.
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

AnsiString LowerCase(std::string_view s)
{
  AnsiString r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
  const Tables& t = T();
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned wa = t.weight[static_cast<unsigned char>(a[i])];
    unsigned wb = t.weight[static_cast<unsigned char>(b[i])];
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one text is the beginning of the other, the shorter comes first.
  return a.size() < b.size() ? -1 : 1;
}

int AnsiCompareStr(std::string_view a, std::string_view b)
{
  int r = AnsiCompareText(a, b);
  if (r != 0) return r;
  // A zero result above means equal lengths, so indexing b by the length of a stays in range.
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca == cb) continue;
    // A letter is lower case when lowering leaves it alone and raising changes it; digits and
    // signs fail the second half.
    bool la = T().lower[ca] == ca && T().upper[ca] != ca;
    bool lb = T().lower[cb] == cb && T().upper[cb] != cb;
    // The first difference in case decides for the whole text: "aB" comes before "Ab".
    if (la != lb) return la ? -1 : 1;  // lower case first
    return ca < cb ? -1 : 1;
  }
  return 0;
}

bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }
// Uses the same tables as AnsiSameText, so Cyrillic case is ignored here too, though UpperCase and
// LowerCase handle ASCII alone.
bool SameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }
