// Multi-byte strings, UTF-8 and UTF-16 helpers, Unicode case and collation of
// characters.
#include "util/mbstr.h"

#include <cstring>

#include "util/chartables.h"
#include "util/icu.h"
#include "util/memory.h"
#include "util/str.h"

// ---- Encoding records ----------------------------------------------------

namespace {

// An inclusive range of byte values; since last 0 marks an unused slot, no range can end at byte
// 0, which is the terminator anyway.
struct ByteRange {
  uint8_t first, last;  // last 0: no range
};

// Up to two lead ranges and two trail ranges per encoding; an encoding with none has every byte
// count as a character of its own.
struct RecordDefinition {
  const char *name;
  ByteRange lead[2];
  ByteRange trail[2];
};

// Indexed by EncodingId, so the entries must stay in the enum's order and number.
constexpr RecordDefinition kDefinitions[EncodingCount] = {
    {"FrameRoman", {}, {}},
    {"JISX0208.ShiftJIS", {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},
    {"KSC5601-1992", {{0xA1, 0xFE}}, {{0xA1, 0xFE}}},
    {"BIG5", {{0xA1, 0xFE}}, {{0x40, 0x7E}, {0xA1, 0xFE}}},
    {"GB2312-80.EUC", {{0x81, 0xFE}}, {{0x40, 0xFE}}},
    {"UTF-8", {}, {}},
};

// The array is wrapped in a struct so that a constexpr function can build it and return it by
// value.
struct Records {
  EncodingRecord r[EncodingCount];
};

// Sets the flag of every byte in each range; a range whose last is 0 is skipped whole.
constexpr void Mark(uint8_t (&table)[256], const ByteRange (&ranges)[2]) {
  for (const ByteRange &range : ranges)
    for (int c = range.first; range.last && c <= range.last; c++) table[c] = 1;
}

// Turns the range lists into 256-entry flag tables at compile time; for Shift-JIS, bytes 0x81 to
// 0x9F and 0xE0 to 0xFC become leads.
constexpr Records BuildRecords() {
  Records records{};
  for (int id = 0; id < EncodingCount; id++) {
    Mark(records.r[id].lead, kDefinitions[id].lead);
    Mark(records.r[id].trail, kDefinitions[id].trail);
    records.r[id].name = kDefinitions[id].name;
  }
  return records;
}

constexpr Records kRecords = BuildRecords();

// Read as unsigned so bytes 0x80 and above index the 256-entry tables as 128 to 255, never as
// negative numbers.
unsigned char Byte(const char *p) { return (unsigned char)*p; }

}  // namespace

// Ids out of range fall back to FrameRoman, whose tables are empty, so every byte of such a string
// counts as one character.
const EncodingRecord *EncodingRecordOf(EncodingId encoding) {
  return &kRecords.r[encoding >= 0 && encoding < EncodingCount ? encoding : EncodingFrameRoman];
}

// ---- Walking characters --------------------------------------------------

// The UTF-8 step at p, cut short where the string ends inside the sequence.
static uint32_t Utf8Step(const char *p) {
  // A step of 0 at the terminator is what ends every character walk in this file.
  if (!*p) return 0;
  // The lead byte alone sets the length; continuation bytes and bytes that cannot lead step by
  // one.
  uint32_t n = (uint32_t)Utf8SequenceLength(Byte(p));
  // A sequence cut short by the end stops at the terminator: for E2 82 followed by NUL, n is 3,
  // p[2] is 0 and the step is 2.
  for (uint32_t i = 1; i < n; i++)
    if (!p[i]) return i;
  return n;
}

uint32_t MbCharLength(const char *s, EncodingId encoding) {
  if (!s || !*s) return 0;
  if (encoding == EncodingUtf8) return Utf8Step(s);
  const EncodingRecord *record = EncodingRecordOf(encoding);
  // A double-byte character needs a lead byte followed by a trail byte; in BIG5, A4 40 is one
  // character of 2 bytes, while A4 just before the terminator counts as 1 byte because byte 0 is
  // never a trail.
  return record->lead[Byte(s)] && record->trail[Byte(s + 1)] ? 2 : 1;  // trail[0] is 0
}

// Whether position lies at the start of a character (or at the end).
static bool IsBoundary(const char *s, uint32_t position, EncodingId encoding) {
  // The walk starts from the beginning; a position inside a character is jumped over, so the
  // result is false: in Shift-JIS 82 A0 41, position 1 gives at 0 then 2, and 2 is not 1.
  uint32_t at = 0;
  while (at < position && s[at]) at += MbCharLength(s + at, encoding);
  return at == position;
}

// Copies whole characters of source while they fit in room bytes, then
// terminates; returns the bytes copied.
static uint32_t CopyWhole(char *destination, const char *source, uint32_t room,
                          EncodingId encoding) {
  // A null source copies nothing and leaves an empty string.
  const char *p = StrOrEmpty(source);
  uint32_t copied = 0;
  // The loop stops at the first character that would not fit, so no multi-byte character is split;
  // destination needs room + 1 bytes, and memmove lets it overlap the source.
  for (uint32_t n; (n = MbCharLength(p + copied, encoding)) != 0 && copied + n <= room;)
    copied += n;
  memmove(destination, p, copied);
  destination[copied] = '\0';
  return copied;
}

// ---- Encoding-aware strings ----------------------------------------------

// The value a character is ordered by: its code point in UTF-8, lead * 256 +
// trail for a double-byte character, else the byte (folded when asked).
static int32_t CharValue(const char *p, uint32_t length, EncodingId encoding, bool fold) {
  // UTF-8 ignores fold here because case-blind UTF-8 comparison goes to the collator instead.
  if (encoding == EncodingUtf8) return Utf8Decode(p);
  // A double-byte character is never folded and always sorts after single bytes: 82 A0 gives
  // 0x82A0 (33440), above any single byte's value of at most 255.
  if (length == 2) return Byte(p) * 256 + Byte(p + 1);
  return fold ? CaseFoldTable[Byte(p)] : Byte(p);
}

// Orders a and b character by character within a budget of n bytes; a pair
// of characters that does not fit in what is left ends the comparison.
static int CompareChars(const char *a, const char *b, uint32_t n, EncodingId encoding,
                        bool fold) {
  // Null strings compare as empty ones.
  a = StrOrEmpty(a), b = StrOrEmpty(b);
  while (n > 0) {
    uint32_t lengthA = MbCharLength(a, encoding), lengthB = MbCharLength(b, encoding);
    // The budget is charged with the wider of the two characters, so both strings move on
    // together; with 1 byte left and a 2-byte character next, the comparison ends as equal.
    uint32_t width = lengthA > lengthB ? lengthA : lengthB;
    if (width > n) return 0;
    // The string that ends first sorts first, also before an overlong zero,
    // whose value is 0 like the end's.
    int order;
    // Only one string ended: it sorts first; both ended: order is 0 and the check after the
    // branches returns.
    if (!lengthA || !lengthB)
      order = (lengthA != 0) - (lengthB != 0);
    else if (!fold || encoding != EncodingUtf8)
      order = CharValue(a, lengthA, encoding, fold) - CharValue(b, lengthB, encoding, fold);
    else
      order = Utf8CharCompareNoCase(a, b);
    // With order 0, lengthA being 0 means both strings ended, so the comparison is over.
    if (order || !lengthA) return order;
    a += lengthA, b += lengthB;
    n -= width;
  }
  return 0;
}

int MbStrFind(const char *s, const char *sub, EncodingId encoding) {
  // An empty s returns -1 even for an empty sub; an empty sub in a non-empty s is found at 0.
  if (!s || !sub || !*s) return -1;
  uint32_t length = StrLength(sub);
  // Matches are tried only where a character starts, and the boundary test makes the match end
  // where a character ends, so a sub ending in a lead byte cannot match half of a double-byte
  // character.
  for (const char *p = s; *p; p += MbCharLength(p, encoding))
    if (strncmp(p, sub, length) == 0 && IsBoundary(p, length, encoding))  // whole characters only
      return (int)(p - s);
  return -1;
}

// Whether the character at p is the one of the given bytes.
static bool IsChar(const char *p, uint32_t length, const char *ch, EncodingId encoding) {
  // Comparing lengths keeps a one-byte search from matching the lead byte of a two-byte character.
  return MbCharLength(p, encoding) == length && memcmp(p, ch, length) == 0;
}

char *MbStrFindChar(const char *s, int first, int second, EncodingId encoding) {
  // A second byte of 0 searches for a single-byte character; a first byte of 0 leaves ch empty,
  // and the result is null.
  const char ch[3] = {(char)first, (char)second, 0};
  uint32_t length = StrLength(ch);
  if (!s || !length) return nullptr;
  for (const char *p = s; *p; p += MbCharLength(p, encoding))
    if (IsChar(p, length, ch, encoding)) return const_cast<char *>(p);
  return nullptr;
}

char *MbStrFindLastChar(const char *s, int first, int second, EncodingId encoding) {
  const char ch[3] = {(char)first, (char)second, 0};
  uint32_t length = StrLength(ch);
  if (!s || !length) return nullptr;
  const char *last = nullptr;
  for (const char *p = s; *p; p += MbCharLength(p, encoding))
    if (IsChar(p, length, ch, encoding)) last = p;
  return const_cast<char *>(last);
}

int MbStrEqualNoCase(const char *a, const char *b, EncodingId encoding) {
  return MbStrCompareNoCase(a, b, encoding) == 0;
}

int MbStrEqualNNoCase(const char *a, const char *b, int n, EncodingId encoding) {
  // A budget of zero or less, or the very same pointer, is equal without a comparison.
  return n <= 0 || a == b || CompareChars(a, b, (uint32_t)n, encoding, true) == 0;
}

int MbStrPrefixNoCase(const char *s, const char *prefix, EncodingId encoding) {
  // The prefix's byte length is the budget, so only that much of s is compared; a null or empty
  // prefix always matches.
  return MbStrEqualNNoCase(s, prefix, (int)StrLength(prefix), encoding);
}

int MbStrSuffixNoCase(const char *s, const char *suffix, EncodingId encoding) {
  // An empty or null suffix matches any string, null included.
  if (!suffix || !*suffix) return 1;
  uint32_t length = StrLength(s), suffixLength = StrLength(suffix);
  if (!s || suffixLength > length) return 0;
  uint32_t tail = length - suffixLength;
  // The tail must start a character, so a suffix cannot match from the trail byte of a double-byte
  // character.
  return IsBoundary(s, tail, encoding) && MbStrEqualNoCase(s + tail, suffix, encoding);
}

int MbStrCompareNoCase(const char *a, const char *b, EncodingId encoding) {
  return CompareChars(a, b, UINT32_MAX, encoding, true);
}

int MbStrCompareNoCaseThenCase(const char *a, const char *b, EncodingId encoding) {
  int order = MbStrCompareNoCase(a, b, encoding);
  // Strings that are equal apart from case are then ordered by bytes, so only byte-identical
  // strings compare as 0.
  return order ? order : StrCompare(a, b);
}

int MbStrCompareN(const char *a, const char *b, uint32_t n, EncodingId encoding) {
  return CompareChars(a, b, n, encoding, false);
}

int MbStrCompareNNoCase(const char *a, const char *b, uint32_t n, EncodingId encoding) {
  return CompareChars(a, b, n, encoding, true);
}

uint32_t MbStrCharCount(const char *s, EncodingId encoding) {
  uint32_t count = 0;
  // Counts characters, not bytes; a null string counts 0.
  for (const char *p = StrOrEmpty(s); *p; p += MbCharLength(p, encoding)) count++;
  return count;
}

// A position at or past the end changes nothing: the string already ends
// there, and the buffer may end there too.
void MbStrTruncate(char *buffer, int position, EncodingId encoding) {
  if (!buffer) return;
  if (position < 0) position = 0;
  // Writing nothing here keeps the call within a buffer that ends at its terminator.
  if ((uint32_t)position >= StrLength(buffer)) return;
  // The cut moves back to the start of the character it falls in: in "é", C3 A9, position 1
  // becomes 0 and the whole character goes.
  if (encoding == EncodingUtf8) position = Utf8CharStart(buffer, position);
  else if (MbIsTrailByteAt(buffer, position, encoding)) position--;
  buffer[position] = '\0';
}

uint32_t MbStrCopyN(char *destination, const char *source, uint32_t size, EncodingId encoding) {
  if (!destination || size == 0) return 0;
  // size counts the terminator, so at most size - 1 bytes of whole characters are copied.
  return CopyWhole(destination, source, size - 1, encoding);
}

uint32_t MbStrAppendN(char *destination, const char *source, uint32_t size, EncodingId encoding) {
  // An empty or null source returns 0, not the destination's length, and leaves it untouched.
  if (!source || !*source || !destination) return 0;
  return MbStrAppendPart(destination, source, size, UINT32_MAX, encoding);
}

uint32_t MbStrAppendPart(char *destination, const char *source, uint32_t size, uint32_t n,
                         EncodingId encoding) {
  if (!destination) return 0;
  uint32_t length = StrLength(destination);
  // A destination that already fills size - 1 bytes is returned as it is.
  if (size == 0 || length >= size - 1) return length;
  uint32_t room = size - 1 - length;
  // n limits the bytes appended: with size 10 and "abc" in the buffer, room is 6, and n = 4 lets
  // at most 4 bytes of whole characters in.
  return length + CopyWhole(destination + length, source, n < room ? n : room, encoding);
}

uint32_t MbStrAppendChar(char *destination, int first, int second, uint32_t size,
                         EncodingId encoding) {
  const char ch[3] = {(char)first, (char)second, 0};
  // A second byte of 0 appends one byte; a double-byte pair is appended only if it fits whole.
  return MbStrAppendN(destination, ch, size, encoding);
}

int MbIsTrailByteAt(const char *s, int position, EncodingId encoding) {
  // Position 0 and positions at or past the end are never trail bytes.
  if (!s || position <= 0 || (uint32_t)position >= StrLength(s)) return 0;
  return !IsBoundary(s, (uint32_t)position, encoding);
}

// ---- UTF-8 and UTF-16 ----------------------------------------------------

int Utf8IsContinuation(int byte) { return (byte & 0xFF) >= 0x80 && (byte & 0xFF) <= 0xBF; }

// C0 and C1 could only start overlong forms and F5 to FF would go past U+10FFFF, so none of them
// counts as a lead.
int Utf8IsLeadByte(int byte) { return (byte & 0xFF) >= 0xC2 && (byte & 0xFF) <= 0xF4; }

int Utf8IsAscii(int byte) { return (byte & 0xFF) < 0x80; }

int Utf8SequenceLength(int byte) {
  int b = byte & 0xFF;
  // C2 to DF give 2, E0 to EF give 3, F0 to F4 give 4, anything else 1.
  return Utf8IsLeadByte(b) ? 2 + (b >= 0xE0) + (b >= 0xF0) : 1;
}

// Moves the caller's pointer by one step; at the terminator it does not move.
const char *Utf8Next(const char **reference) {
  if (!reference || !*reference) return nullptr;
  *reference += Utf8Step(*reference);
  return *reference;
}

int Utf8CharStart(const char *s, int position) {
  if (position < 0) return 0;
  // A position at or past the end is returned as it is.
  if ((uint32_t)position >= StrLength(s)) return position;
  // At most three steps back, since no sequence has more than three continuation bytes.
  for (int back = 0; back < 3 && position > 0 && Utf8IsContinuation(s[position]); back++)
    position--;
  return position;
}

// What the accumulated bytes exceed the code point by, per trailing count.
static const int32_t kDecodeOffsets[4] = {0, 0x3080, 0xE2080, 0x3C82080};

// The bytes taken are those of the step every walker makes (Utf8Step), so a
// character never reaches into the next one: C0, C1 and F5-FF, which would
// begin a sequence by their high bits alone, step one byte and are no
// character.
int32_t Utf8Decode(const char *s) {
  if (!s) return 0;
  int trailing = Utf8SequenceLength(Byte(s)) - 1;
  // A byte from C0 up that cannot lead stands alone and decodes to U+FFFD.
  if (trailing == 0 && Byte(s) >= 0xC0) return 0xFFFD;
  int32_t value = 0;
  for (int i = 0; i <= trailing; i++) {
    if (i > 0 && !s[i]) return 0xFFFD;  // the string ends inside the sequence
    // Example: C3 A9 gives (0xC3 << 6) + 0xA9 = 0x3169, and subtracting 0x3080 leaves U+00E9.
    value = (value << 6) + Byte(s + i);
  }
  value -= kDecodeOffsets[trailing];
  // Trailing bytes that are not continuations can leave the value below the offset, which comes
  // out negative and decodes to U+FFFD.
  return value < 0 ? 0xFFFD : value;
}

int Utf8Encode(int32_t codePoint, char *buffer) {
  if (!buffer) return 0;
  // Bytes past a shorter encoding are zero, which terminates it; a 4-byte result fills all four
  // bytes, so its terminator needs a fifth byte from the caller.
  memset(buffer, 0, 4);
  uint32_t c = (uint32_t)codePoint;
  // Anything beyond 21 bits, negative code points included, is encoded as U+FFFD.
  if (c > 0x1FFFFF) c = 0xFFFD;
  if (c < 0x80) {
    buffer[0] = (char)c;
    return 1;
  }
  int length = c < 0x800 ? 2 : c <= 0xFFFF ? 3 : 4;
  static const unsigned char kMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  // The low six bits go into each trailing byte, last first, and what is left goes into the lead:
  // 0xE9 gives A9, then C3.
  for (int i = length - 1; i > 0; i--, c >>= 6) buffer[i] = (char)(0x80 | (c & 0x3F));
  buffer[0] = (char)(kMarks[length] | c);
  return length;
}

int CodePointToUtf16(int32_t codePoint, WCHAR *units) {
  if (!units) return 0;
  units[0] = units[1] = 0;
  uint32_t c = (uint32_t)codePoint;
  // A supplementary code point becomes a surrogate pair: U+1F600 gives D83D then DE00.
  if (c >= 0x10000 && c <= 0x10FFFF) {
    units[0] = (WCHAR)(0xD800 + ((c - 0x10000) >> 10));
    units[1] = (WCHAR)(0xDC00 + (c & 0x3FF));
    return 2;
  }
  // Surrogate code points and values past U+10FFFF become U+FFFD in a single unit.
  units[0] = (WCHAR)((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? 0xFFFD : c);
  return 1;
}

static bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
static bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

int Utf16ToUtf8Char(const WCHAR *units, char *buffer) {
  if (!units) return 0;
  uint32_t first = (uint16_t)units[0], codePoint = first;
  // A high surrogate with no low one after it is encoded as its own value.
  if (IsHighSurrogate(first) && IsLowSurrogate((uint16_t)units[1]))
    codePoint = 0x10000 + ((first - 0xD800) << 10) + ((uint16_t)units[1] - 0xDC00);
  return Utf8Encode((int32_t)codePoint, buffer);
}

int Utf8ToUtf16Char(const char *s, WCHAR *units) { return CodePointToUtf16(Utf8Decode(s), units); }

int32_t Utf16CharToCodePoint(const WCHAR *units) {
  // Five bytes, so that even a 4-byte encoding is terminated before it is decoded.
  char buffer[5] = {};
  Utf16ToUtf8Char(units, buffer);
  return Utf8Decode(buffer);
}

uint32_t Utf16Length(const WCHAR *units) {
  uint32_t n = 0;
  while (units && units[n]) n++;
  return n;
}

int Utf8ValidSequenceLength(const char *s) {
  if (!s || !*s) return 0;
  if (Utf8IsAscii(*s)) return 1;
  if (!Utf8IsLeadByte(*s)) return 0;
  int length = Utf8SequenceLength(*s);
  for (int i = 1; i < length; i++)
    if (!Utf8IsContinuation(s[i])) return 0;  // the terminator is no continuation
  return length;
}

int Utf8IsValid(const char *s) {
  if (!s) return 0;
  for (int n; *s; s += n)
    if ((n = Utf8ValidSequenceLength(s)) == 0) return 0;
  return 1;
}

int Utf8TruncateInvalid(char *s) {
  if (!s) return 0;
  char *p = s;
  for (int n; *p && (n = Utf8ValidSequenceLength(p)) != 0;) p += n;
  *p = '\0';
  // Returns the index of the last byte kept, so -1 when the string starts with an invalid sequence
  // or is empty.
  return (int)(p - s) - 1;
}

// ---- Finding, splitting and removing -------------------------------------

char *Utf8FindChar(const char *s, const char *ch) {
  // Only the first character of ch is looked for; a null or empty ch returns null.
  uint32_t length = ch ? Utf8Step(ch) : 0;
  if (!s || !length) return nullptr;
  for (const char *p = s; *p; p += Utf8Step(p))
    if (IsChar(p, length, ch, EncodingUtf8)) return const_cast<char *>(p);
  return nullptr;
}

char *Utf8FindLastChar(const char *s, const char *ch) {
  uint32_t length = ch ? Utf8Step(ch) : 0;
  if (!s || !length) return nullptr;
  const char *last = nullptr;
  for (const char *p = s; *p; p += Utf8Step(p))
    if (IsChar(p, length, ch, EncodingUtf8)) last = p;
  return const_cast<char *>(last);
}

char *Utf8FindAnyChar(const char *s, const char *set) {
  for (const char *p = StrOrEmpty(s); *p; p += Utf8Step(p))
    if (Utf8FindChar(set, p)) return const_cast<char *>(p);
  return nullptr;
}

// One cursor shared by all calls, so only one string can be tokenized at a time.
static char *tokenCursor;  // where Utf8Tokenize goes on

char *Utf8Tokenize(char *s, const char *set) {
  // A non-null s starts a new string; null goes on from where the previous call stopped.
  if (s) tokenCursor = s;
  char *p = tokenCursor;
  if (!p) return nullptr;
  while (*p && Utf8FindChar(set, p)) p += Utf8Step(p);
  if (!*p) {
    tokenCursor = p;
    return nullptr;
  }
  char *token = p;
  while (*p && !Utf8FindChar(set, p)) p += Utf8Step(p);
  // A multi-byte delimiter has all its bytes zeroed; at the end of the string the step is 0, so
  // the cursor stays on the terminator and the next call returns null.
  uint32_t delimiter = Utf8Step(p);
  memset(p, 0, delimiter);
  tokenCursor = p + delimiter;
  return token;
}

void Utf8RemoveChars(char *s, const char *set) {
  if (!s) return;
  char *out = s;
  for (const char *p = s; *p;) {
    uint32_t n = Utf8Step(p);
    // Characters not in set slide down in place; out never passes p, so the string is only
    // rewritten behind the read position.
    if (!Utf8FindChar(set, p)) memmove(out, p, n), out += n;
    p += n;
  }
  *out = '\0';
}

void Utf8RemoveString(char *s, const char *sub) {
  if (!s || !sub || !*sub) return;
  uint32_t length = StrLength(sub);
  char *out = s;
  for (const char *p = s; *p;) {
    // Matching is by bytes; after a match the scan goes on past it, so "aaa" without "aa" becomes
    // "a".
    if (strncmp(p, sub, length) == 0) {
      p += length;
      continue;
    }
    uint32_t n = Utf8Step(p);
    memmove(out, p, n);
    out += n, p += n;
  }
  *out = '\0';
}

void Utf8RemoveStrings(char *s, const StrList *list) {
  // Items are removed one after another, so removing one can join text into a new match for a
  // later item.
  for (uint32_t i = 0; i < StrListCount(list); i++) {
    const char *item = StrListGet(list, i);
    if (item && *item) Utf8RemoveString(s, item);
  }
}

// ---- Comparing -----------------------------------------------------------

int Utf8Compare(const char *a, const char *b) {
  int order = CompareChars(a, b, UINT32_MAX, EncodingUtf8, false);
  // The result is clamped to -1, 0 or 1.
  return (order > 0) - (order < 0);
}

int Utf8CompareNoCaseThenCase(const char *a, const char *b) {
  int order = MbStrCompareNoCase(a, b, EncodingUtf8);
  return order ? order : Utf8Compare(a, b);
}

// A qsort-style comparator over an array of char pointers: each argument points at a slot holding
// a string.
int Utf8ListCompareNoCaseThenCase(const void *itemSlotA, const void *itemSlotB) {
  return Utf8CompareNoCaseThenCase(*static_cast<char *const *>(itemSlotA),
                                   *static_cast<char *const *>(itemSlotB));
}

// Here n counts characters, whereas MbStrCompareNNoCase counts bytes.
int Utf8CompareNNoCase(const char *a, const char *b, int n) {
  a = StrOrEmpty(a), b = StrOrEmpty(b);
  for (; n > 0; n--) {
    if (!*a || !*b) return (*a != 0) - (*b != 0);
    int order = Utf8CharCompareNoCase(a, b);
    if (order) return order;
    a += Utf8Step(a), b += Utf8Step(b);
  }
  return 0;
}

int Utf8EqualNNoCase(const char *a, const char *b, int n) {
  return n <= 0 || a == b || Utf8CompareNNoCase(a, b, n) == 0;
}

// ---- Appending, copying, reversing ---------------------------------------

uint32_t Utf8AppendChar(char *s, const char *ch, uint32_t size) {
  if (!s) return 0;
  uint32_t length = StrLength(s), n = ch ? Utf8Step(ch) : 0;
  // The character is appended only if all its bytes fit; otherwise the string is left as it was.
  if (!n || size == 0 || length + n > size - 1) return length;
  memcpy(s + length, ch, n);
  s[length + n] = '\0';
  return length + n;
}

uint32_t Utf8AppendChars(char *s, const char *source, uint32_t size, uint32_t n) {
  if (!s) return 0;
  uint32_t length = StrLength(s);
  const char *p = StrOrEmpty(source);
  for (uint32_t step; n > 0 && (step = Utf8Step(p)) != 0 && size > 0 && length + step <= size - 1;
       n--) {
    memcpy(s + length, p, step);
    length += step, p += step;
    s[length] = '\0';
  }
  // Returns the number of characters in the whole result, not the bytes appended.
  return MbStrCharCount(s, EncodingUtf8);
}

uint32_t Utf8CopyChars(char *destination, const char *source, uint32_t n) {
  if (!destination) return 0;
  const char *p = StrOrEmpty(source);
  uint32_t bytes = 0, count = 0;
  // Copies up to n characters and returns how many were copied, fewer when the source ends first.
  for (uint32_t step; count < n && (step = Utf8Step(p + bytes)) != 0; count++) bytes += step;
  memmove(destination, p, bytes);
  destination[bytes] = '\0';
  return count;
}

static void ReverseBytes(char *first, char *last) {  // [first, last)
  for (; first < last && first < --last; first++) {
    char c = *first;
    *first = *last;
    *last = c;
  }
}

// Reversing each character's bytes and then the whole span leaves every
// character's bytes in their order.
void Utf8Reverse(char *s, int n) {
  if (!s || n <= 1) return;
  char *p = s;
  // Only the first n characters are reversed: "aé", 61 C3 A9, becomes 61 A9 C3 and then C3 A9 61,
  // which is "éa".
  for (uint32_t step; n > 0 && (step = Utf8Step(p)) != 0; n--, p += step) ReverseBytes(p, p + step);
  ReverseBytes(s, p);
}

// ---- Unicode case and class ----------------------------------------------

int32_t CodePointToLower(int32_t codePoint) { return IcuToLower(codePoint); }
int32_t CodePointToUpper(int32_t codePoint) { return IcuToUpper(codePoint); }
int CodePointIsLower(int32_t codePoint) { return IcuIsLower(codePoint); }
int CodePointIsUpper(int32_t codePoint) { return IcuIsUpper(codePoint); }
int CodePointIsAlpha(int32_t codePoint) { return IcuIsAlpha(codePoint); }
int CodePointIsDigit(int32_t codePoint) { return IcuIsDigit(codePoint); }
int CodePointIsAlnum(int32_t codePoint) { return IcuIsAlnum(codePoint); }

// The character at ch mapped and encoded into buffer; an empty character
// stays empty.
static int MapChar(const char *ch, char *buffer, int32_t (*map)(int32_t)) {
  // Decodes, maps and encodes again, so buffer needs four bytes.
  if (ch && *ch) return Utf8Encode(map(Utf8Decode(ch)), buffer);
  if (buffer) memset(buffer, 0, 4);
  return 0;
}

int Utf8CharToLower(const char *ch, char *buffer) { return MapChar(ch, buffer, IcuToLower); }
int Utf8CharToUpper(const char *ch, char *buffer) { return MapChar(ch, buffer, IcuToUpper); }
int Utf8CharIsLower(const char *ch) { return IcuIsLower(Utf8Decode(ch)); }
int Utf8CharIsUpper(const char *ch) { return IcuIsUpper(Utf8Decode(ch)); }
int Utf8CharIsAlpha(const char *ch) { return IcuIsAlpha(Utf8Decode(ch)); }
int Utf8CharIsDigit(const char *ch) { return IcuIsDigit(Utf8Decode(ch)); }
int Utf8CharIsAlnum(const char *ch) { return IcuIsAlnum(Utf8Decode(ch)); }
int Utf8CharDigitValue(const char *ch) { return IcuCharDigitValue(Utf8Decode(ch)); }

void Utf8NormalizeDigits(char *s) {
  if (!s) return;
  char *out = s;
  for (const char *p = s; *p;) {
    uint32_t n = Utf8Step(p);
    int32_t codePoint = Utf8Decode(p);
    // Any character that ICU's data counts as a digit with a value from 0 to 9 is replaced by the
    // ASCII digit of that value.
    int value = IcuIsDigit(codePoint) ? IcuCharDigitValue(codePoint) : -1;
    // One byte replaces a digit that may have taken several, so the string can only shrink and out
    // never passes p.
    if (value >= 0 && value <= 9) *out++ = (char)('0' + value);
    else memmove(out, p, n), out += n;
    p += n;
  }
  *out = '\0';
}

// Reads the number from a copy with ASCII digits; without memory for the
// copy, from the text as it is.
template <typename Number>
static Number ParseNormalized(const char *s, Number (*parse)(const char *)) {
  if (!s) return 0;
  char *copy = StrDuplicate(s);
  // Without memory for the copy, the text is parsed as it is, with its digits not normalized.
  if (!copy) return parse(s);
  Utf8NormalizeDigits(copy);
  Number value = parse(copy);
  MemFree(copy);
  return value;
}

int32_t Utf8ToInt(const char *s) { return ParseNormalized<int32_t>(s, StrToInt); }

double Utf8ToReal(const char *s) { return ParseNormalized<double>(s, StrToReal); }

// ---- Collation -----------------------------------------------------------

IcuCollator *OpenCollator(int strength, bool normalize) {
  IcuError error = IcuZeroError;
  // A null locale takes the default locale's rules.
  IcuCollator *collator = IcuCollatorOpen(nullptr, &error);
  if (collator && !IcuFailure(error)) {
    IcuCollatorSetStrength(collator, strength);
    if (normalize) IcuCollatorSetAttribute(collator, IcuNormalizationMode, IcuOn, &error);
  }
  // The collator is returned when nothing failed; one that opened but could not take its settings
  // is closed and null is returned.
  if (!collator || !IcuFailure(error)) return collator;
  IcuCollatorClose(collator);
  return nullptr;
}

// Opened on first use and kept for the life of the process.
static IcuCollator *SharedCollator(void) {
  static IcuCollator *shared;
  // Secondary strength tells accents apart but not case; a failed open leaves shared null, so the
  // next call tries again.
  if (!shared) shared = OpenCollator(IcuSecondary, false);
  return shared;
}

int Utf8CharCompareNoCase(const char *a, const char *b) {
  IcuCollator *collator = SharedCollator();
  if (!collator) return 0;
  WCHAR unitsA[2] = {}, unitsB[2] = {};
  // Each character becomes at most two UTF-16 units; an empty one has length 0 and sorts before
  // any character.
  int lengthA = a && *a ? Utf8ToUtf16Char(a, unitsA) : 0;
  int lengthB = b && *b ? Utf8ToUtf16Char(b, unitsB) : 0;
  return IcuCollatorCompare(collator, unitsA, lengthA, unitsB, lengthB);
}
