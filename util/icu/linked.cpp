// ICU linked at build time (Debian's libicu): each wrapper forwards.
#include "util/icu.h"

#include <unicode/putil.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstring>
#include <type_traits>

#include "platform/nativepath.h"

// The header's unit type must be ICU's own UChar, so every IcuUnit pointer below goes to ICU as it
// is, with no copying or conversion, and any mismatch stops the build.
static_assert(std::is_same<IcuUnit, UChar>::value, "UTF-16 units must be ICU's");
// The buffer-overflow code must equal ICU's, because callers compare the error ICU writes against
// the header's constant to tell a buffer that was too small from other failures.
static_assert(IcuBufferOverflowError == (int)U_BUFFER_OVERFLOW_ERROR, "ICU error codes");
// The int strength, attribute and value arguments below are cast straight to ICU's enums, so the
// header's numbers must be ICU's numbers; these checks make the build fail instead of passing a
// wrong setting.
static_assert(IcuPrimary == (int)UCOL_PRIMARY && IcuSecondary == (int)UCOL_SECONDARY &&
                  IcuTertiary == (int)UCOL_TERTIARY && IcuOn == (int)UCOL_ON &&
                  IcuNormalizationMode == (int)UCOL_NORMALIZATION_MODE,
              "ICU collation constants");

// The caller's error variable is handed to ICU in place, so ICU writes its code directly into it
// and no copy back is needed.
static UErrorCode *Code(IcuError *error) { return reinterpret_cast<UErrorCode *>(error); }
// Converter and collator handles are the ICU objects themselves, with no wrapper allocated, so
// Close must be given exactly the pointer Open returned.
static UConverter *Native(IcuConverter *converter) {
  return reinterpret_cast<UConverter *>(converter);
}
static UCollator *Native(IcuCollator *collator) {
  return reinterpret_cast<UCollator *>(collator);
}

// Each character function passes a Unicode code point to ICU's property functions, so case and
// class follow the full Unicode tables and not only ASCII.
int32_t IcuToLower(int32_t c) { return u_tolower(c); }
int32_t IcuToUpper(int32_t c) { return u_toupper(c); }
bool IcuIsLower(int32_t c) { return u_islower(c); }
bool IcuIsUpper(int32_t c) { return u_isupper(c); }
bool IcuIsAlpha(int32_t c) { return u_isalpha(c); }
bool IcuIsDigit(int32_t c) { return u_isdigit(c); }
bool IcuIsAlnum(int32_t c) { return u_isalnum(c); }
int32_t IcuCharDigitValue(int32_t c) { return u_charDigitValue(c); }
int32_t IcuStrlen(const IcuUnit *s) { return u_strlen(s); }

// A null locale makes ICU use the default locale's rules, so what IcuSetDefaultLocale installed
// decides the order when a caller passes null.
IcuCollator *IcuCollatorOpen(const char *locale, IcuError *error) {
  return reinterpret_cast<IcuCollator *>(ucol_open(locale, Code(error)));
}

void IcuCollatorSetStrength(IcuCollator *collator, int strength) {
  ucol_setStrength(Native(collator), (UCollationStrength)strength);
}

void IcuCollatorSetAttribute(IcuCollator *collator, int attribute, int value, IcuError *error) {
  ucol_setAttribute(Native(collator), (UColAttribute)attribute, (UColAttributeValue)value,
                    Code(error));
}

// ICU takes a length of -1 as a NUL-terminated string; the result is negative, zero or positive as
// a sorts before, with or after b.
int IcuCollatorCompare(const IcuCollator *collator, const IcuUnit *a, int32_t aLength,
                       const IcuUnit *b, int32_t bLength) {
  return ucol_strcoll(reinterpret_cast<const UCollator *>(collator), a, aLength, b, bLength);
}

void IcuCollatorClose(IcuCollator *collator) { ucol_close(Native(collator)); }

// The name is canonicalized, then installed only when the canonical form is one of ICU's available
// locales; anything else returns false and leaves the default as it was.
bool IcuSetDefaultLocale(const char *locale) {
  char name[ULOC_FULLNAME_CAPACITY];
  UErrorCode error = U_ZERO_ERROR;
  // Null becomes the empty name, which canonicalizes to empty and is refused on the next line.
  uloc_canonicalize(locale ? locale : "", name, sizeof name, &error);
  // ICU reports a name that filled the buffer without room for its terminator only as a warning,
  // which U_FAILURE does not catch, so it is checked separately before strcmp reads the name.
  if (U_FAILURE(error) || error == U_STRING_NOT_TERMINATED_WARNING || !name[0]) return false;
  // The available locales are compared by exact string, so a well-formed name that ICU has no data
  // for returns false.
  for (int32_t i = 0, n = uloc_countAvailable(); i < n; i++) {
    if (strcmp(uloc_getAvailable(i), name) != 0) continue;
    uloc_setDefault(name, &error);
    return U_SUCCESS(error);
  }
  return false;
}

IcuConverter *IcuConverterOpen(const char *name, IcuError *error) {
  return reinterpret_cast<IcuConverter *>(ucnv_open(name, Code(error)));
}

// Bytes that cannot be mapped to Unicode are written into the output as escape text in ICU's
// format instead of a substitution character; the two null pointers mean the previous callback and
// context are not returned.
void IcuConverterSetEscapeCallback(IcuConverter *converter, IcuError *error) {
  ucnv_setToUCallBack(Native(converter), UCNV_TO_U_CALLBACK_ESCAPE, UCNV_ESCAPE_ICU, nullptr,
                      nullptr, Code(error));
}

void IcuConverterSetFallback(IcuConverter *converter, bool useFallback) {
  ucnv_setFallback(Native(converter), useFallback);
}

// As ICU does, this returns the number of units the whole result needs; when that exceeds capacity
// the error becomes the buffer-overflow code, so a caller can measure first and then convert.
int32_t IcuConverterToUnits(IcuConverter *converter, IcuUnit *destination, int32_t capacity,
                            const char *source, int32_t length, IcuError *error) {
  return ucnv_toUChars(Native(converter), destination, capacity, source, length, Code(error));
}

int32_t IcuConverterFromUnits(IcuConverter *converter, char *destination, int32_t capacity,
                              const IcuUnit *source, int32_t length, IcuError *error) {
  return ucnv_fromUChars(Native(converter), destination, capacity, source, length, Code(error));
}

void IcuConverterClose(IcuConverter *converter) { ucnv_close(Native(converter)); }

// The path is turned into the platform's native form in a 1024-byte buffer before ICU is told
// where its data lives.
void IcuSetDataDirectory(const char *path) {
  char native[1024];
  PlatformNativePath(path, native, sizeof native);
  u_setDataDirectory(native);
}

const char *IcuGetDataDirectory(void) { return u_getDataDirectory(); }
