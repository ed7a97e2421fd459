// Byte strings.
#include "util/str.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/chartables.h"
#include "util/memory.h"

const char *StrOrEmpty(const char *s) { return s ? s : ""; }

// Each byte is looked up as unsigned, so bytes above 127 index the table's upper half rather than
// a negative position; every no-case comparison and search goes through this fold.
static unsigned char Fold(char c) { return CaseFoldTable[(unsigned char)c]; }

// The block is zeroed, so StrAlloc(0) is a one-byte empty string; the UINT32_MAX guard keeps
// length + 1 from wrapping to zero.
char *StrAlloc(uint32_t length) {
  if (length == UINT32_MAX) return nullptr;
  return static_cast<char *>(MemCalloc(length + 1, 1, 0));
}

// The copy takes strlen + 1 bytes, terminator included; a length that leaves no room for that
// terminator in 32 bits gives null.
char *StrDuplicate(const char *s) {
  if (!s) return nullptr;
  size_t length = strlen(s);
  if (length >= UINT32_MAX) return nullptr;
  return static_cast<char *>(MemDuplicate(s, (uint32_t)length + 1, 0));
}

// Null and "" both give a fresh empty string from StrAlloc, so the caller has something to free in
// either case.
char *StrDuplicateOrEmpty(const char *s) {
  return s && *s ? StrDuplicate(s) : StrAlloc(0);
}

uint32_t StrLength(const char *s) { return s ? (uint32_t)strlen(s) : 0; }

uint32_t StrLengthN(const char *s, uint32_t maximum) {
  return s ? (uint32_t)strnlen(s, maximum) : 0;
}

void StrCopy(char *destination, const char *source) {
  if (destination) strcpy(destination, StrOrEmpty(source));
}

// Copies at most size - 1 bytes and terminates; size 4 with "hello" leaves "hel" and returns 3.
uint32_t StrCopyN(char *destination, const char *source, uint32_t size) {
  if (!destination || size == 0) return 0;
  uint32_t n = StrLengthN(source, size - 1);
  memcpy(destination, StrOrEmpty(source), n);
  destination[n] = '\0';
  return n;
}

uint32_t StrAppend(char *destination, const char *source) {
  if (!destination) return 0;
  strcat(destination, StrOrEmpty(source));
  return StrLength(destination);
}

// The copy gets the size - length bytes left after the existing text; size 8, "abc" plus "defgh"
// gives "abcdefg" and returns 7.
uint32_t StrAppendN(char *destination, const char *source, uint32_t size) {
  if (!destination) return 0;
  uint32_t length = StrLength(destination);
  if (size == 0 || length >= size - 1) return length;
  return length + StrCopyN(destination + length, source, size - length);
}

// Unlike StrAppendN, the existing text is measured only within size - 1 and at most n source bytes
// are taken; size 6, "ab", source "xyz", n 2 gives room 3, take 2, "abxy", returning 4.
uint32_t StrAppendPart(char *destination, const char *source, uint32_t n, uint32_t size) {
  if (!destination || size == 0) return 0;
  // Size 1 leaves room only for the terminator, so the buffer is emptied.
  if (size < 2) {
    destination[0] = '\0';
    return 0;
  }
  uint32_t length = StrLengthN(destination, size - 1);
  uint32_t room = size - 1 - length;
  uint32_t take = StrLengthN(source, n < room ? n : room);
  memcpy(destination + length, StrOrEmpty(source), take);
  destination[length + take] = '\0';
  return length + take;
}

uint32_t StrAppendChar(char *destination, int byte, uint32_t size) {
  if (!destination) return 0;
  uint32_t length = StrLength(destination);
  if (size == 0 || length >= size - 1) return length;
  destination[length] = (char)byte;
  destination[length + 1] = '\0';
  return length + 1;
}

// Eleven characters at most fit the 16-byte digits; the append is bounded by size, so a number can
// be cut partway.
uint32_t StrAppendInt(char *destination, int32_t value, uint32_t size) {
  char digits[16];
  snprintf(digits, sizeof digits, "%d", value);
  return StrAppendN(destination, digits, size);
}

void StrTruncate(char *buffer, uint32_t position) {
  if (buffer) buffer[position] = '\0';
}

// Reverses the bytes before the terminator, reading at most size bytes; "abc" becomes "cba".
void StrReverse(char *buffer, uint32_t size) {
  if (!buffer || size <= 1) return;
  uint32_t n = StrLengthN(buffer, size);
  // For an empty string j starts at 0, so the loop does not run.
  for (uint32_t i = 0, j = n ? n - 1 : 0; i < j; i++, j--) {
    char c = buffer[i];
    buffer[i] = buffer[j];
    buffer[j] = c;
  }
}

void StrTrimTrailingBlanks(char *s) {
  if (!s) return;
  size_t n = strlen(s);
  while (n > 0 && s[n - 1] == ' ') n--;
  s[n] = '\0';
}

void StrTrimLeadingBlanks(char *s) {
  if (!s) return;
  size_t skip = strspn(s, " ");
  // The regions overlap, so memmove is needed; the + 1 carries the terminator down.
  if (skip) memmove(s, s + skip, strlen(s + skip) + 1);
}

void StrRemoveChars(char *s, const char *set) {
  if (!s || !set) return;
  // out never passes in, so each write lands on a byte already read.
  char *out = s;
  for (const char *in = s; *in; in++)
    if (!strchr(set, *in)) *out++ = *in;
  *out = '\0';
}

char *StrFindChar(const char *s, int byte) {
  // A zero byte gives null, where strchr would have returned the terminator.
  if (!s || (char)byte == '\0') return nullptr;
  return const_cast<char *>(strchr(s, byte));
}

char *StrFindLastChar(const char *s, int byte) {
  if (!s || (char)byte == '\0') return nullptr;
  return const_cast<char *>(strrchr(s, byte));
}

// Shared by StrFind and StrFindNoCase; `fold` maps each byte before comparing.
static int FindWith(const char *s, const char *sub, bool fold) {
  // Returns the byte offset of the first match; "abcabd" searched for "abd" fails at offset 0 and
  // matches at 3.
  if (!s || !sub) return -1;
  if (!*sub) return 0;
  for (const char *start = s; *start; start++) {
    const char *a = start, *b = sub;
    while (*a && *b && (fold ? Fold(*a) == Fold(*b) : *a == *b)) a++, b++;
    if (!*b) return (int)(start - s);
    if (!*a) break;  // the rest of s is shorter than sub
  }
  return -1;
}

int StrFind(const char *s, const char *sub) { return FindWith(s, sub, false); }

int StrFindNoCase(const char *s, const char *sub) { return FindWith(s, sub, true); }

int StrCompare(const char *a, const char *b) {
  // Bytes compare as unsigned, so bytes above 127 sort after ASCII; null compares equal to "".
  const unsigned char *x = (const unsigned char *)StrOrEmpty(a), *y = (const unsigned char *)StrOrEmpty(b);
  while (*x && *x == *y) x++, y++;
  return *x - *y;
}

int StrCompareN(const char *a, const char *b, uint32_t n) {
  const unsigned char *x = (const unsigned char *)StrOrEmpty(a), *y = (const unsigned char *)StrOrEmpty(b);
  for (; n > 0; n--, x++, y++)
    if (*x != *y || !*x) return *x - *y;
  return 0;
}

int StrCompareNoCase(const char *a, const char *b) {
  return StrCompareNNoCase(a, b, UINT32_MAX);
}

int StrCompareNNoCase(const char *a, const char *b, uint32_t n) {
  const char *x = StrOrEmpty(a), *y = StrOrEmpty(b);
  for (; n > 0; n--, x++, y++)
    if (Fold(*x) != Fold(*y) || !*x) return Fold(*x) - Fold(*y);
  return 0;
}

int StrCompareNoCaseThenCase(const char *a, const char *b) {
  // Ties without case are broken by exact bytes: "abc" against "ABC" is positive, since 'a' (97)
  // exceeds 'A' (65).
  int order = StrCompareNoCase(a, b);
  return order ? order : StrCompare(a, b);
}

int StrEqual(const char *a, const char *b) { return StrCompare(a, b) == 0; }

int StrEqualN(const char *a, const char *b, int n) {
  // A count below one counts as equal, and so does the same pointer without reading it.
  return n < 1 || a == b || StrCompareN(a, b, (uint32_t)n) == 0;
}

int StrEqualNoCase(const char *a, const char *b) { return StrCompareNoCase(a, b) == 0; }

int StrEqualNNoCase(const char *a, const char *b, int n) {
  return n < 1 || a == b || StrCompareNNoCase(a, b, (uint32_t)n) == 0;
}

static const char *SkipLoose(const char *s) {
  while (*s == ' ' || *s == '-') s++;
  return s;
}

// Spaces and hyphens are skipped anywhere and case is folded, so "Re-Read" equals " re read".
int StrEqualLoose(const char *a, const char *b) {
  if (a == b) return 1;
  const char *x = SkipLoose(StrOrEmpty(a)), *y = SkipLoose(StrOrEmpty(b));
  while (*x && Fold(*x) == Fold(*y)) {
    x = SkipLoose(x + 1);
    y = SkipLoose(y + 1);
  }
  return !*x && !*y;
}

int StrPrefix(const char *s, const char *prefix) {
  return StrPrefixN(s, prefix, UINT32_MAX);
}

int StrPrefixN(const char *s, const char *prefix, uint32_t n) {
  const char *x = StrOrEmpty(s), *p = StrOrEmpty(prefix);
  // Only the first n bytes of prefix must match; an empty prefix matches anything.
  for (; n > 0 && *p; n--, x++, p++)
    if (*x != *p) return 0;
  return 1;
}

int StrPrefixNoCase(const char *s, const char *prefix) {
  const char *x = StrOrEmpty(s), *p = StrOrEmpty(prefix);
  for (; *p; x++, p++)
    if (Fold(*x) != Fold(*p)) return 0;
  return 1;
}

// The tail of s that a suffix of the same length would occupy, or null.
static const char *SuffixTail(const char *s, const char *suffix) {
  size_t length = strlen(s), suffixLength = strlen(suffix);
  return suffixLength <= length ? s + length - suffixLength : nullptr;
}

int StrSuffix(const char *s, const char *suffix) {
  // An empty or null suffix matches every string, null included.
  if (!suffix || !*suffix) return 1;
  const char *tail = s ? SuffixTail(s, suffix) : nullptr;
  return tail && strcmp(tail, suffix) == 0;
}

int StrSuffixNoCase(const char *s, const char *suffix) {
  if (!suffix || !*suffix) return 1;
  const char *tail = s ? SuffixTail(s, suffix) : nullptr;
  return tail && StrEqualNoCase(tail, suffix);
}

// Parsing goes through 64 bits first, so "3000000000" yields 2147483647.
int32_t StrToInt(const char *s) {
  int64_t value = StrToInt64(s);
  if (value > INT32_MAX) return INT32_MAX;  // atoi's overflow is undefined; clamp instead
  if (value < INT32_MIN) return INT32_MIN;
  return (int32_t)value;
}

// strtoll skips leading white space, accepts a sign and stops at the first non-digit; no digits
// give 0.
int64_t StrToInt64(const char *s) { return s ? strtoll(s, nullptr, 10) : 0; }

double StrToReal(const char *s) { return s ? strtod(s, nullptr) : 0.0; }
