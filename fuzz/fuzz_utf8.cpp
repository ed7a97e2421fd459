// UTF-8 and multi-byte walking: the encoding-aware string family in the
// encoding the input chooses, and the UTF-8 and UTF-16 helpers, on two texts
// from the input.
//
// Input fields: encoding id, a count, a buffer size, a code point, text a,
// text b.
//
// Every buffer the code writes is a heap block of exactly the size it is
// told, so the sanitizer sees a byte written past it. Besides that, the
// walkers keep their word: bounded copies end on a character boundary,
// orderings are antisymmetric, and valid UTF-8 survives decoding and
// encoding, and reversing twice.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input.h"
#include "util/collate.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/mbstr.h"

namespace {

[[noreturn]] void Fail(const char *what, const std::string &a, const std::string &b) {
  fprintf(stderr, "%s\n  [%s]\n  [%s]\n", what, a.c_str(), b.c_str());
  abort();
}

// A heap block of size bytes holding as much of text as fits, terminated.
std::vector<char> Block(const std::string &text, uint32_t size) {
  std::vector<char> block(size ? size : 1);
  snprintf(block.data(), block.size(), "%s", text.c_str());
  return block;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Whether position is where a character of s starts (or the end).
bool OnBoundary(const char *s, uint32_t position, EncodingId encoding) {
  uint32_t at = 0;
  while (at < position && s[at]) at += MbCharLength(s + at, encoding);
  return at == position;
}

void CheckAntisymmetric(const char *what, int ab, int ba, const std::string &a,
                        const std::string &b) {
  if (Sign(ab) != -Sign(ba)) Fail(what, a, b);
}

// Walking by MbCharLength stays inside the string and counts what
// MbStrCharCount counts.
void Walk(const std::string &s, EncodingId encoding) {
  const char *p = s.c_str();
  uint32_t count = 0, at = 0;
  for (uint32_t n; (n = MbCharLength(p + at, encoding)) != 0; at += n, count++)
    if (at + n > s.size()) Fail("MbCharLength: past the end", s, "");
  if (count != MbStrCharCount(p, encoding)) Fail("MbStrCharCount: another count", s, "");
}

void Searches(const std::string &a, const std::string &b, EncodingId encoding) {
  const char *s = a.c_str(), *sub = b.c_str();
  int found = MbStrFind(s, sub, encoding);
  if (found >= 0 &&
      (!OnBoundary(s, (uint32_t)found, encoding) || strncmp(s + found, sub, b.size()) != 0))
    Fail("MbStrFind: not a match on a boundary", a, b);
  int first = (uint8_t)b[0], second = b.empty() ? 0 : (uint8_t)b[1];
  for (const char *hit : {MbStrFindChar(s, first, second, encoding),
                          MbStrFindLastChar(s, first, second, encoding)})
    if (hit && !OnBoundary(s, (uint32_t)(hit - s), encoding))
      Fail("MbStrFindChar: not on a boundary", a, b);
  for (int position : {-1, 0, 1, (int)a.size() / 2, (int)a.size() - 1, (int)a.size()})
    MbIsTrailByteAt(s, position, encoding);
}

void Comparisons(const std::string &a, const std::string &b, int32_t n, EncodingId encoding) {
  const char *x = a.c_str(), *y = b.c_str();
  MbStrEqualNoCase(x, y, encoding);
  MbStrEqualNNoCase(x, y, n, encoding);
  MbStrPrefixNoCase(x, y, encoding);
  MbStrSuffixNoCase(x, y, encoding);
  CheckAntisymmetric("MbStrCompareNoCase", MbStrCompareNoCase(x, y, encoding),
                     MbStrCompareNoCase(y, x, encoding), a, b);
  CheckAntisymmetric("MbStrCompareNoCaseThenCase", MbStrCompareNoCaseThenCase(x, y, encoding),
                     MbStrCompareNoCaseThenCase(y, x, encoding), a, b);
  CheckAntisymmetric("MbStrCompareN", MbStrCompareN(x, y, (uint32_t)n, encoding),
                     MbStrCompareN(y, x, (uint32_t)n, encoding), a, b);
  CheckAntisymmetric("MbStrCompareNNoCase", MbStrCompareNNoCase(x, y, (uint32_t)n, encoding),
                     MbStrCompareNNoCase(y, x, (uint32_t)n, encoding), a, b);
}

// Bounded writes stay within size and never leave part of a character.
void BoundedWrites(const std::string &a, const std::string &b, uint32_t size, int32_t n,
                   EncodingId encoding) {
  std::vector<char> copy = Block("", size);
  uint32_t copied = MbStrCopyN(copy.data(), a.c_str(), size, encoding);
  if (size && (copied > size - 1 || copied != strlen(copy.data()) ||
               !OnBoundary(a.c_str(), copied, encoding)))
    Fail("MbStrCopyN: a cut character", a, copy.data());

  std::vector<char> appended = Block(a, size);
  MbStrAppendN(appended.data(), b.c_str(), size, encoding);
  MbStrAppendPart(appended.data(), b.c_str(), size, (uint32_t)n, encoding);
  MbStrAppendChar(appended.data(), (uint8_t)b[0], b.empty() ? 0 : (uint8_t)b[1], size, encoding);

  // Malformed UTF-8 has no one answer to where a character starts: the walk
  // steps by the first byte, truncation steps back over continuation bytes.
  std::vector<char> truncated = Block(a, (uint32_t)a.size() + 1);
  MbStrTruncate(truncated.data(), n, encoding);
  bool wellFormed = encoding != EncodingUtf8 || Utf8IsValid(a.c_str());
  if (wellFormed && !OnBoundary(a.c_str(), (uint32_t)strlen(truncated.data()), encoding))
    Fail("MbStrTruncate: a cut character", a, truncated.data());
}

// Encoding gives back every sequence that decoding took, unless that was
// overlong (which Utf8ValidSequenceLength does not look for).
void Characters(const std::string &s) {
  static const int32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};  // by sequence length
  for (const char *p = s.c_str(); *p;) {
    const char *at = p;
    int32_t codePoint = Utf8Decode(p);
    int valid = Utf8ValidSequenceLength(p);
    char encoded[4];
    int length = Utf8Encode(codePoint, encoded);
    if (valid > 1 && codePoint >= kLeast[valid] && (length != valid || memcmp(encoded, p, length)))
      Fail("Utf8Encode: not the sequence decoded", std::string(p, valid),
           std::string(encoded, length));
    WCHAR units[2];
    Utf8ToUtf16Char(p, units);
    char back[4];
    Utf16ToUtf8Char(units, back);
    Utf16CharToCodePoint(units);
    Utf8Next(&p);
    if (p <= at || p > s.c_str() + s.size()) Fail("Utf8Next: outside the string", s, "");
    Utf8CharStart(s.c_str(), (int)(at - s.c_str()));
    char lower[4], upper[4];
    Utf8CharToLower(at, lower);
    Utf8CharToUpper(at, upper);
    Utf8CharIsLower(at);
    Utf8CharIsUpper(at);
    Utf8CharIsAlpha(at);
    Utf8CharIsDigit(at);
    Utf8CharIsAlnum(at);
    Utf8CharDigitValue(at);
  }
}

void CodePoint(int32_t codePoint) {
  char encoded[4];
  Utf8Encode(codePoint, encoded);
  WCHAR units[2];
  CodePointToUtf16(codePoint, units);
  Utf16CharToCodePoint(units);
  CodePointToLower(codePoint);
  CodePointToUpper(codePoint);
  CodePointIsLower(codePoint);
  CodePointIsUpper(codePoint);
  CodePointIsAlpha(codePoint);
  CodePointIsDigit(codePoint);
  CodePointIsAlnum(codePoint);
}

void Utf8Strings(const std::string &a, const std::string &b, uint32_t size, int32_t n) {
  const char *x = a.c_str(), *y = b.c_str();
  Utf8IsValid(x);
  std::vector<char> truncated = Block(a, (uint32_t)a.size() + 1);
  Utf8TruncateInvalid(truncated.data());
  if (!Utf8IsValid(truncated.data()))
    Fail("Utf8TruncateInvalid: still invalid", a, truncated.data());

  Utf8FindChar(x, y);
  Utf8FindLastChar(x, y);
  Utf8FindAnyChar(x, y);
  std::vector<char> tokens = Block(a, (uint32_t)a.size() + 1);
  for (char *token = Utf8Tokenize(tokens.data(), y); token; token = Utf8Tokenize(nullptr, y)) {
  }
  std::vector<char> removed = Block(a, (uint32_t)a.size() + 1);
  Utf8RemoveChars(removed.data(), y);
  Utf8RemoveString(removed.data(), y);
  StrList *list = StrListNew(1, 1);
  StrListAppend(list, y);
  StrListAppend(list, x);
  Utf8RemoveStrings(removed.data(), list);
  StrListFree(list);

  CheckAntisymmetric("Utf8Compare", Utf8Compare(x, y), Utf8Compare(y, x), a, b);
  CheckAntisymmetric("Utf8CompareNoCaseThenCase", Utf8CompareNoCaseThenCase(x, y),
                     Utf8CompareNoCaseThenCase(y, x), a, b);
  CheckAntisymmetric("Utf8CompareNNoCase", Utf8CompareNNoCase(x, y, n),
                     Utf8CompareNNoCase(y, x, n), a, b);
  Utf8EqualNNoCase(x, y, n);
  CheckAntisymmetric("CollateCompare", CollateCompare(x, y), CollateCompare(y, x), a, b);
  CollateCompareNoCase(x, y);

  std::vector<char> appended = Block(a, size);
  Utf8AppendChar(appended.data(), y, size);
  Utf8AppendChars(appended.data(), y, size, (uint32_t)n);
  std::vector<char> copy = Block("", (uint32_t)a.size() + 1);
  Utf8CopyChars(copy.data(), x, (uint32_t)n);

  std::vector<char> reversed = Block(a, (uint32_t)a.size() + 1);
  Utf8Reverse(reversed.data(), n);
  Utf8Reverse(reversed.data(), n);
  if (Utf8IsValid(x) && a != reversed.data())
    Fail("Utf8Reverse: twice is not the text", a, reversed.data());

  std::vector<char> digits = Block(a, (uint32_t)a.size() + 1);
  Utf8NormalizeDigits(digits.data());
  Utf8ToInt(x);
  Utf8ToReal(x);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzUseIcu();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = FuzzInputOf(data, size);
  EncodingId encoding = (EncodingId)FuzzChoice(&in, EncodingCount);
  int32_t n = FuzzNumber(&in);
  uint32_t bufferSize = FuzzChoice(&in, 300);
  int32_t codePoint = FuzzNumber(&in);
  std::string a = FuzzText(&in), b = FuzzText(&in);

  for (const std::string &s : {a, b}) Walk(s, encoding);
  Searches(a, b, encoding);
  Comparisons(a, b, n, encoding);
  BoundedWrites(a, b, bufferSize, n, encoding);
  Characters(a);
  CodePoint(codePoint);
  Utf8Strings(a, b, bufferSize, n);
  return 0;
}
