/*
 * Exercises deep copying and freeing of typed values, the growth, set, copy and status-check rules
 * of property lists, text item lists, and the default open and save parameter lists. SampleValues
 * builds one value per payload type from static data, and ExpectValueCopied checks a copy type by
 * type: equal contents, with no pointer shared with the original. AllocationFailure makes
 * allocations fail after a set count. The tests use it to drive each copy and set through every
 * failure point and to check that a failure leaves nothing owned and the target as it was.
 */
#include "runtime/propval.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <vector>

#include "runtime/hostapi.h"
#include "util/console.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

// While alive, lets `succeeding` allocations through and makes the rest fail. The destructor
// passes -1 to MemFailAfter.
struct AllocationFailure {
  explicit AllocationFailure(int succeeding = 0) { MemFailAfter(succeeding); }
  ~AllocationFailure() { MemFailAfter(-1); }
};

// Entries the array can hold: ASan reports the exact requested size, the
// plain allocator a little more than that.
uint32_t Capacity(const PropValList &list) {
  // Dividing the usable size by the entry size rounds down, so any slack smaller than one entry
  // does not count.
  return (uint32_t)(malloc_usable_size(list.items) / sizeof(PropVal));
}

// ---- Sample values of every type, on the stack (not owned) ----------------------

char text1[] = "one", text2[] = "two", text3[] = "three";
// The null in the middle checks that null entries of a string list stay null in a copy.
char *texts[] = {text1, nullptr, text2};
int32_t ints[] = {7, -8, 9};
uint8_t bytes[] = {1, 2, 3, 4, 5};
uint64_t wide[] = {0x1122334455667788ull, 42};
// The second item is all zero with a null text.
TextDataItem dataItems[2] = {{{1, 2, 3, 4, 5, 6, 7, 8}, text1, {9}}, {{0}, nullptr, {0}}};
// The list fields use the {count, 0, items} form of a counted array, and here they point into
// texts. The empty list has count 0 and null items.
ValueRecord17 records17[1] = {{text1, {5}, {3, 0, texts}, {0, 0, nullptr}, text2, nullptr}};
ValueRecord18 records18[2] = {{text3, {2, 0, texts}, {1}}, {nullptr, {0, 0, nullptr}, {2}}};
ValueRecord21 records21[1] = {{text2, {1, 0, texts}, {3, 0, texts}, {4}}};
ValueRecord22 records22[1] = {{{6}, {3, 0, texts}}};
uint8_t block24[24] = {1, 2, 3, 23, 24};

// A zeroed value with only its type set.
TypedValue Value(int32_t type) {
  TypedValue value = {};
  value.type = type;
  return value;
}

TypedValue ArrayValue(int32_t type, uint32_t count, void *items) {
  TypedValue value = Value(type);
  value.payload.array = CountedArray{count, 0, items};
  return value;
}

// The nested list must outlive SampleValues, since the nested sample holds a pointer to it.
TypedValue nestedItems[2];
TypedValueList nested = {2, 0, nestedItems};

// Gives at least one value of each payload type, including null, empty and count-without-elements
// cases. All pointed-to data is static, so none of these values may be freed.
std::vector<TypedValue> SampleValues() {
  std::vector<TypedValue> values;
  TypedValue v = Value(ValueInt);
  v.payload.intValue = -5;
  values.push_back(v);
  v = Value(ValueMetric);
  v.payload.metric = 0x480000;
  values.push_back(v);
  v = Value(ValueString);
  v.payload.text = text1;
  values.push_back(v);
  values.push_back(Value(ValueString));  // null text stays null
  v = Value(ValueId);
  v.payload.id = 0xFFFFFFF0u;
  values.push_back(v);
  values.push_back(ArrayValue(ValueInts, 3, ints));
  values.push_back(ArrayValue(ValueStrings, 3, texts));
  values.push_back(ArrayValue(ValueArray64, 2, wide));
  values.push_back(ArrayValue(ValueTextDataItems, 2, dataItems));
  v = Value(ValueTextLoc);
  v.payload.loc = TextLoc{12, 34};
  values.push_back(v);
  v = Value(ValueTextRange);
  v.payload.range = TextRange{{1, 2}, {3, TextOffsetEnd}};
  values.push_back(v);
  values.push_back(ArrayValue(ValueArray64B, 2, wide));
  values.push_back(ArrayValue(ValueArray32, 3, ints));
  values.push_back(ArrayValue(ValueBytes, 5, bytes));
  values.push_back(ArrayValue(ValueArray32B, 2, ints));
  values.push_back(ArrayValue(ValueRecords17, 1, records17));
  values.push_back(ArrayValue(ValueRecords18, 2, records18));
  v = Value(ValueBlock24);
  v.payload.block = block24;
  values.push_back(v);
  values.push_back(Value(ValueBlock24));  // null block
  // The nested list holds a copy of the "one" string value and a string array.
  nestedItems[0] = values[2];
  nestedItems[1] = ArrayValue(ValueStrings, 3, texts);
  v = Value(ValueNested);
  v.payload.list = &nested;
  values.push_back(v);
  values.push_back(ArrayValue(ValueRecords21, 1, records21));
  values.push_back(ArrayValue(ValueRecords22, 1, records22));
  values.push_back(ArrayValue(ValueInts, 0, nullptr));  // empty array
  // Count 5 with null items: a copy is expected to have count 0 and null items.
  values.push_back(ArrayValue(ValueInts, 5, nullptr));  // a count without elements
  return values;
}

// ---- Deep comparison: equal contents, no shared blocks -------------------------

void ExpectTextCopied(const char *copy, const char *original) {
  // A null stays null. Otherwise the copy must be a different block with the same text.
  if (!original) {
    EXPECT_EQ(copy, nullptr);
    return;
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_STREQ(copy, original);
}

void ExpectStringsCopied(const StringList &copy, const StringList &original) {
  // An original with null items counts as empty, and an empty copy must hold null items.
  ASSERT_EQ(copy.count, original.items ? original.count : 0);
  if (!copy.count) {
    EXPECT_EQ(copy.items, nullptr);
    return;
  }
  EXPECT_NE(copy.items, original.items);
  for (uint32_t i = 0; i < copy.count; i++) ExpectTextCopied(copy.items[i], original.items[i]);
}

void ExpectPlainCopied(const CountedArray &copy, const CountedArray &original, size_t size) {
  ASSERT_EQ(copy.count, original.items ? original.count : 0);
  if (!copy.count) {
    EXPECT_EQ(copy.items, nullptr);
    return;
  }
  EXPECT_NE(copy.items, original.items);
  EXPECT_EQ(memcmp(copy.items, original.items, copy.count * size), 0);
}

// Compares each type by its own layout. Types with no owned memory (int, metric, id, text location
// and range) fall to the default byte comparison.
void ExpectValueCopied(const TypedValue &copy, const TypedValue &original) {
  ASSERT_EQ(copy.type, original.type);
  const TypedPayload &c = copy.payload, &o = original.payload;
  switch (original.type) {
    case ValueString: return ExpectTextCopied(c.text, o.text);
    case ValueStrings: return ExpectStringsCopied(c.strings, o.strings);
    case ValueInts: case ValueArray32: case ValueArray32B:
      return ExpectPlainCopied(c.array, o.array, 4);
    case ValueArray64: case ValueArray64B: return ExpectPlainCopied(c.array, o.array, 8);
    case ValueBytes: return ExpectPlainCopied(c.array, o.array, 1);
    case ValueTextDataItems: {
      ASSERT_EQ(c.array.count, o.array.count);
      auto *ci = static_cast<TextDataItem *>(c.array.items);
      auto *oi = static_cast<TextDataItem *>(o.array.items);
      for (uint32_t i = 0; i < c.array.count; i++) {
        EXPECT_EQ(memcmp(ci[i].before, oi[i].before, 8), 0);
        EXPECT_EQ(memcmp(ci[i].after, oi[i].after, 8), 0);
        ExpectTextCopied(ci[i].text, oi[i].text);
      }
      return;
    }
    case ValueRecords17: {
      auto *ci = static_cast<ValueRecord17 *>(c.array.items);
      auto *oi = static_cast<ValueRecord17 *>(o.array.items);
      // Only the first record is compared, the only one in the sample.
      ExpectTextCopied(ci->text1, oi->text1);
      EXPECT_EQ(memcmp(ci->data, oi->data, 16), 0);
      ExpectStringsCopied(ci->list1, oi->list1);
      ExpectStringsCopied(ci->list2, oi->list2);
      ExpectTextCopied(ci->text2, oi->text2);
      ExpectTextCopied(ci->text3, oi->text3);
      return;
    }
    case ValueRecords18: {
      ASSERT_EQ(c.array.count, 2u);
      auto *ci = static_cast<ValueRecord18 *>(c.array.items);
      auto *oi = static_cast<ValueRecord18 *>(o.array.items);
      for (int i = 0; i < 2; i++) {
        ExpectTextCopied(ci[i].text, oi[i].text);
        ExpectStringsCopied(ci[i].list, oi[i].list);
        EXPECT_EQ(ci[i].data[0], oi[i].data[0]);
      }
      return;
    }
    case ValueRecords21: {
      auto *ci = static_cast<ValueRecord21 *>(c.array.items);
      auto *oi = static_cast<ValueRecord21 *>(o.array.items);
      ExpectTextCopied(ci->text, oi->text);
      ExpectStringsCopied(ci->list1, oi->list1);
      ExpectStringsCopied(ci->list2, oi->list2);
      // The sample's data value is checked directly.
      EXPECT_EQ(ci->data[0], 4);
      return;
    }
    case ValueRecords22: {
      auto *ci = static_cast<ValueRecord22 *>(c.array.items);
      EXPECT_EQ(ci->data[0], 6);
      return ExpectStringsCopied(ci->list, static_cast<ValueRecord22 *>(o.array.items)->list);
    }
    case ValueBlock24:
      if (!o.block) {
        EXPECT_EQ(c.block, nullptr);
        return;
      }
      EXPECT_NE(c.block, o.block);
      EXPECT_EQ(memcmp(c.block, o.block, 24), 0);
      return;
    case ValueNested:
      ASSERT_NE(c.list, o.list);
      ASSERT_EQ(c.list->count, o.list->count);
      for (uint32_t i = 0; i < c.list->count; i++)
        ExpectValueCopied(c.list->items[i], o.list->items[i]);
      return;
    default:
      EXPECT_EQ(memcmp(&c, &o, sizeof c), 0);
  }
}

// ---- Typed values --------------------------------------------------------------

TEST(TypedValue, CopiesEveryTypeDeeply) {
  // After TypedValueFree the copy still reports its type.
  for (const TypedValue &original : SampleValues()) {
    SCOPED_TRACE(original.type);
    TypedValue copy;
    ASSERT_EQ(TypedValueCopy(&copy, &original), 0);
    ExpectValueCopied(copy, original);
    TypedValueFree(&copy);
    EXPECT_EQ(copy.type, original.type);
  }
}

TEST(TypedValue, FailedAllocationAtAnyStepLeavesNothingBehind) {
  for (const TypedValue &original : SampleValues()) {
    SCOPED_TRACE(original.type);
    // allowed counts the allocations that may succeed and rises until the copy needs no more. So
    // every failure point of every type is visited.
    for (int allowed = 0;; allowed++) {
      TypedValue copy;
      int result;
      {
        AllocationFailure failing(allowed);
        result = TypedValueCopy(&copy, &original);
      }
      if (result == 0) {
        TypedValueFree(&copy);
        break;
      }
      EXPECT_EQ(result, -1);
      TypedValue zero = {};
      // A failed copy leaves the target all zero, so it owns nothing and needs no free.
      EXPECT_EQ(memcmp(&copy, &zero, sizeof copy), 0);  // nothing owned, nothing to free
    }
  }
}

TEST(TypedValue, TypesWithoutCopyRulesKeepTheirTypeAndNoPayload) {
  // Types 11, 16, 0, 23 and -1 have no copy rule: the copy keeps the type and a null payload.
  for (int32_t type : {11, 16, 0, 23, -1}) {
    TypedValue original = Value(type);
    original.payload.text = text1;  // would be freed or copied if treated as a text
    TypedValue copy;
    ASSERT_EQ(TypedValueCopy(&copy, &original), 0);
    EXPECT_EQ(copy.type, type);
    EXPECT_EQ(copy.payload.text, nullptr);
    TypedValueFree(&original);  // a no-op: the static text survives
    EXPECT_EQ(original.payload.text, text1);
  }
}

// A nested list that contains itself is refused with -1. The target is left with type 0.
TEST(TypedValue, NestedListsThatLoopAreRefused) {
  TypedValue looping[1];
  TypedValueList list = {1, 0, looping};
  looping[0] = Value(ValueNested);
  looping[0].payload.list = &list;
  TypedValue copy;
  EXPECT_EQ(TypedValueCopy(&copy, &looping[0]), -1);
  EXPECT_EQ(copy.type, 0);
}

// Freeing null is accepted. A null source zeroes the target and returns 0, and a null target
// returns -1.
TEST(TypedValue, NullArguments) {
  TypedValueFree(nullptr);
  TypedValue copy;
  copy.type = 99;
  EXPECT_EQ(TypedValueCopy(&copy, nullptr), 0);
  EXPECT_EQ(copy.type, 0);
  EXPECT_EQ(TypedValueCopy(nullptr, &copy), -1);
}

// ---- Property lists --------------------------------------------------------------

TEST(PropValList, AllocGivesZeroedEntries) {
  PropValList list = PropValListAlloc(3);
  ASSERT_EQ(list.count, 3u);
  for (uint32_t i = 0; i < 3; i++) {
    EXPECT_EQ(list.items[i].prop.number, 0);
    EXPECT_EQ(list.items[i].prop.name, nullptr);
    EXPECT_EQ(list.items[i].value.type, 0);
  }
  PropValListFree(&list);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
  PropValListFree(&list);  // already empty
  PropValListFree(nullptr);
}

// With allocation failing, the list has count 0 and null items instead of a count with no array.
TEST(PropValList, AllocFailureGivesTheEmptyList) {
  AllocationFailure failing;
  PropValList list = PropValListAlloc(3);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
}

// Appending to n entries grows the array to the power of two above n, at least 8: 7 becomes 8
// entries (room 8), and 8 becomes 9 (room 16).
TEST(PropValList, AppendingGrowsToThePowerOfTwoAboveTheCount) {
  struct Case {
    uint32_t count, capacity;
  } cases[] = {{0, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 32}, {31, 32}};
  for (const Case &c : cases) {
    PropValList list = PropValListAlloc(c.count);
    ASSERT_EQ(PropValListSetInt(&list, 1000, 5), 0);
    EXPECT_EQ(list.count, c.count + 1);
    EXPECT_GE(Capacity(list), c.capacity) << c.count;
    // Together with the line above, the room must be exactly the case's capacity.
    EXPECT_LT(Capacity(list), c.capacity + 1) << c.count;
    EXPECT_EQ(list.items[c.count].prop.number, 1000);
    EXPECT_EQ(list.items[c.count].value.payload.intValue, 5);
    PropValListFree(&list);
  }
}

// Setting a number already present replaces that entry and keeps the count at 2. The type may
// change, as string becomes metric here.
TEST(PropValList, SettingAnExistingNumberReplacesInPlace) {
  PropValList list = {};
  ASSERT_EQ(PropValListSetString(&list, 4, "old"), 0);
  ASSERT_EQ(PropValListSetInt(&list, 5, 1), 0);
  ASSERT_EQ(PropValListSetString(&list, 4, "new"), 0);  // the old text is freed
  ASSERT_EQ(list.count, 2u);
  EXPECT_STREQ(list.items[0].value.payload.text, "new");
  ASSERT_EQ(PropValListSetMetric(&list, 4, 0x10000), 0);
  EXPECT_EQ(list.items[0].value.type, ValueMetric);
  EXPECT_EQ(list.items[0].value.payload.metric, 0x10000);
  PropValListFree(&list);
}

// The array and each text are duplicated, and the null entry stays null.
TEST(PropValList, SetStoresACopyOfTheStrings) {
  PropValList list = {};
  ASSERT_EQ(PropValListSetStrings(&list, 9, StringList{3, 0, texts}), 0);
  const StringList &stored = list.items[0].value.payload.strings;
  ASSERT_EQ(stored.count, 3u);
  EXPECT_NE(stored.items, texts);
  EXPECT_STREQ(stored.items[0], "one");
  EXPECT_EQ(stored.items[1], nullptr);
  PropValListFree(&list);
}

// An entry with number 0 owns its name. Setting number 0 matches that entry, frees its name and
// leaves it null.
TEST(PropValList, ReplacingANamedEntryFreesItsName) {
  PropValList list = PropValListAlloc(1);
  list.items[0].prop.name = StrDuplicate("Named");  // number 0: the entry owns it
  ASSERT_EQ(PropValListSetInt(&list, 0, 3), 0);
  EXPECT_EQ(list.items[0].prop.name, nullptr);
  PropValListFree(&list);
}

TEST(PropValList, FreeReleasesNamesOnlyOfUnnumberedEntries) {
  PropValList list = PropValListAlloc(2);
  list.items[0].prop.name = StrDuplicate("owned");
  list.items[1].prop.number = 7;
  list.items[1].prop.name = text1;  // not the entry's: freeing it would be caught
  PropValListFree(&list);
}

// Each failed set returns -1, and the list keeps its one entry and its text.
TEST(PropValList, FailedSetLeavesTheListAsItWas) {
  PropValList list = {};
  ASSERT_EQ(PropValListSetString(&list, 1, "kept"), 0);
  {
    AllocationFailure failing;
    EXPECT_EQ(PropValListSetInt(&list, 2, 1), -1);       // the resize fails
    EXPECT_EQ(PropValListSetString(&list, 1, "x"), -1);  // the copy fails
  }
  ASSERT_EQ(list.count, 1u);
  EXPECT_STREQ(list.items[0].value.payload.text, "kept");
  {
    // The text copy is made, but the array cannot grow, so the count stays 1 and the copy is not
    // kept.
    AllocationFailure failing(1);  // the copy succeeds, the resize fails
    EXPECT_EQ(PropValListSetString(&list, 2, "lost"), -1);
  }
  EXPECT_EQ(list.count, 1u);
  // A null list or a null value returns -1.
  EXPECT_EQ(PropValListSetInt(nullptr, 1, 1), -1);
  EXPECT_EQ(PropValListSet(&list, 1, nullptr), -1);
  PropValListFree(&list);
}

// Only the number-0 entry's name is duplicated. The number-3 entry's name is dropped, and its
// value is deep copied.
TEST(PropValList, CopyKeepsNamesOnlyWhereTheNumberIsZero) {
  PropValList source = PropValListAlloc(2);
  source.items[0].prop.name = StrDuplicate("byName");
  source.items[1].prop.number = 3;
  source.items[1].prop.name = text1;
  source.items[1].value = ArrayValue(ValueStrings, 3, texts);
  PropValList copy;
  ASSERT_EQ(PropValListCopy(&copy, &source), 0);
  ASSERT_EQ(copy.count, 2u);
  ExpectTextCopied(copy.items[0].prop.name, "byName");
  EXPECT_EQ(copy.items[1].prop.name, nullptr);
  ExpectValueCopied(copy.items[1].value, source.items[1].value);
  source.items[1].value = Value(0);  // the array is static
  PropValListFree(&source);
  PropValListFree(&copy);
}

// Whichever of the first three allocations fails, the copy returns -1 and holds null items.
TEST(PropValList, CopyFailureLeavesTheEmptyList) {
  PropValList source = {};
  PropValListSetString(&source, 1, "a");
  PropValListSetString(&source, 2, "b");
  for (int allowed = 0; allowed < 3; allowed++) {
    PropValList copy;
    AllocationFailure failing(allowed);
    EXPECT_EQ(PropValListCopy(&copy, &source), -1);
    EXPECT_EQ(copy.items, nullptr);
  }
  PropValListFree(&source);
}

// ---- Status check ----------------------------------------------------------------

TEST(PropValList, CheckStatus) {
  // Bits index the status words 32 to a word, so bit 34 is bit 2 of the second word. Entry 3 is
  // read before entry 1: bit 1 gives 1 from 0x80000002 even though entry 1's first word lacks it.
  int32_t words3[] = {(int32_t)0x80000002};
  int32_t words1[] = {1, 4};
  PropValList list = PropValListAlloc(2);
  list.items[0].prop.number = 1;
  list.items[0].value = ArrayValue(ValueInts, 2, words1);
  list.items[1].prop.number = 3;
  list.items[1].value = ArrayValue(ValueInts, 1, words3);
  struct Case {
    int32_t bit, result, error;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {31, 1, 0}, {32, -1, -4}, {-1, -1, -4}};
  for (const Case &c : cases) {
    HostErrorCode = 0;
    // Where an error is expected, the answer is 0.
    EXPECT_EQ(PropValListCheckStatus(&list, c.bit), c.result < 0 ? 0 : c.result) << c.bit;
    EXPECT_EQ(HostErrorCode, c.error) << c.bit;
  }
  list.items[1].prop.number = 2;  // only the number-1 entry is left
  HostErrorCode = 0;
  // Once entry 1 is the only status entry, its second word 4 sets bit 34. Bit 64 lies past its two
  // words.
  EXPECT_EQ(PropValListCheckStatus(&list, 34), 1);
  EXPECT_EQ(PropValListCheckStatus(&list, 64), 0);
  EXPECT_EQ(HostErrorCode, -4);
  list.items[0].prop.number = 2;
  // With no entry numbered 1 or 3, the error is -5.
  EXPECT_EQ(PropValListCheckStatus(&list, 0), 0);
  EXPECT_EQ(HostErrorCode, -5);
  // A status entry that holds no word array is no status entry.
  list.items[0].prop.number = 3;
  list.items[0].value = Value(ValueInt);
  list.items[0].value.payload.intValue = 0x7FFF;
  HostErrorCode = 0;
  EXPECT_EQ(PropValListCheckStatus(&list, 0), 0);
  EXPECT_EQ(HostErrorCode, -5);
  // The arrays are on the stack, so the values are cleared before the list is freed.
  list.items[0].value = Value(0);
  list.items[1].value = Value(0);
  PropValListFree(&list);
  HostErrorCode = 0;
  EXPECT_EQ(PropValListCheckStatus(nullptr, 0), 0);
  EXPECT_EQ(HostErrorCode, -5);
  HostErrorCode = 0;
  // After the free the list holds no entries, and the check gives -5 as it does for null.
  EXPECT_EQ(PropValListCheckStatus(&list, 0), 0);  // no array
  EXPECT_EQ(HostErrorCode, -5);
  HostErrorCode = 0;
}

// ---- Text items ------------------------------------------------------------------

TEST(TextItemList, FreeReleasesOnlyTheTextsOfStringItems) {
  // Only the string item's text is freed. The type-2 item's data is not a pointer, and a null text
  // is skipped.
  TextItemList list = {3, 0, static_cast<TextItem *>(MemCalloc(3, sizeof(TextItem), 0))};
  list.items[0].type = TextItemString;
  list.items[0].text = StrDuplicate("abc");
  list.items[1].type = 2;
  list.items[1].data = 0x1234;  // not a pointer
  list.items[2].type = TextItemString;  // a null text
  TextItemListFree(&list);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
  TextItemListFree(&list);
  TextItemListFree(nullptr);
}

// The string item's text is duplicated, and the other item's offset and data are copied as they
// are.
TEST(TextItemList, CopyDuplicatesTheTexts) {
  TextItem items[2] = {{0, TextItemString, {text1}}, {3, 8, {nullptr}}};
  items[1].data = 77;
  TextItemList source = {2, 0, items}, copy;
  ASSERT_EQ(TextItemListCopy(&copy, &source), 0);
  ExpectTextCopied(copy.items[0].text, text1);
  EXPECT_EQ(copy.items[1].offset, 3);
  EXPECT_EQ(copy.items[1].data, 77);
  TextItemListFree(&copy);
  // The first allocation succeeds and the next one fails. The copy returns -1 and leaves null
  // items.
  AllocationFailure failing(1);
  EXPECT_EQ(TextItemListCopy(&copy, &source), -1);
  EXPECT_EQ(copy.items, nullptr);
}

// ---- Default parameter lists -----------------------------------------------------

void ExpectIntEntries(const PropValList &list, const std::vector<std::pair<int, int>> &expected) {
  ASSERT_EQ(list.count, expected.size());
  for (uint32_t i = 0; i < list.count; i++) {
    EXPECT_EQ(list.items[i].prop.number, expected[i].first) << i;
    EXPECT_EQ(list.items[i].prop.name, nullptr);
    EXPECT_EQ(list.items[i].value.type, ValueInt);
    EXPECT_EQ(list.items[i].value.payload.intValue, expected[i].second) << i;
  }
}

// The order is part of the expected list, since entries are compared by position.
const std::vector<std::pair<int, int>> kOpenDefaults = {
    {1, 1},  {2, 1},  {14, 4}, {15, 4}, {16, 4}, {17, 4}, {18, 4}, {19, 4}, {20, 4},
    {21, 4}, {22, 4}, {23, 4}, {28, 4}, {24, 4}, {25, 4}, {4, 1},  {44, 0}};

TEST(DefaultParams, OpenListWithoutEntry29) {
  PropValList list = DefaultOpenParams(0);
  ExpectIntEntries(list, kOpenDefaults);
  PropValListFree(&list);
}

// A nonzero argument appends entry 29 with value 1 after the shared defaults.
TEST(DefaultParams, OpenListWithEntry29) {
  PropValList list = DefaultOpenParams(1);
  std::vector<std::pair<int, int>> expected = kOpenDefaults;
  expected.push_back({29, 1});
  ExpectIntEntries(list, expected);
  PropValListFree(&list);
}

TEST(DefaultParams, SaveList) {
  PropValList list = DefaultSaveParams();
  ExpectIntEntries(list, {{4, 1}, {5, 0}, {8, 1}, {2, 1}});
  PropValListFree(&list);
}

// Allocation failure gives empty lists, never partial ones.
TEST(DefaultParams, AllocationFailureGivesEmptyLists) {
  AllocationFailure failing;
  EXPECT_EQ(DefaultOpenParams(1).count, 0u);
  EXPECT_EQ(DefaultSaveParams().count, 0u);
}

// Sends console text to stderr, where EXPECT_DEATH looks for its pattern.
void ConsoleToStderr(const char *text) { fputs(text, stderr); }

// Matching counts return normally. A mismatch prints the error and stops the process. The encoding
// and handler are set inside the death statement, so only the child process changes them.
TEST(DefaultParamsDeathTest, AMiscountedListStops) {
  DefaultParamsCheckCount(4, 4);
  EXPECT_DEATH(
      {
        SetEncoding("UTF-8");
        ConsoleHandler = ConsoleToStderr;
        DefaultParamsCheckCount(3, 4);
      },
      "Error: Default params list has an incorrect number of items.\n"
      "Unhandled exception 0x00000001");
}

}  // namespace
