// Id set.
#include "util/idset.h"

#include <cassert>

#include "util/memory.h"

namespace {

const uint32_t kLargestCapacity = 0x10000000u;  // its bytes still fit a 32-bit size

[[maybe_unused]] bool IsSound(const IdSet *set) {
  if (!set->capacity) return !set->count && !set->ids;
  return set->capacity >= IdSetFirstCapacity && (set->capacity & (set->capacity - 1)) == 0 &&
         set->count <= set->capacity / 2 && set->ids;
}

// The slot that holds the id, or the free slot where it would go.
uint32_t IdSlot(const IdSet *set, uint32_t id) {
  assert(set->count < set->capacity);  // a free slot ends the probe
  uint32_t mask = set->capacity - 1, slot = (id * 2654435761u) & mask;  // Knuth's multiplier
  while (set->ids[slot] && set->ids[slot] != id) slot = (slot + 1) & mask;
  return slot;
}

// Moves the members into a table twice as large (the first table when there
// is none): 0, or -1 with the set unchanged.
int Grow(IdSet *set) {
  uint32_t capacity = set->capacity ? set->capacity * 2 : IdSetFirstCapacity;
  uint32_t *ids = capacity < kLargestCapacity
                      ? static_cast<uint32_t *>(MemCalloc(capacity, sizeof(uint32_t), 0))
                      : nullptr;
  if (!ids) return -1;
  IdSet grown = {capacity, 0, ids};
  for (uint32_t i = 0; i < set->capacity; i++) {
    if (!set->ids[i]) continue;
    grown.ids[IdSlot(&grown, set->ids[i])] = set->ids[i];
    grown.count++;
  }
  assert(grown.count == set->count);
  MemFree(set->ids);
  *set = grown;
  return 0;
}

}  // namespace

int IdSetHas(const IdSet *set, uint32_t id) {
  assert(IsSound(set));
  return id && set->capacity && set->ids[IdSlot(set, id)] == id;
}

int IdSetAdd(IdSet *set, uint32_t id) {
  assert(IsSound(set));
  if (!id) return -1;
  if (IdSetHas(set, id)) return 0;
  if ((set->count + 1) * 2 > set->capacity && Grow(set) != 0) return -1;
  set->ids[IdSlot(set, id)] = id;
  set->count++;
  assert(IsSound(set));
  return 0;
}

void IdSetFree(IdSet *set) {
  MemFree(set->ids);
  *set = IdSet{};
}
