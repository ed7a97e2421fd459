// No ICU: the placeholder used where ICU is not linked (the Windows build,
// until ICU is bound at run time). Converters and collators cannot be opened,
// so the documented failure values apply; the character functions know ASCII.
#include "util/icu.h"

#include "platform/nativepath.h"

// A positive code, which ICU's convention counts as failure, so every open, setting and conversion
// below reports failure to its caller.
enum : int { kUnsupportedError = 16 };  // ICU's U_UNSUPPORTED_ERROR

// Zero-initialized static storage, so IcuGetDataDirectory returns the empty string until a
// directory is set.
static char dataDirectory[1024];

static bool InRange(int32_t c, int32_t first, int32_t last) { return c >= first && c <= last; }

// ASCII upper and lower case letters are 32 apart: 'A' (65) becomes 'a' (97); every other code
// point, Latin-1 letters included, is returned unchanged.
int32_t IcuToLower(int32_t c) { return InRange(c, 'A', 'Z') ? c + 32 : c; }
int32_t IcuToUpper(int32_t c) { return InRange(c, 'a', 'z') ? c - 32 : c; }
bool IcuIsLower(int32_t c) { return InRange(c, 'a', 'z'); }
bool IcuIsUpper(int32_t c) { return InRange(c, 'A', 'Z'); }
bool IcuIsAlpha(int32_t c) { return IcuIsLower(c) || IcuIsUpper(c); }
bool IcuIsDigit(int32_t c) { return InRange(c, '0', '9'); }
bool IcuIsAlnum(int32_t c) { return IcuIsAlpha(c) || IcuIsDigit(c); }
// -1 for anything that is not an ASCII digit, matching the value the ICU-linked build gives for a
// non-digit.
int32_t IcuCharDigitValue(int32_t c) { return IcuIsDigit(c) ? c - '0' : -1; }

// A null string has length 0.
int32_t IcuStrlen(const IcuUnit *s) {
  int32_t n = 0;
  while (s && s[n]) n++;
  return n;
}

// With no collator, OpenCollator in mbstr.cpp returns null, and Utf8CharCompareNoCase then treats
// every pair of characters as equal.
IcuCollator *IcuCollatorOpen(const char *, IcuError *error) {
  *error = kUnsupportedError;
  return nullptr;
}

void IcuCollatorSetStrength(IcuCollator *, int) {}

void IcuCollatorSetAttribute(IcuCollator *, int, int, IcuError *error) {
  *error = kUnsupportedError;
}

// Reports equal for any pair; callers only reach it with a collator, and this build never opens
// one.
int IcuCollatorCompare(const IcuCollator *, const IcuUnit *, int32_t, const IcuUnit *, int32_t) {
  return 0;
}

void IcuCollatorClose(IcuCollator *) {}

IcuConverter *IcuConverterOpen(const char *, IcuError *error) {
  *error = kUnsupportedError;
  return nullptr;
}

void IcuConverterSetEscapeCallback(IcuConverter *, IcuError *error) {
  *error = kUnsupportedError;
}

void IcuConverterSetFallback(IcuConverter *, bool) {}

// Nothing is converted: 0 units are written and the error carries the failure.
int32_t IcuConverterToUnits(IcuConverter *, IcuUnit *, int32_t, const char *, int32_t,
                            IcuError *error) {
  *error = kUnsupportedError;
  return 0;
}

int32_t IcuConverterFromUnits(IcuConverter *, char *, int32_t, const IcuUnit *, int32_t,
                              IcuError *error) {
  *error = kUnsupportedError;
  return 0;
}

void IcuConverterClose(IcuConverter *) {}

void IcuSetDataDirectory(const char *path) {
  PlatformNativePath(path, dataDirectory, sizeof dataDirectory);
}

const char *IcuGetDataDirectory(void) { return dataDirectory; }
