// Id list.
#include "util/idlist.h"

#include <cassert>

#include "util/memory.h"

namespace {

const uint32_t kLargestCapacity = 0x10000000u;  // its bytes still fit a 32-bit size

// Only assertions use this, so release builds compile it away.
[[maybe_unused]] bool IsSound(const IdList *list) {
  return list->count <= list->capacity && !list->ids == !list->capacity;
}

}  // namespace

int IdListAppend(IdList *list, uint32_t id) {
  assert(IsSound(list));
  if (list->count == list->capacity) {
    // Doubling from 8 passes 0x8000000 and then reaches kLargestCapacity, which is refused, so a
    // list holds at most 0x8000000 ids.
    uint32_t capacity = list->capacity ? list->capacity * 2 : IdListFirstCapacity;
    uint32_t *ids = static_cast<uint32_t *>(
        capacity < kLargestCapacity ? MemRealloc(list->ids, capacity * sizeof(uint32_t), 0)
                                    : nullptr);
    // The fields are set only after the new array exists, so a refused growth leaves count,
    // capacity and ids as they were.
    if (!ids) return -1;
    list->ids = ids;
    list->capacity = capacity;
  }
  list->ids[list->count++] = id;
  assert(IsSound(list));
  return 0;
}

int IdListHas(const IdList *list, uint32_t id) {
  assert(IsSound(list));
  // A linear walk; repeated ids are allowed, and the first match answers.
  for (uint32_t i = 0; i < list->count; i++)
    if (list->ids[i] == id) return 1;
  return 0;
}

void IdListFree(IdList *list) {
  // Resetting the record makes the list empty and usable again.
  MemFree(list->ids);
  *list = IdList{};
}
