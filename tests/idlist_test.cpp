#include "util/idlist.h"

#include <gtest/gtest.h>

#include <vector>

#include "util/memory.h"

namespace {

std::vector<uint32_t> Ids(const IdList &list) { return {list.ids, list.ids + list.count}; }

// The array is made at the first append and doubles when full; ids keep
// their order, 0 and repeats included.
TEST(IdList, GrowsAndKeepsTheOrder) {
  struct Case {
    uint32_t appended, capacity;
  } cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {1000, 1024}};
  for (const Case &c : cases) {
    IdList list = {};
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < c.appended; i++) {
      uint32_t id = (i * 37) % 11;  // 0 and repeats
      ASSERT_EQ(IdListAppend(&list, id), 0);
      expected.push_back(id);
    }
    EXPECT_EQ(list.capacity, c.capacity) << c.appended;
    EXPECT_EQ(Ids(list), expected);
    for (uint32_t id = 0; id < 12; id++) {
      bool held = false;
      for (uint32_t e : expected) held = held || e == id;
      EXPECT_EQ(IdListHas(&list, id), held) << c.appended << " " << id;
    }
    IdListFree(&list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.ids, nullptr);
  }
}

// A list that cannot grow stays as it was.
TEST(IdList, WithoutMemoryTheListIsUnchanged) {
  IdList list = {};
  MemFailAfter(0);
  EXPECT_EQ(IdListAppend(&list, 4), -1);
  MemFailAfter(-1);
  EXPECT_EQ(list.ids, nullptr);
  EXPECT_FALSE(IdListHas(&list, 4));
  for (uint32_t id = 1; id <= IdListFirstCapacity; id++) ASSERT_EQ(IdListAppend(&list, id), 0);
  MemFailAfter(0);
  EXPECT_EQ(IdListAppend(&list, 99), -1);
  MemFailAfter(-1);
  EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(IdListHas(&list, 99));
  IdListFree(&list);
}

}  // namespace
