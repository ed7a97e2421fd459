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

HMODULE LoadLibraryA(const char *fileName);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, const char *procName);
// Does not add a reference to the module, as on Windows.
HMODULE GetModuleHandleA(const char *moduleName);
// The module's absolute file name; null names the running program. A buffer
// too small receives the truncated name and its terminator; the result is
// then `size`. 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, char *fileName, DWORD size);
