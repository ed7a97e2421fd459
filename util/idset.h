// Id set: a set of non-zero 32-bit ids (host object ids), for asking in a
// constant time whether an id has been met.
//
// Open addressing with linear probing over a table that is made on the first
// add with IdSetFirstCapacity slots and doubles before it passes half load.
// Id 0 marks a free slot, so it is never a member. A zeroed record is an
// empty set; nothing is ever removed.
//
// Invariants: with no table, capacity and count are 0 and ids null; with
// one, capacity is a power of two of at least IdSetFirstCapacity and
// count <= capacity / 2, so that every probe ends at a free slot.
#pragma once

#include <cstdint>

enum : uint32_t { IdSetFirstCapacity = 256 };

struct IdSet {
  uint32_t capacity;  // slots; 0 before the first add
  uint32_t count;     // members
  uint32_t *ids;      // per slot: a member, or 0 when free
};

// 1 when the id is a member, else 0 (always 0 for id 0).
int IdSetHas(const IdSet *set, uint32_t id);
// Adds the id. Returns 0 (also when it was a member already), or -1 for id
// 0 or when the table could not grow: the set is then unchanged.
int IdSetAdd(IdSet *set, uint32_t id);
// Frees the table; the set is left empty.
void IdSetFree(IdSet *set);
