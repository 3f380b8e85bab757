// Game text: the 1251 code page, its case rules and order, formatting and number parsing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SysUtils.h"

// Source files are UTF-8; game text is 1251.
static AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }

TEST(Ansi1251, EveryByteRoundTripsThroughUtf8ExceptTheUnassignedOne)
{
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int b = 0; b < 256; ++b) {
    AnsiString one(1, static_cast<char>(b));
    std::string utf8 = AnsiToUtf8(one);
    // Byte 0x98 has no character in 1251. It becomes U+FFFD, the bytes EF BF BD, which has no
    // place in the page either, so the way back gives a question mark instead of the byte.
    if (b == 0x98) {
      EXPECT_EQ(utf8, "\xEF\xBF\xBD");
      EXPECT_EQ(Utf8ToAnsi(utf8), "?");
      EXPECT_FALSE(IsAnsiRepresentable(utf8));
      continue;
    }
    EXPECT_EQ(Utf8ToAnsi(utf8), one) << "byte " << b;
    EXPECT_TRUE(IsAnsiRepresentable(utf8)) << "byte " << b;
    unsigned char back = 0;
    // The conversion of single characters has to agree with the string conversion checked above.
    EXPECT_TRUE(UnicodeToAnsiChar(AnsiCharToUnicode(static_cast<unsigned char>(b)), back));
    EXPECT_EQ(back, b);
  }
}

TEST(Ansi1251, KnownCodePoints)
{
  // Ё and ё are listed because they lie at 0xA8 and 0xB8, outside the unbroken run from 0xC0 to
  // 0xFF that holds the other Russian letters.
  const std::pair<unsigned char, char32_t> cases[] = {
      {0x41, U'A'},     {0x80, U'\u0402'}, {0x88, U'\u20AC'}, {0xA8, U'\u0401'},
      {0xB8, U'\u0451'}, {0xB9, U'\u2116'}, {0xC0, U'\u0410'}, {0xDF, U'\u042F'},
      {0xE0, U'\u0430'}, {0xFF, U'\u044F'},
  };
  for (auto [byte, cp] : cases) EXPECT_EQ(AnsiCharToUnicode(byte), cp) << int(byte);
  EXPECT_EQ(AnsiToUtf8(A("Ёжик №5")), "Ёжик №5");
}

TEST(Ansi1251, TextOutsideThePageIsReplaced)
{
  // Three UTF-8 bytes form one character and give one question mark. The literal is split because
  // a "b" straight after \xAD would be read as another hexadecimal digit.
  EXPECT_EQ(Utf8ToAnsi("a\xE4\xB8\xAD" "b"), "a?b");  // a CJK character
  EXPECT_EQ(Utf8ToAnsi("a\xE4\xB8\xAD", '_'), "a_");
  EXPECT_FALSE(IsAnsiRepresentable("\xE4\xB8\xAD"));
  EXPECT_TRUE(IsAnsiRepresentable("Ёлка"));
}

// Covers the awkward letters: ё lies outside the main run, and я is 0xFF, which is -1 in a signed
// char.
TEST(Ansi1251, CaseMappingCoversCyrillic)
{
  EXPECT_EQ(AnsiUpperCase(A("ёжик Ёлка abc яя")), A("ЁЖИК ЁЛКА ABC ЯЯ"));
  EXPECT_EQ(AnsiLowerCase(A("ЁЖИК ЁЛКА ABC ЯЯ")), A("ёжик ёлка abc яя"));
  // The ASCII-only versions leave Cyrillic alone.
  EXPECT_EQ(UpperCase(A("ёж ab")), A("ёж AB"));
  EXPECT_EQ(LowerCase(A("ЁЖ AB")), A("ЁЖ ab"));
}

TEST(Ansi1251, CompareTextIgnoresCaseAndKeepsAlphabeticalOrder)
{
  EXPECT_EQ(AnsiCompareText(A("ёлка"), A("ЁЛКА")), 0);
  EXPECT_TRUE(AnsiSameText(A("Задача"), A("зАДАЧА")));
  EXPECT_FALSE(AnsiSameText(A("е"), A("ё")));
  // Ё sits between Е and Ж, whatever the case; Cyrillic after Latin.
  EXPECT_LT(AnsiCompareText(A("е"), A("Ё")), 0);
  EXPECT_LT(AnsiCompareText(A("ё"), A("Ж")), 0);
  // The first letters differ in case only, so the last ones decide: а comes before у.
  EXPECT_LT(AnsiCompareText(A("Яма"), A("яму")), 0);
  EXPECT_LT(AnsiCompareText("zebra", A("арбуз")), 0);
  EXPECT_LT(AnsiCompareText("ab", "ABC"), 0);
  // With case: equal letters order lower case first.
  EXPECT_LT(AnsiCompareStr(A("ё"), A("Ё")), 0);
  // The letter counts before its case. A plain byte comparison would say the opposite, as "B" is
  // 66 and "a" is 97.
  EXPECT_GT(AnsiCompareStr("B", "a"), 0);

  // Sorted by bytes, Ёж would come first, since 0xA8 is below the other letters; alphabetical
  // order puts it between ель and жук.
  std::vector<AnsiString> words = {A("жук"), A("Ёж"), A("ель"), A("Яма"), A("арбуз")};
  std::sort(words.begin(), words.end(),
            [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; });
  EXPECT_EQ(words, (std::vector<AnsiString>{A("арбуз"), A("ель"), A("Ёж"), A("жук"), A("Яма")}));
}

TEST(Format, Conversions)
{
  struct Case {
    const char* fmt;
    std::vector<TVarRec> args;
    const char* out;
  };
  // An explicit index also moves the position for what follows: after %0:s the plain %s takes
  // argument 1, so the result is "b a b". Precision pads numbers with zeros, and %x writes
  // capitals.
  const Case cases[] = {
      {"%s-%d", {"a", 5}, "a-5"},
      {"%i%%", {-12}, "-12%"},
      {"[%5d]", {42}, "[   42]"},
      {"[%-4s]", {"ab"}, "[ab  ]"},
      {"%.3d %x", {7, 255}, "007 FF"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"no args", {}, "no args"},
  };
  for (const Case& c : cases) {
    // Format takes an initializer list; forward the vector through one made in place.
    AnsiString out;
    // The last branch passes exactly two arguments, so a case with more needs a branch of its own.
    switch (c.args.size()) {
      case 0: out = Format(c.fmt, {}); break;
      case 1: out = Format(c.fmt, {c.args[0]}); break;
      default: out = Format(c.fmt, {c.args[0], c.args[1]}); break;
    }
    EXPECT_EQ(out, c.out) << c.fmt;
  }
  EXPECT_EQ(Format(A("В задача с Id - %i"), {4464}), A("В задача с Id - 4464"));
}

TEST(Format, MissingOrMismatchedArgumentRaises)
{
  EXPECT_THROW(Format("%d", {}), EConvertError);
  EXPECT_THROW(Format("%s %s", {"a"}), EConvertError);
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%s", {5}), EConvertError);
  // Indexes count from 0, so 2 points past the two arguments given.
  EXPECT_THROW(Format("%2:d", {1, 2}), EConvertError);
  EXPECT_THROW(Format("100%", {}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
}

TEST(StrToInt, DecimalAndHexadecimal)
{
  struct Case {
    const char* text;
    bool ok;
    Integer value;
  };
  // Decimal text must fit the signed range, while hexadecimal may fill all 32 bits: $FFFFFFFF
  // gives -1, and one more digit fails. Leading spaces are accepted, inner ones are not.
  const Case cases[] = {
      {"0x2", true, 2},          {"$1A", true, 26},         {"-5", true, -5},
      {"+7", true, 7},           {"  12", true, 12},        {"0X1f", true, 31},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
      {"$FFFFFFFF", true, -1},   {"2147483648", false, 0},  {"99999999999", false, 0},
      {"$100000000", false, 0},  {"abc", false, 0},         {"", false, 0},
      {"0x", false, 0},          {"$", false, 0},           {"12abc", false, 0},
      {"1 2", false, 0},         {"-", false, 0},
  };
  for (const Case& c : cases) {
    Integer v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
      EXPECT_EQ(StrToIntDef(c.text, 99), c.value) << c.text;
    } else {
      EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
      // No case has the value 99, so getting it back can only mean that the default was used.
      EXPECT_EQ(StrToIntDef(c.text, 99), 99) << c.text;
    }
  }
}

TEST(StrToInt, ErrorMessageNamesTheText)
{
  // Caught by hand because the message itself is checked; FAIL reports the case where nothing is
  // thrown.
  try {
    StrToInt("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
  }
}
