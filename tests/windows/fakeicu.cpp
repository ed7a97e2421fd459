// A stand-in ICU for the tests of the run-time binding, built as Windows
// DLLs: the common part (FAKEICU_COMMON), the collation part (FAKEICU_I18N),
// or both, with the export names plain or carrying a version suffix
// (FAKEICU_SUFFIX, e.g. _72). It knows ASCII, Latin-1 and UTF-8 only, but it knows
// them beyond ASCII, so a test can tell it from the no-ICU answers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

// Two levels are needed so that FAKEICU_SUFFIX is expanded before pasting: with the suffix _72,
// FAKEICU_JOIN(u_strlen, FAKEICU_SUFFIX) gives u_strlen_72, while pasting directly would give
// u_strlenFAKEICU_SUFFIX.
#define FAKEICU_JOIN2(name, suffix) name##suffix
#define FAKEICU_JOIN(name, suffix) FAKEICU_JOIN2(name, suffix)
// extern "C" keeps the names unmangled, so GetProcAddress finds them by the plain or suffixed name
// alone.
#define EXPORT(type, name) extern "C" __declspec(dllexport) type FAKEICU_JOIN(name, FAKEICU_SUFFIX)

typedef int32_t Error;
typedef wchar_t Unit;
enum : Error { kFileAccessError = 4, kOverflowError = 15 };

// Only positive codes count as failure; zero or a negative code lets a call proceed, and each call
// taking an Error returns at once after an earlier failure.
inline bool Failed(const Error *error) { return *error > 0; }
// In Latin-1, 0xD7 and 0xF7 lie inside the letter ranges but are signs, so they are excluded.
inline bool LatinUpper(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
inline bool LatinLower(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFE && c != 0xF7); }
inline int32_t DigitValue(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 0x660 && c <= 0x669) return c - 0x660;  // Arabic-Indic
  return -1;
}
// Each Latin-1 capital sits 32 below its small letter, for example 0xC9 becomes 0xE9.
inline int32_t Lower(int32_t c) { return LatinUpper(c) ? c + 32 : c; }

#if FAKEICU_COMMON

EXPORT(int32_t, u_tolower)(int32_t c) { return Lower(c); }
// 0xDF has no capital in Latin-1 and stays as it is; 0xE9 becomes 0xC9.
EXPORT(int32_t, u_toupper)(int32_t c) { return LatinLower(c) && c != 0xDF ? c - 32 : c; }
EXPORT(int8_t, u_islower)(int32_t c) { return LatinLower(c); }
EXPORT(int8_t, u_isupper)(int32_t c) { return LatinUpper(c); }
EXPORT(int8_t, u_isalpha)(int32_t c) { return (LatinLower(c) || LatinUpper(c)); }
EXPORT(int8_t, u_isdigit)(int32_t c) { return (DigitValue(c) >= 0); }
EXPORT(int8_t, u_isalnum)(int32_t c) { return (DigitValue(c) >= 0 || LatinLower(c) || LatinUpper(c)); }
EXPORT(int32_t, u_charDigitValue)(int32_t c) { return DigitValue(c); }
EXPORT(int32_t, u_strlen)(const Unit *s) { return (int32_t)wcslen(s); }

struct Converter {
  bool utf8, ascii, escape, fallback;
};

// The body does nothing; only the address matters, which ucnv_setToUCallBack compares against.
EXPORT(void, UCNV_TO_U_CALLBACK_ESCAPE)(const void *, void *, const char *, int32_t, int, Error *) {}

EXPORT(Converter *, ucnv_open)(const char *name, Error *error) {
  if (Failed(error)) return nullptr;
  // A null name is accepted and gives a converter with both flags clear, which passes bytes
  // through as Latin-1; any other unknown name fails with kFileAccessError.
  if (name && strcmp(name, "UTF-8") && strcmp(name, "ISO-8859-1") && strcmp(name, "US-ASCII")) {
    *error = kFileAccessError;
    return nullptr;
  }
  // calloc zeroes the struct, so escape starts out false until a callback is installed.
  Converter *c = static_cast<Converter *>(calloc(1, sizeof(Converter)));
  c->utf8 = name && !strcmp(name, "UTF-8");
  c->ascii = name && !strcmp(name, "US-ASCII");
  return c;
}

EXPORT(void, ucnv_setToUCallBack)(Converter *c, void (*action)(void), const void *, void (**)(void),
                            const void **, Error *error) {
  if (Failed(error)) return;
  // The comparison is made against this DLL's own export with the same suffix, so only that exact
  // address turns escaping on.
  c->escape = action == reinterpret_cast<void (*)(void)>(&FAKEICU_JOIN(UCNV_TO_U_CALLBACK_ESCAPE,
                                                                       FAKEICU_SUFFIX));
}

EXPORT(void, ucnv_setFallback)(Converter *c, int8_t on) { c->fallback = on != 0; }
EXPORT(void, ucnv_close)(Converter *c) { free(c); }

// Delivers `length` units of `text` ICU's way: the length needed, the
// terminator when there is room, an overflow error when there is none.
template <typename T>
static int32_t Deliver(const T *text, int32_t length, T *destination, int32_t capacity,
                       Error *error) {
  // With length 3: a capacity of 2 sets the overflow error, copies nothing and returns 3; a
  // capacity of 3 copies without a terminator; a capacity of 4 also writes the terminator.
  if (length > capacity) *error = kOverflowError;
  else memcpy(destination, text, length * sizeof(T));
  if (length < capacity) destination[length] = 0;
  return length;
}

EXPORT(int32_t, ucnv_toUChars)(Converter *c, Unit *destination, int32_t capacity, const char *source,
                      int32_t length, Error *error) {
  if (Failed(error)) return 0;
  if (length < 0) length = (int32_t)strlen(source);
  Unit *out = static_cast<Unit *>(malloc(sizeof(Unit) * (3 * length + 1)));
  int32_t n = 0;
  for (int32_t i = 0; i < length; i++) {
    unsigned char b = (unsigned char)source[i];
    // ASCII bytes, and every byte for a Latin-1 converter, keep their value as the code point.
    if (b < 0x80 || (!c->utf8 && !c->ascii)) {
      out[n++] = b;
    } else if (c->utf8 && b >= 0xC2 && b < 0xE0 && i + 1 < length && (source[i + 1] & 0xC0) == 0x80) {
      out[n++] = (Unit)((b & 0x1F) << 6 | (source[++i] & 0x3F));
    } else if (c->escape) {
      static const char hex[] = "0123456789ABCDEF";
      // For example, the byte 0xFF becomes the four units "%XFF".
      out[n++] = '%', out[n++] = 'X', out[n++] = hex[b >> 4], out[n++] = hex[b & 15];
    } else {
      out[n++] = 0xFFFD;
    }
  }
  // The text is converted into scratch space first, so the full length is known even when the
  // destination is too small.
  int32_t result = Deliver(out, n, destination, capacity, error);
  free(out);
  return result;
}

EXPORT(int32_t, ucnv_fromUChars)(Converter *c, char *destination, int32_t capacity, const Unit *source,
                        int32_t length, Error *error) {
  if (Failed(error)) return 0;
  if (length < 0) length = (int32_t)wcslen(source);
  char *out = static_cast<char *>(malloc(3 * length + 1));
  int32_t n = 0;
  for (int32_t i = 0; i < length; i++) {
    Unit u = source[i];
    // Any converter other than UTF-8 keeps units below 0x100 and writes 0x1A for the rest.
    if (u < 0x80 || (!c->utf8 && u < 0x100)) out[n++] = (char)u;
    else if (!c->utf8) out[n++] = 0x1A;
    else if (u < 0x800) out[n++] = (char)(0xC0 | u >> 6), out[n++] = (char)(0x80 | (u & 0x3F));
    else out[n++] = (char)(0xE0 | u >> 12), out[n++] = (char)(0x80 | (u >> 6 & 0x3F)),
         out[n++] = (char)(0x80 | (u & 0x3F));
  }
  int32_t result = Deliver(out, n, destination, capacity, error);
  free(out);
  return result;
}

static char dataDirectory[1024];
EXPORT(void, u_setDataDirectory)(const char *path) {
  // The last byte of the static buffer is never written, so it stays zero and the copy is always
  // terminated; a null path clears the directory.
  strncpy(dataDirectory, path ? path : "", sizeof dataDirectory - 1);
}
// The buffer itself is returned, so a later set also changes what an earlier caller holds.
EXPORT(const char *, u_getDataDirectory)(void) { return dataDirectory; }

#endif

#if FAKEICU_I18N

struct Collator {
  int strength;
};

EXPORT(Collator *, ucol_open)(const char *, Error *error) {
  if (Failed(error)) return nullptr;
  Collator *c = static_cast<Collator *>(malloc(sizeof(Collator)));
  // Strength starts at 2, the tertiary level, so case differences count until lowered.
  c->strength = 2;
  return c;
}

EXPORT(void, ucol_setStrength)(Collator *c, int strength) { c->strength = strength; }
EXPORT(void, ucol_setAttribute)(Collator *, int, int, Error *) {}
EXPORT(void, ucol_close)(Collator *c) { free(c); }

// Case-blind first; at tertiary strength case breaks the ties.
EXPORT(int, ucol_strcoll)(const Collator *c, const Unit *a, int32_t aLength, const Unit *b,
                     int32_t bLength) {
  if (aLength < 0) aLength = (int32_t)wcslen(a);
  if (bLength < 0) bLength = (int32_t)wcslen(b);
  int tie = 0;
  for (int32_t i = 0; i < aLength || i < bLength; i++) {
    // When one string runs out, the shorter one sorts first, so "ab" against "abc" gives -1.
    if (i == aLength || i == bLength) return i == aLength ? -1 : 1;
    int32_t x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
    // Only the first difference in case is kept; a small letter has the higher code, so a[i] >
    // b[i] means a is the small letter and sorts first.
    if (!tie && a[i] != b[i]) tie = a[i] > b[i] ? -1 : 1;  // lower case first
  }
  // At strength 1, "ABC" against "abc" gives 0; at strength 2, 'A' < 'a' sets tie to 1, so the
  // result is 1.
  return c->strength >= 2 ? tie : 0;
}

#endif
