// Windows-1251, the code page of every text file the game reads.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace cb {

// The 1251 bytes of the text, or the first character the code page cannot hold.
struct TEncoded {
  std::string Bytes;
  std::optional<char32_t> Bad;
};
TEncoded ToCp1251(const QString& text);

// The code point of one 1251 byte; U+FFFD for the one unassigned byte 0x98.
char32_t Cp1251ToUnicode(unsigned char c);

}  // namespace cb
