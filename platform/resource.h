// Module resources (kernel32) and version information (version.dll),
// non-Windows stand-in. A module's resources are the compiled resource file
// (the resource compiler's .res output) that the build places in the ELF
// section ".rsrc" of the library or program: the same resources, in the same
// format, that the Windows build compiles into the DLL.
#pragma once

#include "platform/module.h"
#include "platform/types.h"

struct ResourceEntry;
typedef const ResourceEntry *HRSRC;

#define MAKEINTRESOURCEA(id) ((char *)(uintptr_t)(WORD)(id))
#define IS_INTRESOURCE(name) ((((uintptr_t)(name)) >> 16) == 0)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_VERSION MAKEINTRESOURCEA(16)
#define VS_VERSION_INFO 1

// Names and types are integer identifiers (MAKEINTRESOURCEA, or "#123") or
// texts compared without regard to case. A null module is the program.
HRSRC FindResourceA(HMODULE module, const char *name, const char *type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes; they stay valid while the process runs.
LPVOID LockResource(HGLOBAL data);

// The version resource of a module file. GetFileVersionInfoA fails rather
// than copy a truncated resource into a buffer that is too small. Texts come
// back from VerQueryValueA in the ANSI code page (see CP_ACP), their length
// counting the terminator.
DWORD GetFileVersionInfoSizeA(const char *fileName, DWORD *handle);
BOOL GetFileVersionInfoA(const char *fileName, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, const char *subBlock, LPVOID *buffer, UINT *length);
