// Multi-byte strings: the six encoding records, string operations that take
// the encoding as an argument and never split a character, UTF-8 and UTF-16
// character helpers, Unicode case and class through ICU, and the collation of
// characters.
//
// Null strings count as empty. A malformed UTF-8 sequence is stepped over by
// the length its first byte gives, but never past the string's terminator.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "util/icu.h"
#include "util/strlist.h"

// ---- Encodings -----------------------------------------------------------

typedef int EncodingId;

enum : int {
  EncodingFrameRoman = 0,
  EncodingShiftJis = 1,
  EncodingKorean = 2,
  EncodingBig5 = 3,
  EncodingGb2312 = 4,
  EncodingUtf8 = 5,
  EncodingCount = 6,
};

// Which bytes begin (lead) and which may end (trail) a double-byte character.
// A lead byte followed by a trail byte is one character; every other byte is
// one character by itself. FrameRoman and UTF-8 mark no bytes.
struct EncodingRecord {
  uint8_t lead[256];
  uint8_t trail[256];
  const char *name;  // the host's encoding name
};

// The record of an encoding; ids outside 0-5 get FrameRoman's.
const EncodingRecord *EncodingRecordOf(EncodingId encoding);

// ---- Encoding-aware strings ----------------------------------------------
// "Folded" compares a double-byte character as lead * 256 + trail and a
// single byte through CaseFoldTable; in UTF-8 one character at a time with
// Utf8CharCompareNoCase. Sizes are whole buffer sizes, terminator included.

uint32_t MbCharLength(const char *s, EncodingId encoding);  // bytes of the character at s; 0 at the end
int MbStrFind(const char *s, const char *sub, EncodingId encoding);
char *MbStrFindChar(const char *s, int first, int second, EncodingId encoding);
char *MbStrFindLastChar(const char *s, int first, int second, EncodingId encoding);
int MbStrEqualNoCase(const char *a, const char *b, EncodingId encoding);
int MbStrEqualNNoCase(const char *a, const char *b, int n, EncodingId encoding);
int MbStrPrefixNoCase(const char *s, const char *prefix, EncodingId encoding);
int MbStrSuffixNoCase(const char *s, const char *suffix, EncodingId encoding);
int MbStrCompareNoCase(const char *a, const char *b, EncodingId encoding);
int MbStrCompareNoCaseThenCase(const char *a, const char *b, EncodingId encoding);
int MbStrCompareN(const char *a, const char *b, uint32_t n, EncodingId encoding);
int MbStrCompareNNoCase(const char *a, const char *b, uint32_t n, EncodingId encoding);
uint32_t MbStrCharCount(const char *s, EncodingId encoding);
void MbStrTruncate(char *buffer, int position, EncodingId encoding);
uint32_t MbStrCopyN(char *destination, const char *source, uint32_t size, EncodingId encoding);
uint32_t MbStrAppendN(char *destination, const char *source, uint32_t size, EncodingId encoding);
uint32_t MbStrAppendPart(char *destination, const char *source, uint32_t size, uint32_t n,
                         EncodingId encoding);
uint32_t MbStrAppendChar(char *destination, int first, int second, uint32_t size,
                         EncodingId encoding);
int MbIsTrailByteAt(const char *s, int position, EncodingId encoding);

// ---- UTF-8 and UTF-16 ----------------------------------------------------
// A byte C2-F4 begins a sequence of 2 + (byte >= E0) + (byte >= F0) bytes;
// every other byte is one step. Code points are ICU's signed 32-bit values;
// UTF-16 text is 16-bit WCHAR units ended by a zero unit.

int Utf8SequenceLength(int byte);
const char *Utf8Next(const char **reference);
inline char *Utf8Next(char **reference) {
  return const_cast<char *>(Utf8Next(const_cast<const char **>(reference)));
}
int Utf8CharStart(const char *s, int position);
int32_t Utf8Decode(const char *s);
int Utf8Encode(int32_t codePoint, char *buffer);  // buffer of at least 4 bytes
int CodePointToUtf16(int32_t codePoint, WCHAR *units);  // at least 2 units
int Utf16ToUtf8Char(const WCHAR *units, char *buffer);
int Utf8ToUtf16Char(const char *s, WCHAR *units);
int32_t Utf16CharToCodePoint(const WCHAR *units);
uint32_t Utf16Length(const WCHAR *units);

int Utf8ValidSequenceLength(const char *s);
int Utf8IsValid(const char *s);
int Utf8TruncateInvalid(char *s);
int Utf8IsContinuation(int byte);
int Utf8IsLeadByte(int byte);
int Utf8IsAscii(int byte);

char *Utf8FindChar(const char *s, const char *ch);
char *Utf8FindLastChar(const char *s, const char *ch);
char *Utf8FindAnyChar(const char *s, const char *set);
char *Utf8Tokenize(char *s, const char *set);  // null s: go on from the last token
void Utf8RemoveChars(char *s, const char *set);
void Utf8RemoveString(char *s, const char *sub);
void Utf8RemoveStrings(char *s, const StrList *list);

int Utf8Compare(const char *a, const char *b);
int Utf8CompareNoCaseThenCase(const char *a, const char *b);
int Utf8ListCompareNoCaseThenCase(const void *itemSlotA, const void *itemSlotB);  // StrListSort
int Utf8CompareNNoCase(const char *a, const char *b, int n);
int Utf8EqualNNoCase(const char *a, const char *b, int n);

uint32_t Utf8AppendChar(char *s, const char *ch, uint32_t size);  // the new length
uint32_t Utf8AppendChars(char *s, const char *source, uint32_t size, uint32_t n);
uint32_t Utf8CopyChars(char *destination, const char *source, uint32_t n);
void Utf8Reverse(char *s, int n);

// Unicode case and class of the character at ch (ICU).
int Utf8CharToLower(const char *ch, char *buffer);  // buffer of at least 4 bytes
int Utf8CharToUpper(const char *ch, char *buffer);
int Utf8CharIsLower(const char *ch);
int Utf8CharIsUpper(const char *ch);
int Utf8CharIsAlpha(const char *ch);
int Utf8CharIsDigit(const char *ch);
int Utf8CharIsAlnum(const char *ch);
int Utf8CharDigitValue(const char *ch);  // -1 when not a decimal digit
void Utf8NormalizeDigits(char *s);
int32_t Utf8ToInt(const char *s);
double Utf8ToReal(const char *s);

int32_t CodePointToLower(int32_t codePoint);
int32_t CodePointToUpper(int32_t codePoint);
int CodePointIsLower(int32_t codePoint);
int CodePointIsUpper(int32_t codePoint);
int CodePointIsAlpha(int32_t codePoint);
int CodePointIsDigit(int32_t codePoint);
int CodePointIsAlnum(int32_t codePoint);

// ---- Collation -----------------------------------------------------------
// Of single characters; whole strings are collated by util/collate.h.

// A collator for the default locale with the given strength, normalizing
// when asked; null when none can be opened. The caller closes it.
IcuCollator *OpenCollator(int strength, bool normalize);
// -1, 0 or 1 for the UTF-8 characters at a and b in the default locale's
// order; 0 when no collator can be opened.
int Utf8CharCompareNoCase(const char *a, const char *b);
