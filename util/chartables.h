// FrameRoman character tables: case maps, class flags, hexadecimal digits,
// conversions to and from ASCII, ISO-8859-1 and windows-1252, and the special
// characters below 0x20 with their backslash escapes. The tables are fixed and
// do not follow the process encoding.
#pragma once

#include <cstdint>

enum CharClass : uint16_t {
  ClassBreak = 0x0001,          // tab, forced return, end of paragraph, end of flow
  ClassUpper = 0x0002,
  ClassLower = 0x0004,
  ClassLetter = 0x0008,
  ClassDigit = 0x0010,
  ClassHexDigit = 0x0020,
  ClassWhite = 0x0040,
  ClassBlank = 0x0080,
  ClassWord = 0x0100,
  ClassLineEnd = 0x0200,
  ClassSentenceEnd = 0x0400,
  ClassLetterDigitHyphen = 0x0800,
  ClassControl = 0x1000,        // the control codes 01-06
  ClassOpening = 0x2000,        // terminator, white space, opening punctuation
  ClassConsonant = 0x4000,
  ClassQuoteBracket = 0x8000,
};

extern const uint8_t (&UpperCaseTable)[256];
extern const uint8_t (&CaseFoldTable)[256];
extern const uint16_t (&CharClassTable)[256];
extern const uint8_t (&HexDigitValueTable)[256];
extern const char HexDigits[17];  // "0123456789ABCDEF"

extern const uint8_t (&FrameRomanToAsciiTable)[256];
extern const uint8_t (&AsciiToFrameRomanTable)[256];
extern const uint8_t (&FrameRomanToLatin1Table)[256];
extern const uint8_t (&Latin1ToFrameRomanTable)[256];
extern const uint8_t (&FrameRomanToAnsiTable)[256];
extern const uint8_t (&AnsiToFrameRomanTable)[256];

// Per-byte lookups: only the low 8 bits of the argument count.
int FrameRomanToAscii(int c);
int AsciiToFrameRoman(int c);
int FrameRomanToLatin1(int c);
int Latin1ToFrameRoman(int c);
int FrameRomanToAnsi(int c);
int AnsiToFrameRoman(int c);
int CharToPrintable(int c);
int CharToAsciiLow(int c);
int CharIsHexDigit(const char *p);

// Whole-string conversions of the special characters.
void SpecialsToAscii(char *s);      // in place: specials to their ASCII fallback
void AsciiToSpecials(char *s);      // in place: tab to 08, line feed to 09
char *StrUnescapeSpecials(const char *s);  // new string, at most 1023 bytes
char *StrEscapeSpecials(const char *s);    // new string, from at most 1021 bytes
