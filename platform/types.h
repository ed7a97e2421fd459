// Windows base types with their Windows sizes, for non-Windows builds.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef int32_t INT;
typedef int32_t LONG;
typedef int32_t HRESULT;
typedef uint32_t UINT;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef char16_t WCHAR;
typedef size_t SIZE_T;
typedef uintptr_t ULONG_PTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef void *HANDLE;
typedef HANDLE HGLOBAL;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t LONG_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
typedef DWORD *LPDWORD;
typedef LONG *PLONG;
typedef BOOL *LPBOOL;

// Kernel handles carry 32 significant bits on 64-bit Windows as well.
inline LONG HandleToLong(HANDLE h) { return (LONG)(LONG_PTR)h; }
inline HANDLE LongToHandle(LONG h) { return (HANDLE)(LONG_PTR)h; }

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define WINAPI
