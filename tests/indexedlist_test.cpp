#include "util/memory.h"
#include "util/indexedlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

StrList *MakeList(const Strings &names) {
  StrList *list = StrListNew(1, 1);
  for (const std::string &n : names) StrListAppend(list, n.c_str());
  return list;
}

Strings Items(const StrList *list) {
  Strings out;
  for (uint32_t i = 0; i < StrListCount(list); i++) out.push_back(StrListGet(list, i));
  return out;
}

TEST(IndexedList, AListKeepsTheFirstPositionOfARepeatedName) {
  StrList *list = MakeList({"A", "B", "A", ""});
  IndexedList indexed;
  IndexedListInit(&indexed, list);
  EXPECT_EQ(IndexedListPosition(&indexed, "A"), 0);
  EXPECT_EQ(IndexedListPosition(&indexed, "B"), 1);
  EXPECT_EQ(IndexedListPosition(&indexed, nullptr), 3);  // null is the empty name, as in StrEqual
  EXPECT_EQ(IndexedListPosition(&indexed, "C"), -1);
  IndexedListRelease(&indexed);
  StrListFree(list);
}

// A long list grows by half again, and every name keeps its position.
TEST(IndexedList, GrowsWithItsIndex) {
  StrList *list = StrListNew(1, 1);
  IndexedList indexed;
  IndexedListInit(&indexed, list);
  Strings names;
  for (int i = 0; i < 500; i++) names.push_back("Format " + std::to_string(i));
  for (const std::string &n : names) ASSERT_EQ(IndexedListAdd(&indexed, n.c_str()), 0);
  ASSERT_EQ(IndexedListAdd(&indexed, "Format 7"), 0);  // a repeat keeps the first position
  EXPECT_TRUE(NameIndexHasTable(&indexed.index));
  EXPECT_LT(list->capacity, 1000u);
  for (int i = 0; i < 500; i++) EXPECT_EQ(IndexedListPosition(&indexed, names[i].c_str()), i);
  EXPECT_EQ(StrListCount(list), 501u);
  IndexedListRelease(&indexed);
  EXPECT_EQ(StrListCount(list), 501u);  // the release leaves the list
  StrListFree(list);
}

// Whether the index could be had or not, the answers are the list's.
TEST(IndexedList, WithoutMemoryTheListAnswersTheSame) {
  for (int failAfter : {0, 1, 2, 3, -1}) {
    StrList *list = MakeList({"Foo", "foo", "Bar"});
    IndexedList indexed;
    MemFailAfter(failAfter);
    IndexedListInit(&indexed, list);
    MemFailAfter(-1);
    EXPECT_TRUE(IndexedListHas(&indexed, "Foo")) << failAfter;
    EXPECT_FALSE(IndexedListHas(&indexed, "FOO")) << failAfter;
    IndexedListRemove(&indexed, "Foo");
    EXPECT_FALSE(IndexedListHas(&indexed, "Foo")) << failAfter;
    EXPECT_TRUE(IndexedListHas(&indexed, "foo")) << failAfter;
    IndexedListAdd(&indexed, "Baz");
    EXPECT_TRUE(IndexedListHas(&indexed, "Baz")) << failAfter;
    EXPECT_EQ(Items(list), (Strings{"foo", "Bar", "Baz"})) << failAfter;
    IndexedListRelease(&indexed);
    StrListFree(list);
  }
}

// Removing a name that stands twice takes out its first occurrence only: the
// list still holds the name, and the index says so as the list does.
TEST(IndexedList, RemovingARepeatedNameLeavesItsLaterCopy) {
  for (int failAfter : {0, -1}) {  // without and with the index
    StrList *list = MakeList({"A", "B", "A", "C", "A"});
    IndexedList indexed;
    MemFailAfter(failAfter);
    IndexedListInit(&indexed, list);
    MemFailAfter(-1);
    IndexedListRemove(&indexed, "A");
    EXPECT_EQ(Items(list), (Strings{"B", "A", "C", "A"}));
    EXPECT_TRUE(IndexedListHas(&indexed, "A")) << failAfter;
    IndexedListRemove(&indexed, "A");
    EXPECT_TRUE(IndexedListHas(&indexed, "A")) << failAfter;
    IndexedListRemove(&indexed, "A");
    EXPECT_FALSE(IndexedListHas(&indexed, "A")) << failAfter;
    EXPECT_EQ(Items(list), (Strings{"B", "C"}));
    IndexedListRelease(&indexed);
    StrListFree(list);
  }
}

// An add that fails leaves the list as it was; one whose index entry fails
// still answers through the list.
TEST(IndexedList, AnAddWithoutMemory) {
  for (int failAfter = 0; failAfter < 4; failAfter++) {
    StrList *list = MakeList({"A", "B", "C", "D", "E", "F", "G", "H"});
    IndexedList indexed;
    IndexedListInit(&indexed, list);
    MemFailAfter(failAfter);
    int added = IndexedListAdd(&indexed, "I");
    MemFailAfter(-1);
    EXPECT_EQ(IndexedListHas(&indexed, "I"), added == 0) << failAfter;
    EXPECT_EQ(StrListCount(list), added == 0 ? 9u : 8u) << failAfter;
    EXPECT_EQ(IndexedListPosition(&indexed, "H"), 7) << failAfter;
    IndexedListRelease(&indexed);
    StrListFree(list);
  }
}

TEST(IndexedList, ANullListHoldsNothing) {
  IndexedList indexed;
  IndexedListInit(&indexed, nullptr);
  EXPECT_FALSE(IndexedListHas(&indexed, "A"));
  EXPECT_EQ(IndexedListPosition(&indexed, "A"), -1);
  EXPECT_EQ(IndexedListAdd(&indexed, "A"), -1);
  IndexedListRemove(&indexed, "A");
  IndexedListRelease(&indexed);
}

}  // namespace
