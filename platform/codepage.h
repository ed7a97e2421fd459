// Code page conversions (kernel32's MultiByteToWideChar family),
// non-Windows stand-in. Only the UTF-8 code page is provided.
#pragma once

#include "platform/types.h"

#define CP_ACP 0u  // the ANSI code page: UTF-8 here, as on a UTF-8 system locale
#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define ERROR_INVALID_FLAGS 1004u

// A length of -1 takes the text up to and including its terminator. A size
// of 0 asks for the number of units or bytes needed. Malformed input becomes
// U+FFFD, or fails with ERROR_NO_UNICODE_TRANSLATION under the *_ERR_ flag.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int length,
                        LPWSTR destination, int size);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int length,
                        LPSTR destination, int size, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);
