// String lists: a growing array of owned copies of strings.
#pragma once

#include <cstdint>

// The list owns its item array and a copy of every item. Slots from count to
// capacity inclusive are zero, so the item array is always null-terminated.

struct StrList {
  uint32_t capacity;
  uint32_t count;
  uint32_t growStep;
  char **items;
};

typedef int (*StrListCompareFn)(const void *itemSlotA, const void *itemSlotB);

StrList *StrListNew(uint32_t capacity, uint32_t growStep);
void StrListFree(StrList *list);
void StrListFreeRef(StrList **reference);  // also clears *reference
void StrListClear(StrList **reference);
int StrListReserve(StrList *list, uint32_t n);
int StrListAppend(StrList *list, const char *s);
int StrListInsert(StrList *list, const char *s, uint32_t index);
int StrListReplace(StrList *list, const char *s, uint32_t index);
void StrListRemove(StrList *list, uint32_t index);
void StrListRemoveString(StrList *list, const char *s);
int StrListFind(const StrList *list, const char *s);
int StrListFindNoCase(const StrList *list, const char *s);
int StrListFindEx(const StrList *list, const char *s, int exact);
int StrListAppendList(StrList *list, const StrList *other);
uint32_t StrListCount(const StrList *list);
char **StrListItems(const StrList *list);
char *StrListGet(const StrList *list, uint32_t index);
void StrListGetCopy(const StrList *list, uint32_t index, char *buffer, uint32_t size);
void StrListSort(StrList *list, StrListCompareFn compare);
int StrListCompareNoCase(const void *itemSlotA, const void *itemSlotB);
