// Global memory handles for non-Windows builds.
#ifndef _WIN32

#include "platform/globalmem.h"

#include <cstdlib>
#include <cstring>

namespace {

const uint32_t kMagic = 0x474D454Du;  // "GMEM": catches handles that are not ours

struct GlobalBlock {
  uint32_t magic;
  uint32_t lockCount;
  SIZE_T size;
  void *data;
};

GlobalBlock *BlockOf(HGLOBAL mem) {
  GlobalBlock *block = static_cast<GlobalBlock *>(mem);
  return block && block->magic == kMagic ? block : nullptr;
}

// malloc(0) may answer null; a block always has at least one byte.
void *RawResize(void *data, SIZE_T bytes) { return realloc(data, bytes ? bytes : 1); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  GlobalBlock *block = static_cast<GlobalBlock *>(malloc(sizeof(GlobalBlock)));
  if (!block) return nullptr;
  block->data = RawResize(nullptr, bytes);
  if (!block->data) {
    free(block);
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) memset(block->data, 0, bytes);
  block->magic = kMagic;
  block->lockCount = 0;
  block->size = bytes;
  return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  GlobalBlock *block = BlockOf(mem);
  if (!block) return nullptr;
  void *data = RawResize(block->data, bytes);
  if (!data) return nullptr;  // the old block stays as it was
  if ((flags & GMEM_ZEROINIT) && bytes > block->size)
    memset(static_cast<char *>(data) + block->size, 0, bytes - block->size);
  block->data = data;
  block->size = bytes;
  return block;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  GlobalBlock *block = BlockOf(mem);
  if (!block) return mem;  // Windows answers the handle itself on failure
  free(block->data);
  block->magic = 0;
  free(block);
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem) {
  GlobalBlock *block = BlockOf(mem);
  if (!block) return nullptr;
  if (block->lockCount < GMEM_LOCKCOUNT) block->lockCount++;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  GlobalBlock *block = BlockOf(mem);
  if (!block) return FALSE;
  if (block->lockCount > 0) block->lockCount--;
  return block->lockCount > 0;
}

UINT GlobalFlags(HGLOBAL mem) {
  GlobalBlock *block = BlockOf(mem);
  return block ? block->lockCount : GMEM_INVALID_HANDLE;
}

#endif
