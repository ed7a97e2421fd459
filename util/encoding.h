// Text encodings: the process-wide encoding, the names encodings are known by
// (host names, ICU converter names, common aliases), the three font tables,
// and the conversions between encodings, which run through ICU converters.
//
// Conversions return a new string owned by the caller (MemFree); a UTF-16
// result is an array of 16-bit units ended by a zero unit. A null source
// gives null. Converter names are ICU's, plus "UTF-16" (16-bit units in
// machine order, ended by a zero unit) and "locale" (the operating system's
// default code page).
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "util/mbstr.h"

// ---- The process encoding ------------------------------------------------

// Selects the encoding whose host name equals name (case ignored) and returns
// the process encoding; an unknown name leaves it as it was. The first call
// also marks the encoding records ready.
EncodingId SetEncoding(const char *name);
int EncodingTablesReady(void);
EncodingId ProcessEncodingId(void);

// ---- Names ---------------------------------------------------------------

// The second numbering of character sets, used by ConvertByCode.
typedef int EncodingCode;

enum : int {
  CodeFrameRoman = 0,
  CodeShiftJis = 6,
  CodeBig5 = 8,
  CodeGb2312 = 10,
  CodeKorean = 12,
  CodeSymbolFont = 13,
  CodeDingbatFont = 14,
  CodePrivateUseFont = 15,
  CodeUtf8 = 16,
  CodeUtf16 = 17,
};

enum : int { AliasPreferred = 1 };  // flag of an alias row

const char *EncodingRecordName(EncodingId id);     // null for an unknown id
EncodingId EncodingIdOfName(const char *name);     // 0 when no host name matches
const char *ConverterNameOf(EncodingId id);        // null for an unknown id
const char *FmNameToConverterName(const char *name);
const char *ConverterNameToFmName(const char *name);
const char *ConverterNameOfCode(EncodingCode code);  // null when the code has none
EncodingCode EncodingIdToCode(EncodingId id);
EncodingId CodeToEncodingId(EncodingCode code);
const char *AliasNameOf(EncodingCode code);          // "" when the code has none
const char *PreferredAliasOf(EncodingCode code);
const char *AliasNameOfWithFlags(EncodingCode code, int mask);
EncodingCode AliasCodeOfName(const char *name);      // loose match; 0 when none
int AliasNameCompare(const char *a, const char *b);
EncodingCode EncodingCodeOfName(const char *name);

// Symbol, dingbat and private-use fonts: byte to UTF-16 unit, 0xFFFF for a
// byte that has no character.
extern const WCHAR (&SymbolFontTable)[256];
extern const WCHAR (&DingbatFontTable)[256];
extern const WCHAR (&PrivateUseFontTable)[256];

// ---- Conversions ---------------------------------------------------------

// Without keepControls every character below 0x20 bypasses the converters and
// is copied as it is. With escape, bytes the source converter cannot decode
// become "%X" and two hexadecimal digits.
char *ConvertText(const char *source, const char *from, const char *to, int keepControls,
                  int escape);
char *ConvertByCode(const char *source, EncodingCode fromCode, EncodingCode toCode,
                    int keepControls, int utf8Source);
char *ConvertFmEncoding(const char *source, const char *fromName, const char *toName);
char *ConvertFmEncodingKeepControls(const char *source, const char *fromName,
                                    const char *toName);
char *Utf8ToEncoding(const char *source, EncodingId id);
char *EncodingToUtf8(const char *source, EncodingId id);
char *Utf8ToProcessEncoding(const char *source);
char *ProcessEncodingToUtf8(const char *source);
char *LocaleToUtf8(const char *source);
char *Utf8ToLocale(const char *source);

void UnescapeHexBytes(char *s);
int HexDigitValueOf(int ch, int *out);
void CopyToAnsi(char *destination, const char *source, int length);
