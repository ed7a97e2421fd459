// Loaded modules (kernel32's LoadLibrary family), non-Windows stand-in.
// A module handle is the handle dlopen returned; the handle of the running
// program is dlopen's handle for it. The system libraries the code names
// ("ole32.dll") are served by this platform layer itself: loading one gives
// a handle whose procedures are looked up in the layer's own export table.
#pragma once

#include "platform/types.h"

typedef void *HMODULE;
typedef HMODULE HINSTANCE;
typedef intptr_t (*FARPROC)(void);

// A library that cannot be loaded sets the last error to ERROR_MOD_NOT_FOUND;
// FormatMessageA then gives the dynamic loader's own words for it.
HMODULE LoadLibraryA(const char *fileName);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, const char *procName);
// Does not add a reference to the module, as on Windows.
HMODULE GetModuleHandleA(const char *moduleName);
// The module's absolute file name; null names the running program. A buffer
// too small receives the truncated name and its terminator; the result is
// then `size`. 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, char *fileName, DWORD size);

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u

// The system's text for a last-error value, with FORMAT_MESSAGE_FROM_SYSTEM
// only: the loader's reason for ERROR_MOD_NOT_FOUND after a failed
// LoadLibraryA, "error N" for the others. Answers the length
// written (the text is cut to the buffer), 0 when there is no buffer.
DWORD FormatMessageA(DWORD flags, const void *source, DWORD messageId, DWORD languageId,
                     char *buffer, DWORD size, void *arguments);
