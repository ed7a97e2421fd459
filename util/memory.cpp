// Heap allocation and stopping.
#include "util/memory.h"

#include <cstdlib>
#include <cstring>

// ---- Allocation ----------------------------------------------------------

static MemFailureHandler failureHandler;
static int allocationsLeft = -1;  // MemFailAfter: negative means unlimited

int MemFailAfter(int count) {
  int previous = allocationsLeft;
  allocationsLeft = count;
  return previous;
}

// One gate for every heap request, so that tests can make any of them fail.
bool AllocationAllowed(void) {
  if (allocationsLeft < 0) return true;
  if (allocationsLeft == 0) return false;
  allocationsLeft--;
  return true;
}

// The shared failure rule: null, or the handler and a fatal stop.
void *AllocationFailed(int flags) {
  if (flags & MemFatalFlag) {
    if (failureHandler) failureHandler();
    FatalError();
  }
  return nullptr;
}

MemFailureHandler MemSetFailureHandler(MemFailureHandler handler) {
  MemFailureHandler previous = failureHandler;
  failureHandler = handler;
  return previous;
}

// A size of 0 still gets a distinct block, so that null always means failure.
void *MemAlloc(uint32_t size, int flags) {
  void *block = AllocationAllowed() ? malloc(size ? size : 1) : nullptr;
  return block ? block : AllocationFailed(flags);
}

void *MemCalloc(uint32_t count, uint32_t size, int flags) {
  uint64_t total = (uint64_t)count * size;
  if (total > UINT32_MAX) return AllocationFailed(flags);  // the product must fit the size type
  void *block = MemAlloc((uint32_t)total, flags);
  if (block) memset(block, 0, (size_t)total);
  return block;
}

void *MemRealloc(void *block, uint32_t size, int flags) {
  void *resized = AllocationAllowed() ? realloc(block, size ? size : 1) : nullptr;
  return resized ? resized : AllocationFailed(flags);
}

void *MemDuplicate(const void *source, uint32_t size, int flags) {
  if (!source) return nullptr;
  void *copy = MemAlloc(size, flags);
  if (copy) memcpy(copy, source, size);
  return copy;
}

void *MemFree(void *block) {
  free(block);
  return nullptr;
}

void *MemFreeRef(void **reference) {
  if (reference) free(*reference);
  return nullptr;
}

int MemCopy(const void *source, void *destination, uint32_t length) {
  if (!source || !destination) return 1;
  memmove(destination, source, length);
  return 0;
}

int MemZero(void *block, uint32_t length) {
  if (!block) return 1;
  memset(block, 0, length);
  return 0;
}

void MemFill(void *block, int byte, uint32_t length) {
  if (block) memset(block, byte, length);
}

int MemEqual(const void *a, const void *b, uint32_t length) {
  return a && b && memcmp(a, b, length) == 0;
}

// ---- Stopping ------------------------------------------------------------

static void DefaultAssertHandler(void) { FatalError(); }

static AssertHandler assertHandler = DefaultAssertHandler;

void FatalError(void) {
  RaiseException(1, 0, 0, nullptr);
  abort();  // a handler that continues must not bring the caller back
}

void RaiseError(DWORD code) { RaiseException(code, 0, 0, nullptr); }

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = assertHandler;
  assertHandler = handler ? handler : DefaultAssertHandler;
  return previous;
}

void AssertFailed(void) {
  if (assertHandler != DefaultAssertHandler) assertHandler();
  FatalError();
}
