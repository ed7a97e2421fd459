#include "util/idset.h"

#include <gtest/gtest.h>

#include "util/memory.h"

namespace {

// Ids that share their low byte meet the same slots; each base gives 128 of
// them, a full first table, whose probe chain starts somewhere else.
TEST(IdSet, AFullTableOfCollidingIdsAndItsGrowth) {
  for (uint32_t base : {1u, 2u, 77u, 128u, 200u, 255u, 256u}) {
    IdSet set = {};
    uint32_t half = IdSetFirstCapacity / 2;
    for (uint32_t k = 0; k < half; k++) ASSERT_EQ(IdSetAdd(&set, base + k * 256), 0);
    EXPECT_EQ(set.capacity, IdSetFirstCapacity) << base;
    EXPECT_EQ(set.count, half);
    for (uint32_t k = 0; k < half; k++) EXPECT_TRUE(IdSetHas(&set, base + k * 256)) << k;
    EXPECT_FALSE(IdSetHas(&set, base + half * 256));
    EXPECT_FALSE(IdSetHas(&set, base + 1));
    ASSERT_EQ(IdSetAdd(&set, base + half * 256), 0);  // the full table doubles
    EXPECT_EQ(set.capacity, 2 * IdSetFirstCapacity);
    for (uint32_t k = 0; k <= half; k++) EXPECT_TRUE(IdSetHas(&set, base + k * 256)) << k;
    IdSetFree(&set);
    EXPECT_EQ(set.capacity, 0u);
  }
}

TEST(IdSet, MembersAndNonMembers) {
  IdSet set = {};
  struct Case {
    uint32_t id;
    int added, member;
  } cases[] = {
      {0, -1, 0},  // 0 marks a free slot: never a member
      {5, 0, 1}, {5, 0, 1}, {UINT32_MAX, 0, 1}, {0x80000000u, 0, 1},
  };
  EXPECT_FALSE(IdSetHas(&set, 5));  // no table yet
  for (const Case &c : cases) {
    EXPECT_EQ(IdSetAdd(&set, c.id), c.added) << c.id;
    EXPECT_EQ(IdSetHas(&set, c.id), c.member) << c.id;
  }
  EXPECT_EQ(set.count, 3u);
  for (uint32_t id = 1; id < 5000; id++) IdSetAdd(&set, id * 7919);
  EXPECT_EQ(set.capacity, 16384u);
  for (uint32_t id = 1; id < 5000; id++) EXPECT_TRUE(IdSetHas(&set, id * 7919)) << id;
  EXPECT_FALSE(IdSetHas(&set, 7919 * 5000));
  IdSetFree(&set);
}

// A set whose table cannot be made or grown stays as it was.
TEST(IdSet, WithoutMemoryTheSetIsUnchanged) {
  IdSet set = {};
  MemFailAfter(0);
  EXPECT_EQ(IdSetAdd(&set, 1), -1);
  MemFailAfter(-1);
  EXPECT_EQ(set.capacity, 0u);
  EXPECT_FALSE(IdSetHas(&set, 1));
  for (uint32_t id = 1; id <= IdSetFirstCapacity / 2; id++) ASSERT_EQ(IdSetAdd(&set, id), 0);
  MemFailAfter(0);
  EXPECT_EQ(IdSetAdd(&set, 1000), -1);
  EXPECT_EQ(IdSetAdd(&set, 3), 0);  // a member needs no room
  MemFailAfter(-1);
  EXPECT_EQ(set.capacity, IdSetFirstCapacity);
  EXPECT_EQ(set.count, IdSetFirstCapacity / 2);
  for (uint32_t id = 1; id <= IdSetFirstCapacity / 2; id++) EXPECT_TRUE(IdSetHas(&set, id));
  EXPECT_FALSE(IdSetHas(&set, 1000));
  IdSetFree(&set);
}

}  // namespace
