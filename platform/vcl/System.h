// Basic types of the class library and the game's string type.
//
// Game code keeps text as AnsiString: a byte string in the Windows-1251 code page, the
// encoding of every data file the game reads. Conversion to Unicode happens only where the
// layer hands text to the toolkit or the file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using Byte = std::uint8_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using ShortInt = std::int8_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using Int64 = std::int64_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;

using AnsiString = std::string;

// Windows-1251 <-> UTF-8. Every byte of 1251 maps to a code point except 0x98, which is
// unassigned and decodes to U+FFFD. A code point 1251 cannot hold encodes as `replacement`.
std::string AnsiToUtf8(std::string_view ansi);
AnsiString Utf8ToAnsi(std::string_view utf8, char replacement = '?');
// The code point of one 1251 byte.
char32_t AnsiCharToUnicode(unsigned char c);
// True with the byte in `out` when the code point exists in 1251.
bool UnicodeToAnsiChar(char32_t cp, unsigned char& out);
// True when every code point of the UTF-8 text exists in 1251 (and the text is valid UTF-8).
bool IsAnsiRepresentable(std::string_view utf8);

// UTF-8 primitives of the layer. DecodeUtf8 reads one code point at s[i] and moves i past it;
// on malformed input (an overlong form, a surrogate, a cut sequence) it returns false and
// leaves i where it was.
void AppendUtf8(std::string& out, char32_t cp);
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp);

// Case mapping over the whole 1251 alphabet (Latin and Cyrillic, Ё/ё included).
unsigned char AnsiUpperChar(unsigned char c);
unsigned char AnsiLowerChar(unsigned char c);
AnsiString AnsiUpperCase(std::string_view s);
AnsiString AnsiLowerCase(std::string_view s);
// ASCII-only case mapping, as the class library's UpperCase/LowerCase.
AnsiString UpperCase(std::string_view s);
AnsiString LowerCase(std::string_view s);

// Comparison without regard to case, in alphabetical order of the 1251 alphabet (Ё sorts
// right after Е). Negative, zero or positive.
int AnsiCompareText(std::string_view a, std::string_view b);
// Comparison with regard to case, same alphabetical order; lower case before upper case of
// the same letter.
int AnsiCompareStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// The class library's Free: deletes and forgets.
template <class T>
void FreeAndNil(T*& p)
{
  T* q = p;
  p = nullptr;
  delete q;
}

// Root of the class hierarchy.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};
