// Id list: a growable array of 32-bit ids in the order they were appended,
// asked for membership by a walk; for short lists (the documents open at one
// moment) where a hash table would cost more than it saves.
//
// The array is made on the first append with IdListFirstCapacity slots and
// doubles when full. A zeroed record is an empty list.
//
// Invariants: count <= capacity; ids is null exactly when capacity is 0.
#pragma once

#include <cstdint>

enum : uint32_t { IdListFirstCapacity = 8 };

struct IdList {
  uint32_t count;     // ids held
  uint32_t capacity;  // slots of ids
  uint32_t *ids;
};

// Appends the id (0 and repeats included). Returns 0, or -1 when the array
// could not grow: the list is then unchanged.
int IdListAppend(IdList *list, uint32_t id);
// 1 when the list holds the id, else 0.
int IdListHas(const IdList *list, uint32_t id);
// Frees the array; the list is left empty.
void IdListFree(IdList *list);
