// Global memory handles (kernel32's GlobalAlloc family), non-Windows stand-in.
// Every block is a movable one: the handle is not the data address, and the
// data is reached through GlobalLock. A block keeps a lock count like Windows.
#pragma once

#include "platform/types.h"

#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_LOCKCOUNT 0x00FFu
#define GMEM_INVALID_HANDLE 0x8000u

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
