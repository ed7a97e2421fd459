// UTF-8 and UTF-16 conversions for non-Windows builds.
#ifndef _WIN32

#include "platform/codepage.h"

#include <cstdlib>

#include "platform/errors.h"

namespace {

const uint32_t kReplacement = 0xFFFD;

// windows-1252 bytes 80-9F; the five bytes it leaves free stand for the C1
// controls of the same value, as Windows has them. Every other byte is the
// code point of the same value.
const uint16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t AnsiToCode(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kAnsiHigh[byte - 0x80] : byte;
}

// The windows-1252 byte of a code point, or -1.
int CodeToAnsi(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return (int)code;
  for (int i = 0; i < 32; i++)
    if (kAnsiHigh[i] == code) return 0x80 + i;
  return -1;
}

bool IsAnsi(UINT codePage) { return codePage == CP_ACP || codePage == 1252; }

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character at s (n bytes left); stores how many bytes it
// took. Malformed input answers -1 and takes its longest valid-looking start,
// at least one byte, as Windows does.
int32_t DecodeUtf8(const uint8_t *s, int n, int *taken) {
  uint8_t lead = s[0];
  *taken = 1;
  if (lead < 0x80) return lead;
  int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4) return -1;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;  // no surrogates
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  uint32_t code = lead & (0x7F >> length);
  for (int i = 1; i < length; i++) {
    if (i >= n) return -1;
    uint8_t byte = s[i];
    if (i == 1 ? (byte < low || byte > high) : !IsContinuation(byte)) return -1;
    code = (code << 6) | (byte & 0x3F);
    *taken = i + 1;
  }
  return (int32_t)code;
}

// Decodes the code point at s (n units left); -1 for an unpaired surrogate.
int32_t DecodeUtf16(const WCHAR *s, int n, int *taken) {
  uint32_t unit = s[0];
  *taken = 1;
  if (unit < 0xD800 || unit > 0xDFFF) return (int32_t)unit;
  if (unit > 0xDBFF || n < 2 || s[1] < 0xDC00 || s[1] > 0xDFFF) return -1;
  *taken = 2;
  return (int32_t)(0x10000 + ((unit - 0xD800) << 10) + (s[1] - 0xDC00));
}

int EncodeUtf8(uint32_t code, uint8_t *out) {
  if (code < 0x80) {
    out[0] = (uint8_t)code;
    return 1;
  }
  int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  static const uint8_t marks[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (int i = length - 1; i > 0; i--, code >>= 6) out[i] = (uint8_t)(0x80 | (code & 0x3F));
  out[0] = (uint8_t)(marks[length] | code);
  return length;
}

int EncodeUtf16(uint32_t code, WCHAR *out) {
  if (code < 0x10000) {
    out[0] = (WCHAR)code;
    return 1;
  }
  code -= 0x10000;
  out[0] = (WCHAR)(0xD800 + (code >> 10));
  out[1] = (WCHAR)(0xDC00 + (code & 0x3FF));
  return 2;
}

template <typename T>
int LengthWithTerminator(const T *s) {
  int n = 0;
  while (s[n]) n++;
  return n + 1;
}

int Fail(DWORD code) {
  SetLastError(code);
  return 0;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int length,
                        LPWSTR destination, int size) {
  bool ansi = IsAnsi(codePage);
  if (!ansi && codePage != CP_UTF8) return Fail(ERROR_INVALID_PARAMETER);
  if (flags & ~MB_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
  if (!source || length == 0 || length < -1 || size < 0 || (size && !destination))
    return Fail(ERROR_INVALID_PARAMETER);
  const uint8_t *s = reinterpret_cast<const uint8_t *>(source);
  int n = length == -1 ? LengthWithTerminator(source) : length;
  int units = 0;
  for (int i = 0, taken = 1; i < n; i += taken) {
    int32_t code = ansi ? (int32_t)AnsiToCode(s[i]) : DecodeUtf8(s + i, n - i, &taken);
    if (code < 0 && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    WCHAR encoded[2];
    int count = EncodeUtf16(code < 0 ? kReplacement : (uint32_t)code, encoded);
    if (size) {
      if (units + count > size) return Fail(ERROR_INSUFFICIENT_BUFFER);
      for (int k = 0; k < count; k++) destination[units + k] = encoded[k];
    }
    units += count;
  }
  return units;
}

// The bytes of one code point in the code page; a missing ANSI character
// becomes the default character.
int EncodeFor(bool ansi, uint32_t code, uint8_t *out, LPCSTR defaultChar, bool *usedDefault) {
  if (!ansi) return EncodeUtf8(code, out);
  int byte = CodeToAnsi(code);
  if (byte < 0) {
    *usedDefault = true;
    byte = (uint8_t)(defaultChar ? *defaultChar : '?');
  }
  out[0] = (uint8_t)byte;
  return 1;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int length,
                        LPSTR destination, int size, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar) {
  bool ansi = IsAnsi(codePage);
  if (!ansi && codePage != CP_UTF8) return Fail(ERROR_INVALID_PARAMETER);
  if (flags & ~WC_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
  if (!source || length == 0 || length < -1 || size < 0 || (size && !destination) ||
      (!ansi && (defaultChar || usedDefaultChar)))
    return Fail(ERROR_INVALID_PARAMETER);
  int n = length == -1 ? LengthWithTerminator(source) : length;
  int bytes = 0;
  bool usedDefault = false;
  for (int i = 0, taken; i < n; i += taken) {
    int32_t code = DecodeUtf16(source + i, n - i, &taken);
    if (code < 0 && (flags & WC_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    uint8_t encoded[4];
    int count = EncodeFor(ansi, code < 0 ? kReplacement : (uint32_t)code, encoded, defaultChar,
                          &usedDefault);
    if (size) {
      if (bytes + count > size) return Fail(ERROR_INSUFFICIENT_BUFFER);
      for (int k = 0; k < count; k++) destination[bytes + k] = (char)encoded[k];
    }
    bytes += count;
  }
  if (usedDefaultChar) *usedDefaultChar = usedDefault;
  return bytes;
}

WCHAR *CodePageToWide(const char *s, UINT codePage) {
  int units = s ? MultiByteToWideChar(codePage, 0, s, -1, nullptr, 0) : 0;
  WCHAR *wide = units > 0 ? static_cast<WCHAR *>(malloc(sizeof(WCHAR) * units)) : nullptr;
  if (wide) MultiByteToWideChar(codePage, 0, s, -1, wide, units);
  return wide;
}

char *CodePageFromWide(const WCHAR *s, UINT codePage) {
  int bytes = s ? WideCharToMultiByte(codePage, 0, s, -1, nullptr, 0, nullptr, nullptr) : 0;
  char *narrow = bytes > 0 ? static_cast<char *>(malloc(bytes)) : nullptr;
  if (narrow) WideCharToMultiByte(codePage, 0, s, -1, narrow, bytes, nullptr, nullptr);
  return narrow;
}

#endif
