// Code page conversions (kernel32's MultiByteToWideChar family),
// non-Windows stand-in. The code pages are UTF-8 and the ANSI code page,
// which is windows-1252 here, the Western default of Windows.
#pragma once

#include "platform/types.h"

#define CP_ACP 0u
#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define ERROR_INVALID_FLAGS 1004u

// A length of -1 takes the text up to and including its terminator. A size
// of 0 asks for the number of units or bytes needed. Malformed input becomes
// U+FFFD, or fails with ERROR_NO_UNICODE_TRANSLATION under the *_ERR_ flag.
// A character the ANSI code page lacks becomes the default character ("?"
// unless given), and *usedDefaultChar tells; both must be null for UTF-8.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int length,
                        LPWSTR destination, int size);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int length,
                        LPSTR destination, int size, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);

// The stand-in's own helpers for the file functions: whole conversions into
// new malloc'd strings, null on failure.
WCHAR *CodePageToWide(const char *s, UINT codePage);
char *CodePageFromWide(const WCHAR *s, UINT codePage);
