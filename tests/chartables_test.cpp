/*
 * Checks the byte-indexed character tables and the functions built on them. Spot checks pin single
 * entries, and loops over all 256 bytes check how the case maps, the class flags and the hex digit
 * values relate to each other. The rest covers conversions between the FrameRoman byte set and
 * ANSI, ASCII and Latin-1, and the in-place and escaped forms of special bytes.
 */
#include "util/chartables.h"

#include <gtest/gtest.h>

#include "util/memory.h"
#include "util/str.h"

namespace {

TEST(CaseTables, SpotValues) {
  EXPECT_EQ(CaseFoldTable[0x80], 0x8A);
  EXPECT_EQ(CaseFoldTable[0xD9], 0xD8);
  EXPECT_EQ(CaseFoldTable['Q'], 'q');
  EXPECT_EQ(UpperCaseTable[0xCF], 0xCE);
  EXPECT_EQ(UpperCaseTable[0x8A], 0x80);
  EXPECT_EQ(UpperCaseTable['q'], 'Q');
  EXPECT_EQ(UpperCaseTable[0xA7], 0xA7);  // a lower-case letter without a pair
}

// Both maps are inverse on every pair, and each changes only what it should.
TEST(CaseTables, PairsAreInverseAndFollowTheClassFlags) {
  // Counts every byte the fold changes. Because the checks below demand a distinct partner for
  // each upper-case byte, this total fixes how many case pairs exist.
  int pairs = 0;
  for (int c = 0; c < 256; c++) {
    int lower = CaseFoldTable[c], upper = UpperCaseTable[c];
    if (lower != c) {
      pairs++;
      EXPECT_EQ(UpperCaseTable[lower], c) << c;
      EXPECT_TRUE(CharClassTable[c] & ClassUpper) << c;
      EXPECT_TRUE(CharClassTable[lower] & ClassLower) << c;
      EXPECT_EQ(CaseFoldTable[lower], lower) << c;
    }
    // This is the reverse direction of the check above, so the two maps undo each other both ways.
    if (upper != c) {
      EXPECT_EQ(CaseFoldTable[upper], c) << c;
    }
    // ClassTable.Bits forbids a byte being flagged both upper and lower. So any upper-flagged byte
    // that folded to itself would fail here, which means every upper-flagged byte has a distinct
    // lower partner.
    if (CharClassTable[c] & ClassUpper) {
      EXPECT_TRUE(CharClassTable[CaseFoldTable[c]] & ClassLower) << c;
    }
  }
  EXPECT_EQ(pairs, 26 + 29);
}

TEST(ClassTable, Bits) {
  for (int c = 0; c < 256; c++) {
    uint16_t f = CharClassTable[c];
    bool letter = (f & (ClassUpper | ClassLower)) != 0;
    EXPECT_EQ((f & ClassLetter) != 0, letter) << c;
    EXPECT_FALSE((f & ClassUpper) && (f & ClassLower)) << c;
    if (letter) {
      EXPECT_TRUE((f & ClassWord) && (f & ClassLetterDigitHyphen)) << c;
    }
    if (f & ClassConsonant) {
      EXPECT_TRUE(letter) << c;
    }
    // '0' is the one hex digit whose value is 0, the same as every non-hex byte, so it is named
    // separately.
    EXPECT_EQ((f & ClassHexDigit) != 0, HexDigitValueTable[c] != 0 || c == '0') << c;
  }
  EXPECT_EQ(CharClassTable[' '], ClassWhite | ClassBlank | ClassOpening);
  EXPECT_EQ(CharClassTable[0x09], ClassBreak | ClassWhite | ClassLineEnd | ClassOpening);
  EXPECT_EQ(CharClassTable[0xD2], ClassOpening | ClassQuoteBracket);
  EXPECT_EQ(CharClassTable[0x15], ClassLetterDigitHyphen);
  EXPECT_EQ(CharClassTable[0x00], ClassOpening);
  EXPECT_TRUE(CharClassTable[0xA7] & ClassConsonant);
  EXPECT_FALSE(CharClassTable['E'] & ClassConsonant);
  EXPECT_TRUE(CharIsHexDigit("f"));
  EXPECT_FALSE(CharIsHexDigit("g"));
  // CharIsHexDigit takes a pointer to the character, and a null pointer gives false.
  EXPECT_FALSE(CharIsHexDigit(nullptr));
  EXPECT_EQ(HexDigitValueTable['b'], 11);
  EXPECT_EQ(HexDigits[15], 'F');
}

// Each row pairs a lookup function with one input and its expected output, so conversions in every
// direction share one loop; std::hex prints a failing input in hex.
TEST(Conversions, SpotValues) {
  struct Case {
    int (*lookup)(int);
    int in, out;
  } cases[] = {
      {FrameRomanToAnsi, 0x0A, 0xB6},   {AnsiToFrameRoman, 0x27, 0xD5},
      {AnsiToFrameRoman, 0x60, 0xD4},   {AnsiToFrameRoman, 0x80, 0xF5},
      {FrameRomanToAnsi, 0x7F, 0xAD},   {FrameRomanToAnsi, 0xFF, 0xFF},
      {FrameRomanToAscii, 0x80, 'A'},   {FrameRomanToAscii, 0xFF, 0x00},
      {FrameRomanToAscii, 0x0A, 0x0A},  {FrameRomanToAscii, 0x07, 0x00},
      {FrameRomanToAscii, 0x7F, '?'},   {FrameRomanToLatin1, 0x7F, 0x00},
      {FrameRomanToLatin1, 0x87, 0xE1}, {Latin1ToFrameRoman, 0xE1, 0x87},
      {Latin1ToFrameRoman, 0x85, 0x00}, {Latin1ToFrameRoman, 0xA0, 0x11},
      {AsciiToFrameRoman, 0x0D, 0x0A},  {AsciiToFrameRoman, 0x09, 0x08},
      {AsciiToFrameRoman, 0xC0, 0x00},  {AsciiToFrameRoman, 'x', 'x'},
      {FrameRomanToAscii, 0x141, 'A'},  // only the low 8 bits count
  };
  // In the last row only the low 8 bits count: 0x141 keeps 0x41, which is 'A'.
  for (const Case &c : cases) EXPECT_EQ(c.lookup(c.in), c.out) << std::hex << c.in;
}

// FrameRoman letters of the upper half survive a trip through windows-1252.
TEST(Conversions, AnsiRoundTripsTheLetters) {
  // Only bytes flagged as letters are required to round-trip; other upper-half bytes may map
  // elsewhere.
  for (int c = 0x80; c < 0x100; c++)
    if (CharClassTable[c] & ClassLetter) {
      EXPECT_EQ(AnsiToFrameRoman(FrameRomanToAnsi(c)), c) << c;
    }
}

// CharToPrintable gives the same results as AsciiToFrameRoman for 0x09 and 0x0D, and turns 0x07
// into '?' instead of 0.
TEST(Conversions, PrintableAndAsciiLow) {
  EXPECT_EQ(CharToPrintable(0x07), '?');
  EXPECT_EQ(CharToPrintable(0x09), 0x08);
  EXPECT_EQ(CharToPrintable(0x0D), 0x0A);
  EXPECT_EQ(CharToPrintable(0xE0), 0xE0);
  EXPECT_EQ(CharToAsciiLow(0x80), 'A');
  EXPECT_EQ(CharToAsciiLow(0x81), 0x81);
  EXPECT_EQ(CharToAsciiLow(0x15), '-');
}

TEST(Specials, InPlaceConversions) {
  // The literal is split after "\x08" because the hex escape would otherwise also swallow the 'a'.
  // The same applies to "a\x08" "b" below.
  char s[] = "\x08" "a\x09\x10\x15\x0A\x0B\x04";
  SpecialsToAscii(s);
  // The conversion keeps the length, as it works in place: 0x08, 0x09, 0x10 and 0x15 change, while
  // 0x0A, 0x0B and 0x04 stay as they are.
  EXPECT_STREQ(s, "\x09" "a\x0A -\x0A\x0B\x04");
  char t[] = "a\tb\nc\r";
  AsciiToSpecials(t);
  EXPECT_STREQ(t, "a\x08" "b\x09" "c\r");
  // Null input is accepted by both in-place conversions.
  SpecialsToAscii(nullptr);
  AsciiToSpecials(nullptr);
}

// Each escape unescapes to one byte. An unknown escape such as "\x" keeps just the letter, and a
// lone trailing backslash is dropped. Every result is heap memory freed with MemFree.
TEST(Specials, EscapeAndUnescape) {
  struct Case {
    const char *escaped, *bytes;
  } cases[] = {
      {"\\M", "\x14"},         {"\\x", "x"},          {"a\\ b", "a\x11" "b"},
      {"\\s", " "},            {"\\\\", "\\"},        {"\\n\\h\\r", "\x09\x09\x09"},
      {"\\P\\p", "\x0A\x0A"},  {"\\t\\-\\_", "\x08\x04\x05"},
      {"\\#\\i\\N\\+", "\x10\x12\x13\x15"}, {"end\\", "end"},
  };
  for (const Case &c : cases) {
    char *bytes = StrUnescapeSpecials(c.escaped);
    EXPECT_STREQ(bytes, c.bytes) << c.escaped;
    MemFree(bytes);
  }
  char *escaped = StrEscapeSpecials("a\x11" "b");
  EXPECT_STREQ(escaped, "a\\ b");
  MemFree(escaped);
  // Several escapes unescape to the same byte (\n, \h and \r all give 0x09, and \P and \p both
  // give 0x0A), but escaping always picks \r and \p, so the round trip returns the original bytes.
  escaped = StrEscapeSpecials(" \\\x08\x09\x0A\x14");
  EXPECT_STREQ(escaped, "\\s\\\\\\t\\r\\p\\M");
  char *back = StrUnescapeSpecials(escaped);
  EXPECT_STREQ(back, " \\\x08\x09\x0A\x14");
  MemFree(back);
  MemFree(escaped);
  // Null still yields an allocated empty string, which must be freed.
  char *empty = StrEscapeSpecials(nullptr);
  EXPECT_STREQ(empty, "");
  MemFree(empty);
}

// Each blank escapes to the two characters "\s", and the output stops after 1021 blanks, which is
// 2042 characters. Plain text given to StrUnescapeSpecials keeps only 1023 of its 3000 bytes.
TEST(Specials, LongTextIsCut) {
  std::string blanks(2000, ' ');
  char *escaped = StrEscapeSpecials(blanks.c_str());
  EXPECT_EQ(StrLength(escaped), 2u * 1021);
  char *back = StrUnescapeSpecials(escaped);
  EXPECT_EQ(StrLength(back), 1021u);
  MemFree(back);
  MemFree(escaped);
  std::string letters(3000, 'x');
  back = StrUnescapeSpecials(letters.c_str());
  EXPECT_EQ(StrLength(back), 1023u);
  MemFree(back);
}

}  // namespace
