// Name index: a hash set of names, each carrying a number for the caller (a
// row, a position), so that membership costs a constant time instead of a
// walk over a list.
//
// Open addressing with linear probing. A removed entry leaves a marker that
// lookups step over and adds reuse; the table doubles when live entries and
// markers would pass half of it.
//
// The names are borrowed: a name may stay in the index only while the string
// it points at lives. Names match byte for byte; null is the empty name for
// finding and removing, and cannot be added.
//
// Invariants: with no table, capacity, count and used are 0 and both arrays
// null; with one, capacity is a power of two of at least NameIndexMinimum and
// count <= used <= capacity / 2, so that every probe ends at an empty slot.
#pragma once

#include <cstdint>

#include "util/strlist.h"

enum : uint32_t { NameIndexMinimum = 16 };  // slots of the smallest table

struct NameIndex {
  uint32_t capacity;   // slots; 0 when the index has no table
  uint32_t count;      // live entries
  uint32_t used;       // live entries plus removed markers
  const char **names;  // per slot: null when empty, else a name or the removed marker
  uint32_t *values;    // per slot: the number of the name there
};

// Gives the index a table sized for `expected` names. Returns 0, or -1 when
// memory ran out, in which case the index has no table (and every add fails).
int NameIndexInit(NameIndex *index, uint32_t expected);
// Frees the table; the index is left without one. The names are not freed.
void NameIndexFree(NameIndex *index);

// Returns 1 and the name's number in *value (when value is not null), or 0
// when the name is absent or the index has no table.
int NameIndexFind(const NameIndex *index, const char *name, uint32_t *value);
// Adds a name with its number, or renumbers a name already there. Only a new
// name that finds no removed entry's slot to take adds to the load, and may
// make the table grow. Returns 0, or -1 for a null name, an index without a
// table, or when the table could not grow: the index is then left without a
// table, because an index that misses a name would give wrong answers, and
// the caller falls back on its own list.
int NameIndexAdd(NameIndex *index, const char *name, uint32_t value);
// Removes the name when it is there.
void NameIndexRemove(NameIndex *index, const char *name);
// Adds every item of the list numbered by its position; a name that stands in
// the list more than once keeps its first position. Returns 0, or -1 as
// NameIndexAdd does.
int NameIndexAddList(NameIndex *index, const StrList *list);

inline int NameIndexHasTable(const NameIndex *index) { return index->capacity != 0; }
inline uint32_t NameIndexCount(const NameIndex *index) { return index->count; }
