// Indexed list.
#include "util/indexedlist.h"

#include <cassert>

#include "util/str.h"

namespace {

// Every name of the list is in the index, and the index holds no more names
// than the list: a walk over the list, for the end of the index's life.
[[maybe_unused]] bool IndexMatchesList(const IndexedList *indexed) {
  if (!NameIndexHasTable(&indexed->index)) return true;
  for (uint32_t i = 0; i < StrListCount(indexed->list); i++)
    if (!NameIndexFind(&indexed->index, StrListGet(indexed->list, i), nullptr)) return false;
  return NameIndexCount(&indexed->index) <= StrListCount(indexed->list);
}

}  // namespace

void IndexedListInit(IndexedList *indexed, StrList *list) {
  indexed->list = list;
  if (NameIndexInit(&indexed->index, StrListCount(list)) != 0 ||
      NameIndexAddList(&indexed->index, list) != 0)
    NameIndexFree(&indexed->index);
}

void IndexedListRelease(IndexedList *indexed) {
  assert(IndexMatchesList(indexed));
  NameIndexFree(&indexed->index);
}

int IndexedListHas(const IndexedList *indexed, const char *name) {
  if (NameIndexHasTable(&indexed->index)) return NameIndexFind(&indexed->index, name, nullptr);
  return StrListFind(indexed->list, name) >= 0;
}

int IndexedListPosition(const IndexedList *indexed, const char *name) {
  if (!NameIndexHasTable(&indexed->index)) return StrListFind(indexed->list, name);
  uint32_t position;
  return NameIndexFind(&indexed->index, name, &position) ? (int)position : -1;
}

int IndexedListAdd(IndexedList *indexed, const char *name) {
  StrList *list = indexed->list;
  // Room grows by half again rather than by one slot, so that a long list is
  // not copied on every append; when that fails the append tries one slot.
  if (list && list->count == list->capacity)
    StrListReserve(list, list->capacity + list->capacity / 2 + 1);
  if (StrListAppend(list, name) != 0) return -1;
  uint32_t last = StrListCount(list) - 1;
  if (NameIndexHasTable(&indexed->index) && !NameIndexFind(&indexed->index, name, nullptr))
    NameIndexAdd(&indexed->index, StrListGet(list, last), last);  // on failure the list answers
  return 0;
}

// The index pointed at the removed copy; a later copy takes its place, at
// the position it has once the first is gone. It is looked for before the
// removal, since `name` may be the very string the list frees.
void IndexedListRemove(IndexedList *indexed, const char *name) {
  StrList *list = indexed->list;
  int at = StrListFind(list, name);
  if (at < 0) return;
  uint32_t later = (uint32_t)at + 1;
  while (later < StrListCount(list) && !StrEqual(StrListGet(list, later), name)) later++;
  const char *copy = StrListGet(list, later);  // null when there is none
  NameIndexRemove(&indexed->index, name);
  StrListRemove(list, (uint32_t)at);
  if (copy && NameIndexHasTable(&indexed->index))
    NameIndexAdd(&indexed->index, copy, later - 1);  // on failure the list answers
}
