// String lists.
#include "util/strlist.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "util/memory.h"
#include "util/str.h"

// Bytes of an item array with `capacity` + 1 slots, or 0 when that cannot be
// expressed as an allocation size.
static uint32_t ItemArrayBytes(uint64_t capacity) {
  // The product is taken in 64 bits, so it cannot wrap; with 8-byte pointers a capacity of
  // 536870910 still fits (4294967288 bytes), while any larger capacity gives 0.
  uint64_t bytes = (capacity + 1) * sizeof(char *);
  return bytes > UINT32_MAX ? 0 : (uint32_t)bytes;
}

// A list holds count items, and zeros from count to capacity inclusive; a
// list whose items were cleared holds no array at all. The ends of the zero
// run are checked, which is what keeps the array null-terminated.
[[maybe_unused]] static bool StrListIsSound(const StrList *list) {
  // A list emptied by StrListFreeItems has no array, so it must also report zero count and zero
  // capacity.
  if (!list->items) return !list->count && !list->capacity;
  return list->count <= list->capacity && !list->items[list->count] &&
         !list->items[list->capacity];
}

StrList *StrListNew(uint32_t capacity, uint32_t growStep) {
  StrList *list = static_cast<StrList *>(MemCalloc(1, sizeof(StrList), 0));
  if (!list) return nullptr;
  uint32_t bytes = ItemArrayBytes(capacity);
  // A size that cannot be expressed goes to AllocationFailed, the same path the fatal flag gives a
  // failed allocation; calloc zeroes every slot, the terminator included.
  if (!bytes) AllocationFailed(MemFatalFlag);
  list->items = static_cast<char **>(MemCalloc(bytes, 1, MemFatalFlag));
  list->capacity = capacity;
  list->growStep = growStep;
  assert(StrListIsSound(list));
  return list;
}

static void StrListFreeItems(StrList *list) {
  // Only the first count slots hold owned copies; the slots after them are zero.
  for (uint32_t i = 0; i < list->count; i++) MemFree(list->items[i]);
  list->items = static_cast<char **>(MemFree(list->items));
  list->count = 0;
  list->capacity = 0;
}

void StrListFree(StrList *list) {
  if (!list) return;
  StrListFreeItems(list);
  MemFree(list);
}

void StrListFreeRef(StrList **reference) {
  if (!reference) AssertFailed();
  StrListFree(*reference);
  *reference = nullptr;
}

void StrListClear(StrList **reference) {
  if (!reference) AssertFailed();
  // Only the items and array go; the list object and its growStep stay, so later appends still
  // work because Reserve reallocates when items is absent.
  if (*reference) StrListFreeItems(*reference);
}

int StrListReserve(StrList *list, uint32_t n) {
  if (!list) return -1;
  // The items check makes a list with no array allocate even for n of 0, which gives it a one-slot
  // array holding just the terminator.
  if (list->capacity >= n && list->items) return 0;
  uint64_t grown = (uint64_t)list->capacity + list->growStep;
  // Growth is at least growStep: with capacity 4 and growStep 8, n of 5 gives 12 while n of 20
  // gives 20.
  uint64_t capacity = n > grown ? n : grown;
  uint32_t bytes = ItemArrayBytes(capacity);
  if (!bytes) return -1;
  char **items = static_cast<char **>(MemRealloc(list->items, bytes, 0));
  if (!items) return -1;
  // Slots from count to the new capacity inclusive are zeroed, which covers the new slots and the
  // terminator; with count 3 and a new capacity of 12 that is 10 slots.
  memset(items + list->count, 0, (size_t)(capacity + 1 - list->count) * sizeof(char *));
  list->items = items;
  list->capacity = (uint32_t)capacity;
  assert(StrListIsSound(list));
  return 0;
}

int StrListAppend(StrList *list, const char *s) {
  if (!list) return -1;
  // A capacity of at least count + 1 leaves the slot after the new item as a zero terminator.
  if (StrListReserve(list, list->count + 1) != 0) return -1;
  char *copy = StrDuplicate(s);
  // A failed copy leaves count unchanged, so the list stays sound with only a larger array.
  if (!copy) return -1;
  list->items[list->count++] = copy;
  assert(StrListIsSound(list));
  return 0;
}

int StrListInsert(StrList *list, const char *s, uint32_t index) {
  if (!list || index > list->count) return -1;
  if (StrListAppend(list, s) != 0) return -1;
  char *item = list->items[list->count - 1];
  // Append puts the new item last; slots index to count - 2 then move up one. Inserting at 1 into
  // 3 items moves 2 pointers, and an index equal to the old count moves none.
  memmove(list->items + index + 1, list->items + index,
          (size_t)(list->count - 1 - index) * sizeof(char *));
  list->items[index] = item;
  return 0;
}

// The old item is kept when the copy cannot be made, so a failed replace
// loses nothing.
int StrListReplace(StrList *list, const char *s, uint32_t index) {
  if (!list || index >= list->count) return -1;
  char *copy = StrDuplicate(s);
  if (!copy) return -1;
  MemFree(list->items[index]);
  list->items[index] = copy;
  return 0;
}

void StrListRemove(StrList *list, uint32_t index) {
  if (!list || index >= list->count) return;
  MemFree(list->items[index]);
  // With count 4, removing index 1 moves slots 2, 3 and 4 down one, the zero terminator included.
  memmove(list->items + index, list->items + index + 1,
          (size_t)(list->count - index) * sizeof(char *));  // brings the null end along
  list->count--;
  assert(StrListIsSound(list));
}

void StrListRemoveString(StrList *list, const char *s) {
  int index = StrListFind(list, s);
  // Only the first exact match is removed.
  if (index >= 0) StrListRemove(list, (uint32_t)index);
}

int StrListFindEx(const StrList *list, const char *s, int exact) {
  if (!list) return -1;
  assert(StrListIsSound(list));
  for (uint32_t i = 0; i < list->count; i++)
    if (exact ? StrEqual(list->items[i], s) : StrEqualNoCase(list->items[i], s)) return (int)i;
  return -1;
}

int StrListFind(const StrList *list, const char *s) { return StrListFindEx(list, s, 1); }

int StrListFindNoCase(const StrList *list, const char *s) { return StrListFindEx(list, s, 0); }

int StrListAppendList(StrList *list, const StrList *other) {
  if (!list) return -1;
  if (!other || other->count == 0) return 0;
  // The count is read once: a list appended to itself grows as it is read.
  uint32_t before = list->count, count = other->count;
  for (uint32_t i = 0; i < count; i++) {
    if (StrListAppend(list, other->items[i]) != 0) {
      // Only the items this call appended are freed, which brings count back to its value on
      // entry; the grown array is kept.
      while (list->count > before) {
        list->count--;
        list->items[list->count] = static_cast<char *>(MemFree(list->items[list->count]));
      }
      return -1;
    }
  }
  return 0;
}

uint32_t StrListCount(const StrList *list) { return list ? list->count : 0; }

char **StrListItems(const StrList *list) { return list ? list->items : nullptr; }

char *StrListGet(const StrList *list, uint32_t index) {
  // An index at or past count gives nullptr, so the terminator slot is never returned.
  return list && index < list->count ? list->items[index] : nullptr;
}

void StrListGetCopy(const StrList *list, uint32_t index, char *buffer, uint32_t size) {
  StrCopyN(buffer, StrListGet(list, index), size);
}

void StrListSort(StrList *list, StrListCompareFn compare) {
  // qsort hands the compare function pointers to item slots, not the strings; the terminator past
  // count is left in place.
  if (list && list->count > 1 && compare) qsort(list->items, list->count, sizeof(char *), compare);
}

int StrListCompareNoCase(const void *itemSlotA, const void *itemSlotB) {
  // Each argument points at a slot of the item array, so it is dereferenced once to reach the
  // string.
  return StrCompareNoCaseThenCase(*static_cast<char *const *>(itemSlotA),
                                  *static_cast<char *const *>(itemSlotB));
}
