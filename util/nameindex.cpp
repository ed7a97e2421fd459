// Name index.
#include "util/nameindex.h"

#include "util/memory.h"
#include "util/str.h"

#include <cassert>

namespace {

// The marker of a removed entry: an address no caller's name can have.
const char kRemovedMark = 0;
const char *const kRemoved = &kRemovedMark;

const uint32_t kLargestCapacity = 0x40000000u;

[[maybe_unused]] bool IsSound(const NameIndex *index) {
  if (!index->capacity)
    return !index->count && !index->used && !index->names && !index->values;
  return index->capacity >= NameIndexMinimum && (index->capacity & (index->capacity - 1)) == 0 &&
         index->count <= index->used && index->used <= index->capacity / 2 && index->names &&
         index->values;
}

uint32_t HashName(const char *name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const unsigned char *c = (const unsigned char *)StrOrEmpty(name); *c; c++)
    hash = (hash ^ *c) * 16777619u;
  return hash;
}

// The slot that holds the name, or the slot where it would go (the first
// removed marker on its way, else the empty slot that ends the probe).
uint32_t ProbeSlot(const NameIndex *index, const char *name, bool *found) {
  assert(index->used < index->capacity);  // an empty slot ends the probe
  uint32_t mask = index->capacity - 1, slot = HashName(name) & mask, reusable = UINT32_MAX;
  for (;; slot = (slot + 1) & mask) {
    const char *at = index->names[slot];
    if (!at) break;
    if (at == kRemoved) {
      if (reusable == UINT32_MAX) reusable = slot;
    } else if (StrEqual(at, name)) {
      *found = true;
      return slot;
    }
  }
  *found = false;
  return reusable != UINT32_MAX ? reusable : slot;
}

// Moves the live entries into a new table of `capacity` slots, leaving the
// markers behind: 0, or -1 with the index unchanged.
int Rehash(NameIndex *index, uint32_t capacity) {
  assert(capacity >= NameIndexMinimum && (capacity & (capacity - 1)) == 0);
  assert(index->count < capacity / 2);
  NameIndex grown = {};
  grown.names = static_cast<const char **>(MemCalloc(capacity, sizeof(char *), 0));
  grown.values = static_cast<uint32_t *>(MemCalloc(capacity, sizeof(uint32_t), 0));
  if (!grown.names || !grown.values) {
    MemFree(grown.names);
    MemFree(grown.values);
    return -1;
  }
  grown.capacity = capacity;
  for (uint32_t i = 0; i < index->capacity; i++) {
    const char *name = index->names[i];
    if (!name || name == kRemoved) continue;
    bool found;
    uint32_t slot = ProbeSlot(&grown, name, &found);
    assert(!found);  // the old table held each name once
    grown.names[slot] = name;
    grown.values[slot] = index->values[i];
    grown.count++;
    grown.used++;
  }
  assert(grown.count == index->count);
  NameIndexFree(index);
  *index = grown;
  return 0;
}

// The smallest table that holds `expected` names below half load.
uint32_t CapacityFor(uint32_t expected) {
  uint32_t capacity = NameIndexMinimum;
  while (capacity / 2 <= expected && capacity < kLargestCapacity) capacity *= 2;
  return capacity;
}

}  // namespace

int NameIndexInit(NameIndex *index, uint32_t expected) {
  *index = NameIndex{};
  return Rehash(index, CapacityFor(expected));
}

void NameIndexFree(NameIndex *index) {
  MemFree(index->names);
  MemFree(index->values);
  *index = NameIndex{};
}

int NameIndexFind(const NameIndex *index, const char *name, uint32_t *value) {
  assert(IsSound(index));
  if (!index->capacity) return 0;
  bool found;
  uint32_t slot = ProbeSlot(index, name, &found);
  if (found && value) *value = index->values[slot];
  return found;
}

int NameIndexAdd(NameIndex *index, const char *name, uint32_t value) {
  assert(IsSound(index));
  if (!index->capacity || !name) return -1;
  bool found;
  uint32_t slot = ProbeSlot(index, name, &found);
  // Only a new entry in an empty slot adds to the load; renumbering a name, or
  // taking a removed entry's slot, needs no room.
  if (!found && !index->names[slot] && (index->used + 1) * 2 > index->capacity) {
    if (index->capacity >= kLargestCapacity || Rehash(index, index->capacity * 2) != 0) {
      NameIndexFree(index);
      return -1;
    }
    slot = ProbeSlot(index, name, &found);
  }
  if (!found) {
    if (!index->names[slot]) index->used++;  // a reused marker was counted already
    index->count++;
  }
  index->names[slot] = name;
  index->values[slot] = value;
  assert(IsSound(index));
  return 0;
}

void NameIndexRemove(NameIndex *index, const char *name) {
  assert(IsSound(index));
  if (!index->capacity) return;
  bool found;
  uint32_t slot = ProbeSlot(index, name, &found);
  if (!found) return;
  index->names[slot] = kRemoved;
  index->count--;
}

int NameIndexAddList(NameIndex *index, const StrList *list) {
  for (uint32_t i = 0; i < StrListCount(list); i++) {
    const char *name = StrListGet(list, i);
    if (!NameIndexFind(index, name, nullptr) && NameIndexAdd(index, name, i) != 0) return -1;
  }
  return 0;
}
