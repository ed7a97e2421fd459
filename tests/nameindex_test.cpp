#include "util/memory.h"
#include "util/nameindex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(int n, const char *stem = "Format ") {
  std::vector<std::string> names;
  for (int i = 0; i < n; i++) names.push_back(stem + std::to_string(i));
  return names;
}

// The shape of the index: capacity, live entries, entries and markers.
std::vector<uint32_t> Shape(const NameIndex &index) {
  return {index.capacity, index.count, index.used};
}

TEST(NameIndex, FindsAddsRemovesAndGrows) {
  NameIndex index;
  ASSERT_EQ(NameIndexInit(&index, 0), 0);
  std::vector<std::string> names = Names(1000);
  for (int i = 0; i < 1000; i++) ASSERT_EQ(NameIndexAdd(&index, names[i].c_str(), i), 0);
  uint32_t value = 0;
  EXPECT_TRUE(NameIndexFind(&index, "Format 999", &value));
  EXPECT_EQ(value, 999u);
  EXPECT_FALSE(NameIndexFind(&index, "format 999", nullptr));  // exact bytes
  for (int i = 0; i < 1000; i += 2) NameIndexRemove(&index, names[i].c_str());
  for (int i = 0; i < 1000; i++)
    EXPECT_EQ(NameIndexFind(&index, names[i].c_str(), nullptr), i % 2) << i;
  for (int i = 0; i < 1000; i += 2) ASSERT_EQ(NameIndexAdd(&index, names[i].c_str(), i + 1), 0);
  EXPECT_TRUE(NameIndexFind(&index, "Format 0", &value));
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(NameIndexCount(&index), 1000u);
  NameIndexFree(&index);
  EXPECT_FALSE(NameIndexFind(&index, "Format 1", nullptr));
}

// The table is sized below half load for the names expected, fills to half
// load exactly, and doubles on the add that would pass it.
TEST(NameIndex, ATableFillsToHalfAndThenDoubles) {
  struct Case {
    uint32_t expected, capacity;
  } cases[] = {{0, 16}, {7, 16}, {8, 32}, {15, 32}, {16, 64}, {1000, 2048}};
  for (const Case &c : cases) {
    NameIndex index;
    ASSERT_EQ(NameIndexInit(&index, c.expected), 0);
    EXPECT_EQ(index.capacity, c.capacity) << c.expected;
    std::vector<std::string> names = Names(c.capacity / 2 + 1);
    for (uint32_t i = 0; i < c.capacity / 2; i++) NameIndexAdd(&index, names[i].c_str(), i);
    EXPECT_EQ(Shape(index), (std::vector<uint32_t>{c.capacity, c.capacity / 2, c.capacity / 2}));
    ASSERT_EQ(NameIndexAdd(&index, names.back().c_str(), 7), 0);  // the full table doubles
    EXPECT_EQ(index.capacity, c.capacity * 2) << c.expected;
    for (uint32_t i = 0; i < c.capacity / 2; i++) {
      uint32_t value = 0;
      EXPECT_TRUE(NameIndexFind(&index, names[i].c_str(), &value)) << names[i];
      EXPECT_EQ(value, i);
    }
    NameIndexFree(&index);
  }
}

// A removed entry leaves a marker: re-adding the name takes its slot back;
// when live entries and markers fill the table, it is rebuilt without the
// markers at twice the size.
TEST(NameIndex, RemovedEntriesLeaveMarkersThatAreReusedOrDropped) {
  NameIndex index;
  ASSERT_EQ(NameIndexInit(&index, 0), 0);
  std::vector<std::string> names = Names(9);
  for (int i = 0; i < 7; i++) NameIndexAdd(&index, names[i].c_str(), i);
  NameIndexRemove(&index, "Format 3");
  NameIndexRemove(&index, "Format 3");  // twice: no change
  NameIndexRemove(&index, "Absent");
  NameIndexRemove(&index, nullptr);
  EXPECT_EQ(Shape(index), (std::vector<uint32_t>{16, 6, 7}));
  EXPECT_FALSE(NameIndexFind(&index, "Format 3", nullptr));
  NameIndexAdd(&index, names[3].c_str(), 33);  // back into its own marker's slot
  EXPECT_EQ(Shape(index), (std::vector<uint32_t>{16, 7, 7}));
  NameIndexAdd(&index, names[7].c_str(), 7);
  NameIndexRemove(&index, "Format 7");  // and in a full table too: it needs no room
  NameIndexAdd(&index, names[7].c_str(), 77);
  EXPECT_EQ(Shape(index), (std::vector<uint32_t>{16, 8, 8}));
  for (int i = 0; i < 8; i++) NameIndexRemove(&index, names[i].c_str());
  EXPECT_EQ(Shape(index), (std::vector<uint32_t>{16, 0, 8}));
  for (int i = 0; i < 8; i++) EXPECT_FALSE(NameIndexFind(&index, names[i].c_str(), nullptr));
  ASSERT_EQ(NameIndexAdd(&index, names[8].c_str(), 8), 0);
  EXPECT_EQ(Shape(index), (std::vector<uint32_t>{32, 1, 1}));
  EXPECT_TRUE(NameIndexFind(&index, "Format 8", nullptr));
  NameIndexFree(&index);
}

TEST(NameIndex, NullIsTheEmptyNameAndCannotBeAdded) {
  NameIndex index;
  ASSERT_EQ(NameIndexInit(&index, 0), 0);
  EXPECT_EQ(NameIndexAdd(&index, nullptr, 1), -1);
  EXPECT_FALSE(NameIndexFind(&index, nullptr, nullptr));
  ASSERT_EQ(NameIndexAdd(&index, "", 2), 0);
  uint32_t value = 0;
  EXPECT_TRUE(NameIndexFind(&index, nullptr, &value));
  EXPECT_EQ(value, 2u);
  EXPECT_TRUE(NameIndexHasTable(&index));  // a refused null does not cost the table
  NameIndexFree(&index);
}

// A list's names numbered by their first position.
TEST(NameIndex, AListIsAddedByFirstPositions) {
  StrList *list = StrListNew(1, 1);
  for (const char *name : {"A", "B", "A", ""}) StrListAppend(list, name);
  NameIndex index;
  ASSERT_EQ(NameIndexInit(&index, StrListCount(list)), 0);
  ASSERT_EQ(NameIndexAddList(&index, list), 0);
  struct Case {
    const char *name;
    int found;
    uint32_t value;
  } cases[] = {{"A", 1, 0}, {"B", 1, 1}, {"", 1, 3}, {"C", 0, 99}};
  for (const Case &c : cases) {
    uint32_t value = 99;
    EXPECT_EQ(NameIndexFind(&index, c.name, &value), c.found) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  EXPECT_EQ(NameIndexCount(&index), 3u);
  NameIndexFree(&index);
  StrListFree(list);
}

// Without memory the index has no table: nothing is found, nothing can be
// added, and a table that cannot grow is given up rather than left short of
// a name. The leak check sees that nothing is lost on the way.
TEST(NameIndex, WithoutMemoryTheIndexHasNoTable) {
  std::vector<std::string> names = Names(9);
  for (int failAfter : {0, 1}) {  // the names, or the numbers
    NameIndex index;
    MemFailAfter(failAfter);
    EXPECT_EQ(NameIndexInit(&index, 0), -1) << failAfter;
    MemFailAfter(-1);
    EXPECT_EQ(Shape(index), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(NameIndexAdd(&index, "A", 1), -1);
    EXPECT_FALSE(NameIndexFind(&index, "A", nullptr));
    NameIndexRemove(&index, "A");
    NameIndexFree(&index);
  }
  for (int failAfter : {0, 1}) {
    NameIndex index;
    ASSERT_EQ(NameIndexInit(&index, 0), 0);
    for (int i = 0; i < 8; i++) ASSERT_EQ(NameIndexAdd(&index, names[i].c_str(), i), 0);
    MemFailAfter(failAfter);
    EXPECT_EQ(NameIndexAdd(&index, names[8].c_str(), 8), -1) << failAfter;
    MemFailAfter(-1);
    EXPECT_FALSE(NameIndexHasTable(&index));
    EXPECT_FALSE(NameIndexFind(&index, "Format 0", nullptr));
    NameIndexFree(&index);
  }
  // Renumbering a name of a full table needs no room.
  NameIndex index;
  ASSERT_EQ(NameIndexInit(&index, 0), 0);
  for (int i = 0; i < 8; i++) NameIndexAdd(&index, names[i].c_str(), i);
  MemFailAfter(0);
  EXPECT_EQ(NameIndexAdd(&index, names[7].c_str(), 70), 0);
  MemFailAfter(-1);
  uint32_t value = 0;
  EXPECT_TRUE(NameIndexFind(&index, "Format 7", &value));
  EXPECT_EQ(value, 70u);
  NameIndexFree(&index);
}

}  // namespace
