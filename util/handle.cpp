// Memory handles.
#include "util/handle.h"

#include <cstring>

#include "util/memory.h"

// The size lives in the first 4 bytes of every block, and HandleLock hands out pointers past it,
// so callers only ever see their own data bytes.
static const uint32_t kHandleHeader = 4;  // the stored data size

// When AllocationAllowed says no, this gives null without asking Windows, and the caller treats
// that like any other failed allocation.
static HGLOBAL HandleBlockAlloc(uint32_t bytes) {
  if (!AllocationAllowed()) return nullptr;
  return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
}

static void HandleStoreSize(HGLOBAL handle, uint32_t size) {
  void *block = GlobalLock(handle);
  memcpy(block, &size, sizeof size);
  GlobalUnlock(handle);
}

HGLOBAL HandleAlloc(uint32_t size, int flags) {
  // Sizes at or above HandleSizeLimit are refused before the header is added, so size + 4 cannot
  // wrap around 32 bits; 0x7FFF0000 itself is refused.
  HGLOBAL handle = size < HandleSizeLimit ? HandleBlockAlloc(size + kHandleHeader) : nullptr;
  // The caller's flags go to AllocationFailed, and whatever it returns is passed back as the
  // handle.
  if (!handle) return (HGLOBAL)AllocationFailed(flags);
  HandleStoreSize(handle, size);
  return handle;
}

void *HandleLock(HGLOBAL handle) {
  if (!handle) return nullptr;
  char *block = static_cast<char *>(GlobalLock(handle));
  return block ? block + kHandleHeader : nullptr;
}

int HandleUnlock(HGLOBAL handle) {
  if (!handle) return 1;
  GlobalUnlock(handle);
  // The count is read after the unlock, so 0 means this call released the last lock.
  return (int)(GlobalFlags(handle) & GMEM_LOCKCOUNT);
}

static int HandleIsLocked(HGLOBAL handle) {
  return (GlobalFlags(handle) & GMEM_LOCKCOUNT) != 0;
}

int HandleFree(HGLOBAL handle) {
  if (!handle) return 0;
  // A locked block is kept and reported as 1.
  if (HandleIsLocked(handle)) return 1;
  // GlobalFree returns null when it succeeds, so 0 here means the block was freed.
  return GlobalFree(handle) != nullptr;
}

HGLOBAL HandleResize(HGLOBAL handle, uint32_t size, int flags) {
  if (!handle || HandleIsLocked(handle)) return nullptr;
  HGLOBAL resized = nullptr;
  if (size < HandleSizeLimit && AllocationAllowed())
    resized = GlobalReAlloc(handle, size + kHandleHeader, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!resized) return (HGLOBAL)AllocationFailed(flags);
  // The header is rewritten because the block may have moved and now holds a new size.
  HandleStoreSize(resized, size);
  return resized;
}

uint32_t HandleSize(HGLOBAL handle) {
  if (!handle) return 0;
  void *block = GlobalLock(handle);
  if (!block) return 0;
  uint32_t size;
  memcpy(&size, block, sizeof size);
  GlobalUnlock(handle);
  return size;
}

int HandleEqual(HGLOBAL a, HGLOBAL b) {
  char *dataA = static_cast<char *>(HandleLock(a));
  char *dataB = static_cast<char *>(HandleLock(b));
  // HandleSize locks and unlocks again while the lock above is held; the lock count nests, so the
  // data pointers stay valid.
  int equal = dataA && dataB && HandleSize(a) == HandleSize(b) &&
              memcmp(dataA, dataB, HandleSize(a)) == 0;
  if (dataA) HandleUnlock(a);
  if (dataB) HandleUnlock(b);
  return equal;
}

int HandleCopy(HGLOBAL source, HGLOBAL destination) {
  char *from = static_cast<char *>(HandleLock(source));
  char *to = static_cast<char *>(HandleLock(destination));
  if (from && to) {
    uint32_t sourceSize = HandleSize(source), destinationSize = HandleSize(destination);
    // Only the smaller of the two sizes is copied, and memmove allows source and destination to be
    // the same handle.
    memmove(to, from, sourceSize < destinationSize ? sourceSize : destinationSize);
  }
  if (from) HandleUnlock(source);
  if (to) HandleUnlock(destination);
  // Returns 0 when both handles could be locked, otherwise 1.
  return from && to ? 0 : 1;
}

int HandleClear(HGLOBAL handle) {
  char *data = static_cast<char *>(HandleLock(handle));
  if (!data) return 1;
  memset(data, 0, HandleSize(handle));
  HandleUnlock(handle);
  return 0;
}
