// Indexed list: a string list with a name index beside it, so that asking
// whether the list holds a name, or where, costs a constant time. Each name
// is numbered in the index by its first position in the list.
//
// When the index cannot be had (memory ran out, at the start or on any later
// add) membership is looked up in the list itself, with the same answers:
// the index only makes them faster.
//
// Invariants: while the index has a table it holds every name of the list,
// and only those, each pointing at the list's own copy of the name; the
// numbers are the first positions as long as nothing has been removed.
#pragma once

#include <cstdint>

#include "util/strlist.h"
#include "util/nameindex.h"

struct IndexedList {
  StrList *list;  // borrowed: the caller owns it and frees it after the release
  NameIndex index;
};

// Indexes the list as it stands (null is an empty list to which nothing can
// be added). Without memory for the index the list answers alone.
void IndexedListInit(IndexedList *indexed, StrList *list);
// Frees the index only; the list stays as it is.
void IndexedListRelease(IndexedList *indexed);

// 1 when the list holds the name (byte for byte), else 0.
int IndexedListHas(const IndexedList *indexed, const char *name);
// The first position of the name in the list, or -1, as StrListFind gives
// it. Right only for a list that nothing has been removed from.
int IndexedListPosition(const IndexedList *indexed, const char *name);
// Appends a copy of the name to the list and indexes it. Returns 0, or -1
// when the list could not take it (the list is then unchanged).
int IndexedListAdd(IndexedList *indexed, const char *name);
// Removes the first occurrence of the name from the list; a later copy of
// the name keeps it in the index, numbered by its new position.
void IndexedListRemove(IndexedList *indexed, const char *name);
