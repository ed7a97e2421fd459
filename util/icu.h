// The one door to ICU. Every ICU call of the library goes through these
// wrappers, so that the calling code has one shape whichever way ICU is
// reached: linked on Linux, bound at run time on Windows. Where no ICU is
// present, opening a converter or a collator fails and the character
// functions answer for ASCII only.
#pragma once

#include <cstdint>

#include "platform/win32.h"

typedef WCHAR IcuUnit;  // a UTF-16 unit, the same 16 bits as ICU's UChar
typedef int IcuError;   // ICU's UErrorCode: 0 is success, negative a warning

struct IcuConverter;  // ICU's UConverter
struct IcuCollator;   // ICU's UCollator

enum : int {
  IcuZeroError = 0,
  IcuBufferOverflowError = 15,  // the result needs the length that was returned
};

enum : int {  // collation strengths and the one attribute the library sets
  IcuPrimary = 0,
  IcuSecondary = 1,
  IcuTertiary = 2,
  IcuNormalizationMode = 4,
  IcuOn = 17,
};

inline bool IcuFailure(IcuError error) { return error > IcuZeroError; }

// Character properties and case (u_tolower ... u_charDigitValue, u_strlen).
int32_t IcuToLower(int32_t c);
int32_t IcuToUpper(int32_t c);
bool IcuIsLower(int32_t c);
bool IcuIsUpper(int32_t c);
bool IcuIsAlpha(int32_t c);
bool IcuIsDigit(int32_t c);
bool IcuIsAlnum(int32_t c);
int32_t IcuCharDigitValue(int32_t c);
int32_t IcuStrlen(const IcuUnit *s);

// Collation (ucol_...). A null locale is the default locale. Compare gives
// -1, 0 or 1.
IcuCollator *IcuCollatorOpen(const char *locale, IcuError *error);
void IcuCollatorSetStrength(IcuCollator *collator, int strength);
void IcuCollatorSetAttribute(IcuCollator *collator, int attribute, int value, IcuError *error);
int IcuCollatorCompare(const IcuCollator *collator, const IcuUnit *a, int32_t aLength,
                       const IcuUnit *b, int32_t bLength);
void IcuCollatorClose(IcuCollator *collator);

// Sets ICU's default locale (uloc_setDefault), the one a null locale
// means, when ICU has data for the locale named ("sv_SE", "de_DE.UTF-8",
// canonicalised first); false, and nothing changed, otherwise. Programs call
// it so that collation does not follow whatever the environment says.
bool IcuSetDefaultLocale(const char *locale);

// Converters (ucnv_...). A null name opens the default converter. Both
// conversions reset the converter before they start.
IcuConverter *IcuConverterOpen(const char *name, IcuError *error);
void IcuConverterSetEscapeCallback(IcuConverter *converter, IcuError *error);  // "%X" + 2 hex digits
void IcuConverterSetFallback(IcuConverter *converter, bool useFallback);
int32_t IcuConverterToUnits(IcuConverter *converter, IcuUnit *destination, int32_t capacity,
                            const char *source, int32_t length, IcuError *error);
int32_t IcuConverterFromUnits(IcuConverter *converter, char *destination, int32_t capacity,
                              const IcuUnit *source, int32_t length, IcuError *error);
void IcuConverterClose(IcuConverter *converter);

// The data directory where ICU finds loose converter files. The path is given
// in Windows form and reaches ICU in the platform's native form.
void IcuSetDataDirectory(const char *path);
const char *IcuGetDataDirectory(void);
