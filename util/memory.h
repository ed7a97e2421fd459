// Memory: heap allocation under one failure rule, and the library's two ways
// of stopping (fatal error and assertion failure).
#pragma once

#include <cstdint>

#include "platform/win32.h"

// ---- Allocation ----------------------------------------------------------

// Bit 0 of every allocation's flags: failure runs the out-of-memory handler
// and then FatalError instead of returning null.
enum { MemFatalFlag = 1 };

typedef void (*MemFailureHandler)(void);

void *MemAlloc(uint32_t size, int flags);
void *MemCalloc(uint32_t count, uint32_t size, int flags);
void *MemRealloc(void *block, uint32_t size, int flags);
void *MemDuplicate(const void *source, uint32_t size, int flags);
void *MemFree(void *block);                // always null
void *MemFreeRef(void **reference);        // frees *reference, leaves it as is; null
int MemCopy(const void *source, void *destination, uint32_t length);  // 0, or 1 for null
int MemZero(void *block, uint32_t length);                            // 0, or 1 for null
void MemFill(void *block, int byte, uint32_t length);
int MemEqual(const void *a, const void *b, uint32_t length);
MemFailureHandler MemSetFailureHandler(MemFailureHandler handler);

// Fault injection for tests: the next `count` allocations succeed and every
// one after them fails, until called again with a negative count (the default).
// Answers the count it replaces, so that code outside the test can hold the
// count while it allocates and give it back.
int MemFailAfter(int count);

// The gate every heap request passes (see MemFailAfter), and the failure
// rule: null, or with MemFatalFlag the handler and FatalError. Shared by the
// units that allocate on their own (memory handles, string lists).
bool AllocationAllowed(void);
void *AllocationFailed(int flags);

// ---- Stopping ------------------------------------------------------------

typedef void (*AssertHandler)(void);

[[noreturn]] void FatalError(void);
void RaiseError(DWORD code);  // may return where a handler continues
AssertHandler SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailed(void);
