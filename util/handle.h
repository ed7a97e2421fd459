// Memory handles: movable global blocks that keep their data size. Failing
// allocations follow the rule of util/memory.h (MemFatalFlag).
#pragma once

#include <cstdint>

#include "platform/win32.h"

// A movable, zero-filled global block whose first 4 bytes hold the data size.

enum : uint32_t { HandleSizeLimit = 0x7FFF0000u };

HGLOBAL HandleAlloc(uint32_t size, int flags);
void *HandleLock(HGLOBAL handle);
int HandleUnlock(HGLOBAL handle);  // remaining lock count; 1 for null
int HandleFree(HGLOBAL handle);    // 0, or non-zero when locked or not freed
HGLOBAL HandleResize(HGLOBAL handle, uint32_t size, int flags);
uint32_t HandleSize(HGLOBAL handle);
int HandleEqual(HGLOBAL a, HGLOBAL b);
int HandleCopy(HGLOBAL source, HGLOBAL destination);
int HandleClear(HGLOBAL handle);
