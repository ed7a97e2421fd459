/*
 * Exercises the memory, handle, string, string-list, fixed-point metric, assertion and console
 * utilities through gtest. AllocationFailure turns on injected allocation failures for one scope.
 * With it, tests can check that failed calls return null or leave their data untouched. Death
 * tests check that the fatal flag and assertion failures stop the process with a report holding an
 * exception code. File-level state such as handlerCalls and consoleSeen is reset by the test that
 * reads it. The process-wide failure, assert and console handlers are put back by the tests that
 * swap them.
 */
#include "util/console.h"
#include "util/handle.h"
#include "util/memory.h"
#include "util/metric.h"
#include "util/str.h"
#include "util/strlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "icu_setup.h"

namespace {

// Allocations fail from now on until the scope ends.
struct AllocationFailure {
  // MemFailAfter(n) lets n more allocations succeed and fails the rest. The destructor passes -1,
  // which the later tests rely on to end the failures, so allocations after the scope succeed
  // again.
  explicit AllocationFailure(int succeeding = 0) { MemFailAfter(succeeding); }
  ~AllocationFailure() { MemFailAfter(-1); }
};

// Counts runs of CountingHandler. The fprintf gives death tests text to match in stderr ahead of
// the exception code.
int handlerCalls;
void CountingHandler() {
  handlerCalls++;
  fprintf(stderr, "handler ran\n");
}

// Without MemFatalFlag a failed allocation only returns null, and the failure handler is not run,
// as handlerCalls staying 0 shows for all three allocators. MemSetFailureHandler returns the
// previous handler, so the last check both confirms CountingHandler was installed and restores the
// original.
TEST(Memory, AllocationFailureWithoutFatalFlagReturnsNull) {
  AllocationFailure failing;
  MemFailureHandler previous = MemSetFailureHandler(CountingHandler);
  // Reset after installing, since another test may have left a count.
  handlerCalls = 0;
  EXPECT_EQ(MemAlloc(8, 0), nullptr);
  EXPECT_EQ(MemCalloc(2, 4, 0), nullptr);
  EXPECT_EQ(HandleAlloc(8, 0), nullptr);
  EXPECT_EQ(handlerCalls, 0);
  EXPECT_EQ(MemSetFailureHandler(previous), CountingHandler);
}

// A failed MemRealloc returns null and leaves the old block valid. A caller that assigned the
// result straight over its only pointer would lose the block.
TEST(Memory, ReallocFailureKeepsTheOldBlock) {
  char *block = static_cast<char *>(MemAlloc(4, 0));
  memcpy(block, "abc", 4);
  {
    AllocationFailure failing;
    EXPECT_EQ(MemRealloc(block, 1000, 0), nullptr);
  }
  EXPECT_STREQ(block, "abc");
  MemFree(block);
}

TEST(Memory, CallocRefusesAProductThatOverflowsTheSize) {
  // 0x10000 * 0x10000 is 2^32, one past the largest 32-bit value. MemCalloc rejects the product
  // instead of letting it wrap to a small size.
  EXPECT_EQ(MemCalloc(0x10000, 0x10000, 0), nullptr);
}

// Even a zero-byte request gives a real block. MemFree returns null, so callers can write p =
// MemFree(p).
TEST(Memory, ZeroSizeStillGivesABlock) {
  void *block = MemAlloc(0, 0);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(MemFree(block), nullptr);
}

// Null pointers are reported, not dereferenced: MemCopy and MemZero return 1, and MemEqual on
// nulls gives 0 even for length 0, while equal bytes give 1.
TEST(Memory, NullArguments) {
  EXPECT_EQ(MemDuplicate(nullptr, 4, 0), nullptr);
  EXPECT_EQ(MemCopy(nullptr, nullptr, 1), 1);
  EXPECT_EQ(MemZero(nullptr, 1), 1);
  MemFill(nullptr, 'x', 4);
  EXPECT_EQ(MemEqual(nullptr, nullptr, 0), 0);
  EXPECT_EQ(MemEqual("ab", "ab", 2), 1);
  EXPECT_EQ(MemFreeRef(nullptr), nullptr);
}

// The block runs in a child process, so setting the handler there leaves this process untouched.
// The pattern requires the handler's line before "exception 0x00000001", so the handler runs first
// and then the process stops.
TEST(MemoryDeathTest, FatalFlagRunsHandlerThenStops) {
  EXPECT_DEATH(
      {
        MemSetFailureHandler(CountingHandler);
        MemFailAfter(0);
        MemAlloc(8, MemFatalFlag);
      },
      "handler ran\n.*exception 0x00000001");
}

// Each allocator stops the process on failure when given MemFatalFlag: the overflowing calloc, a
// handle at HandleSizeLimit, and a realloc under injected failure.
TEST(MemoryDeathTest, EveryAllocatorTakesTheFatalPath) {
  EXPECT_DEATH(MemCalloc(0x10000, 0x10000, MemFatalFlag), "0x00000001");
  EXPECT_DEATH(HandleAlloc(HandleSizeLimit, MemFatalFlag), "0x00000001");
  EXPECT_DEATH(
      {
        MemFailAfter(0);
        MemRealloc(nullptr, 8, MemFatalFlag);
      },
      "0x00000001");
}

// A handle starts zero-filled and knows its size. While locked, HandleResize returns null and
// HandleFree returns nonzero. Once unlocked, resize keeps the old bytes, zeroes the new tail and
// returns the same handle. HandleFree returns 0 on success.
TEST(Handles, SizeWordLocksAndResize) {
  HGLOBAL h = HandleAlloc(5, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(HandleSize(h), 5u);
  char *data = static_cast<char *>(HandleLock(h));
  EXPECT_EQ(memcmp(data, "\0\0\0\0\0", 5), 0);  // zero-filled
  memcpy(data, "hello", 5);
  EXPECT_EQ(HandleResize(h, 10, 0), nullptr);  // locked blocks are refused
  // A locked handle cannot be freed either, so it stays valid for the unlock below.
  EXPECT_NE(HandleFree(h), 0);
  // HandleUnlock returns the number of locks still held.
  EXPECT_EQ(HandleUnlock(h), 0);

  ASSERT_EQ(HandleResize(h, 10, 0), h);
  EXPECT_EQ(HandleSize(h), 10u);
  data = static_cast<char *>(HandleLock(h));
  EXPECT_EQ(memcmp(data, "hello\0\0\0\0\0", 10), 0);  // contents kept, new part zeroed
  HandleUnlock(h);
  // HandleSizeLimit is more than a handle may hold, so the resize fails and the handle keeps its
  // 10 bytes.
  EXPECT_EQ(HandleResize(h, HandleSizeLimit, 0), nullptr);
  EXPECT_EQ(HandleSize(h), 10u);
  EXPECT_EQ(HandleFree(h), 0);
}

// Locks nest: after two locks the unlocks return 1, then 0. A null handle gives 1.
TEST(Handles, LockCountsNest) {
  HGLOBAL h = HandleAlloc(1, 0);
  HandleLock(h);
  HandleLock(h);
  EXPECT_EQ(HandleUnlock(h), 1);
  EXPECT_EQ(HandleUnlock(h), 0);
  EXPECT_EQ(HandleUnlock(nullptr), 1);
  HandleFree(h);
}

// HandleCopy copies min(size) bytes, so "xyz" into the 5-byte handle leaves its last two bytes
// zero. HandleEqual still gives 0 there because the sizes differ. With null handles, Copy and
// Clear return 1, Size gives 0 and Equal gives 0.
TEST(Handles, EqualCopyClear) {
  HGLOBAL a = HandleAlloc(3, 0), b = HandleAlloc(3, 0), longer = HandleAlloc(5, 0);
  memcpy(HandleLock(a), "xyz", 3);
  HandleUnlock(a);
  EXPECT_EQ(HandleEqual(a, b), 0);
  EXPECT_EQ(HandleCopy(a, b), 0);
  EXPECT_EQ(HandleEqual(a, b), 1);
  EXPECT_EQ(HandleCopy(a, longer), 0);  // copies the smaller size only
  EXPECT_EQ(memcmp(HandleLock(longer), "xyz\0\0", 5), 0);
  HandleUnlock(longer);
  EXPECT_EQ(HandleEqual(a, longer), 0);
  EXPECT_EQ(HandleClear(a), 0);
  EXPECT_EQ(memcmp(HandleLock(a), "\0\0\0", 3), 0);
  HandleUnlock(a);
  EXPECT_EQ(HandleCopy(nullptr, a), 1);
  EXPECT_EQ(HandleClear(nullptr), 1);
  EXPECT_EQ(HandleSize(nullptr), 0u);
  EXPECT_EQ(HandleEqual(nullptr, nullptr), 0);
  HandleFree(a);
  HandleFree(b);
  HandleFree(longer);
}

// Null is read as the empty string. StrDuplicate(nullptr) still returns null, while
// StrDuplicateOrEmpty returns a fresh "" that must be MemFree'd. StrCompare("a", nullptr) is 97,
// the byte 'a' minus the empty string's terminator. A null destination makes StrCopy do nothing
// and StrAppend return 0.
TEST(Strings, NullIsEmpty) {
  EXPECT_EQ(StrLength(nullptr), 0u);
  EXPECT_EQ(StrLength(""), 0u);
  EXPECT_EQ(StrDuplicate(nullptr), nullptr);
  EXPECT_STREQ(StrOrEmpty(nullptr), "");
  const char *text = "x";
  EXPECT_EQ(StrOrEmpty(text), text);
  char *empty = StrDuplicateOrEmpty(nullptr);
  EXPECT_STREQ(empty, "");
  MemFree(empty);
  char *copy = StrDuplicate("");
  EXPECT_STREQ(copy, "");
  MemFree(copy);
  EXPECT_EQ(StrEqual(nullptr, ""), 1);
  EXPECT_EQ(StrCompare("a", nullptr), 97);
  EXPECT_EQ(StrFindChar(nullptr, 'a'), nullptr);
  EXPECT_EQ(StrFindLastChar("", 'a'), nullptr);
  EXPECT_EQ(StrToInt(nullptr), 0);
  EXPECT_EQ(StrToInt64(nullptr), 0);
  EXPECT_EQ(StrToReal(nullptr), 0.0);
  StrCopy(nullptr, "x");
  EXPECT_EQ(StrAppend(nullptr, "x"), 0u);
}

// StrFind gives a byte offset or -1. An empty needle matches at 0, and a null on either side gives
// -1. The last two cases match only without case.
TEST(Strings, Find) {
  struct Case {
    const char *s, *sub;
    int found, foundNoCase;
  } cases[] = {
      {"abc", "", 0, 0},       {"", "a", -1, -1},      {"abcabc", "ca", 2, 2},
      {"abc", "abcd", -1, -1}, {nullptr, "a", -1, -1}, {"abc", nullptr, -1, -1},
      {"xABc", "bc", -1, 2},   {"\x80x", "\x8A", -1, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(StrFind(c.s, c.sub), c.found) << c.s << " / " << c.sub;
    EXPECT_EQ(StrFindNoCase(c.s, c.sub), c.foundNoCase) << c.s << " / " << c.sub;
  }
  const char *s = "a.b.c";
  EXPECT_EQ(StrFindChar(s, '.'), s + 1);
  EXPECT_EQ(StrFindLastChar(s, '.'), s + 3);
  // Searching for the terminator gives null, not a pointer to the end as strchr would.
  EXPECT_EQ(StrFindChar(s, '\0'), nullptr);
}

// The comparisons return sign-style results. StrCompareNoCaseThenCase orders by letters first and
// breaks ties with uppercase first: "ABC" < "abc", yet "abc" < "ABD". StrEqualLoose also ignores
// case, spaces and hyphens, so "Heading 1" and "heading-1" both reduce to "heading1", and null
// equals " - ".
TEST(Strings, CompareAndEqual) {
  EXPECT_EQ(StrCompare("abc", "abd"), -1);
  EXPECT_GT(StrCompare("\xE0", "a"), 0);  // bytes compare unsigned
  EXPECT_EQ(StrCompareN("abX", "abY", 2), 0);
  EXPECT_EQ(StrCompareN("a", "b", 0), 0);
  EXPECT_EQ(StrCompareNoCase("ABC", "abc"), 0);
  EXPECT_EQ(StrCompareNNoCase("ABx", "aby", 2), 0);
  EXPECT_LT(StrCompareNoCaseThenCase("ABC", "abc"), 0);
  EXPECT_LT(StrCompareNoCaseThenCase("abc", "ABD"), 0);
  EXPECT_EQ(StrEqualN("abc", "abd", 2), 1);
  EXPECT_EQ(StrEqualN("abc", "abd", 3), 0);
  // A count of 0 compares nothing, so the strings count as equal.
  EXPECT_EQ(StrEqualN("a", "b", 0), 1);
  EXPECT_EQ(StrEqualN("ab", "ab", 10), 1);  // stops at the common terminator
  EXPECT_EQ(StrEqualNoCase("Heading", "hEADING"), 1);
  EXPECT_EQ(StrEqualNNoCase("ABx", "aby", 2), 1);
  EXPECT_EQ(StrEqualLoose("Heading 1", "heading-1"), 1);
  EXPECT_EQ(StrEqualLoose("A B", "ab "), 1);
  EXPECT_EQ(StrEqualLoose("ab", "abc"), 0);
  EXPECT_EQ(StrEqualLoose(nullptr, " - "), 1);
}

// An empty prefix or suffix always matches, even against a null string. A suffix longer than the
// string never does.
TEST(Strings, PrefixAndSuffix) {
  EXPECT_EQ(StrPrefix("abc", ""), 1);
  EXPECT_EQ(StrPrefix("abc", "ab"), 1);
  EXPECT_EQ(StrPrefix("a", "ab"), 0);
  EXPECT_EQ(StrPrefixN("abX", "abY", 2), 1);
  EXPECT_EQ(StrPrefixNoCase("Formats to Keep", "FORMATS"), 1);
  EXPECT_EQ(StrSuffix("file.fm", ".fm"), 1);
  EXPECT_EQ(StrSuffix(nullptr, ""), 1);
  EXPECT_EQ(StrSuffix(nullptr, "x"), 0);
  EXPECT_EQ(StrSuffix("fm", "x.fm"), 0);
  EXPECT_EQ(StrSuffixNoCase("FILE.FM", ".fm"), 1);
}

// The '#' fill shows any byte written. Sizes count the terminator: size 0 writes nothing, size 1
// writes only "", and size 4 copies "abc", returns 3 and leaves buffer[4] alone.
TEST(Strings, BoundedOperationsNeverPassTheSize) {
  char buffer[8];
  memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(StrCopyN(buffer, "abcdef", 0), 0u);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(StrCopyN(buffer, "abcdef", 1), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(StrCopyN(buffer, "abcdef", 4), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], '#');

  // "abc" plus "defgh" at size 6 fits two more characters, giving "abcde", length 5.
  EXPECT_EQ(StrAppendN(buffer, "defgh", 6), 5u);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(StrAppendN(buffer, "x", 0), 5u);
  EXPECT_EQ(StrAppendN(buffer, "x", 3), 5u);  // already past the size: nothing added
  EXPECT_STREQ(buffer, "abcde");
  // Size 6 holds at most 5 characters, already used, so 'f' is refused. Size 7 takes it.
  EXPECT_EQ(StrAppendChar(buffer, 'f', 6), 5u);
  EXPECT_EQ(StrAppendChar(buffer, 'f', 7), 6u);
  EXPECT_STREQ(buffer, "abcdef");

  StrCopy(buffer, "ab");
  // "ab" plus "-12" needs 6 bytes and fits in 8. Appending 345 at size 7 leaves room for one
  // digit, so the number is cut to "3", not dropped.
  EXPECT_EQ(StrAppendInt(buffer, -12, 8), 5u);
  EXPECT_STREQ(buffer, "ab-12");
  EXPECT_EQ(StrAppendInt(buffer, 345, 7), 6u);
  EXPECT_STREQ(buffer, "ab-123");
}

// StrAppendPart(dst, src, n, size) appends up to n bytes of src within size. Existing text longer
// than size - 1 is first cut. "abcxy" plus six bytes at size 8 has room for two: "abcxy12", length
// 7. Size 1 leaves only the terminator.
TEST(Strings, AppendPart) {
  char buffer[8] = "abcdef";
  EXPECT_EQ(StrAppendPart(buffer, "xyz", 3, 0), 0u);
  EXPECT_STREQ(buffer, "abcdef");  // size 0: nothing written at all
  EXPECT_EQ(StrAppendPart(buffer, "xyz", 3, 4), 3u);
  EXPECT_STREQ(buffer, "abc");  // longer existing text is cut to size - 1
  EXPECT_EQ(StrAppendPart(buffer, "xyz", 2, 8), 5u);
  EXPECT_STREQ(buffer, "abcxy");
  EXPECT_EQ(StrAppendPart(buffer, "123456", 6, 8), 7u);
  EXPECT_STREQ(buffer, "abcxy12");
  EXPECT_EQ(StrAppendPart(buffer, "x", 1, 1), 0u);
  EXPECT_STREQ(buffer, "");
}

// Trailing trim removes spaces only, so "ab \t" stays because a tab ends it. StrReverse(s, n)
// reverses the first n characters, and an n past the length reverses the whole string: "cbad"
// becomes "dabc".
TEST(Strings, InPlaceEdits) {
  char s[32];
  StrCopy(s, "   ");
  StrTrimTrailingBlanks(s);
  EXPECT_STREQ(s, "");
  StrCopy(s, "ab \t");
  StrTrimTrailingBlanks(s);
  EXPECT_STREQ(s, "ab \t");
  StrCopy(s, "ab  ");
  StrTrimTrailingBlanks(s);
  EXPECT_STREQ(s, "ab");
  StrCopy(s, "  ab ");
  StrTrimLeadingBlanks(s);
  EXPECT_STREQ(s, "ab ");
  StrCopy(s, "a-b c-d");
  StrRemoveChars(s, "- ");
  EXPECT_STREQ(s, "abcd");
  // A null set of characters leaves the string as it was.
  StrRemoveChars(s, nullptr);
  EXPECT_STREQ(s, "abcd");
  StrReverse(s, 3);
  EXPECT_STREQ(s, "cbad");
  StrReverse(s, 100);
  EXPECT_STREQ(s, "dabc");
  StrReverse(s, 1);
  EXPECT_STREQ(s, "dabc");
  StrTruncate(s, 2);
  EXPECT_STREQ(s, "da");
}

// StrToInt skips leading blanks, stops at the first non-digit and saturates at INT32_MAX. The
// 64-bit form holds the full value. StrToReal ignores trailing unit text such as "pt".
TEST(Strings, Numbers) {
  EXPECT_EQ(StrToInt("  -42x"), -42);
  EXPECT_EQ(StrToInt("99999999999"), INT32_MAX);
  EXPECT_EQ(StrToInt64("99999999999"), 99999999999LL);
  EXPECT_DOUBLE_EQ(StrToReal("2.5pt"), 2.5);
}

// After the first append, StrListNew(1, 1) has capacity 1, and each later growth adds 1.
// StrListNew(0, 8) reaches capacity 8 on its first append. items keeps a null slot past the last
// capacity slot (items[2] at capacity 2, items[10] at 10), and StrListReserve nulls every new
// slot.
TEST(StrList, GrowsByTheStep) {
  StrList *list = StrListNew(1, 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StrListAppend(list, "one"), 0);
  EXPECT_EQ(list->capacity, 1u);
  EXPECT_EQ(StrListAppend(list, "two"), 0);
  EXPECT_EQ(list->capacity, 2u);
  EXPECT_EQ(list->items[2], nullptr);  // null-terminated after growth
  EXPECT_EQ(StrListReserve(list, 10), 0);
  EXPECT_EQ(list->capacity, 10u);
  for (uint32_t i = 2; i <= 10; i++) EXPECT_EQ(list->items[i], nullptr);
  StrList *stepped = StrListNew(0, 8);
  StrListAppend(stepped, "x");
  EXPECT_EQ(stepped->capacity, 8u);
  StrListFree(stepped);
  StrListFree(list);
}

// Insert accepts indexes 0 through count, where count appends, and returns -1 beyond that.
// StrListFind is case-sensitive, so after replacing "b" with "B" only the no-case search finds it.
// StrListRemove ignores an out-of-range index. StrListGetCopy writes "" for one.
TEST(StrList, InsertReplaceRemoveFind) {
  StrList *list = StrListNew(1, 1);
  StrListAppend(list, "b");
  EXPECT_EQ(StrListInsert(list, "a", 0), 0);
  EXPECT_EQ(StrListInsert(list, "d", 2), 0);  // index == count appends
  EXPECT_EQ(StrListInsert(list, "z", 4), -1);
  EXPECT_EQ(StrListInsert(list, "c", 2), 0);
  ASSERT_EQ(StrListCount(list), 4u);
  EXPECT_STREQ(StrListGet(list, 0), "a");
  EXPECT_STREQ(StrListGet(list, 2), "c");
  EXPECT_STREQ(StrListGet(list, 3), "d");
  EXPECT_EQ(StrListGet(list, 4), nullptr);

  EXPECT_EQ(StrListReplace(list, "B", 1), 0);
  EXPECT_EQ(StrListReplace(list, "x", 4), -1);
  EXPECT_EQ(StrListFind(list, "b"), -1);
  EXPECT_EQ(StrListFindNoCase(list, "b"), 1);
  EXPECT_EQ(StrListFindEx(list, "B", 1), 1);

  StrListRemoveString(list, "c");
  StrListRemove(list, 99);
  EXPECT_EQ(StrListCount(list), 3u);
  EXPECT_STREQ(StrListGet(list, 2), "d");
  EXPECT_EQ(StrListItems(list)[3], nullptr);

  char buffer[3];
  StrListGetCopy(list, 2, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "d");
  StrListGetCopy(list, 7, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  StrListFree(list);
}

// A null list makes lookups give -1, 0 or null and makes changes fail with -1. Free and Sort
// accept it. Appending a null string fails, but appending a null list succeeds and adds nothing.
// StrListFreeRef nulls the caller's pointer.
TEST(StrList, NullListsAndItems) {
  EXPECT_EQ(StrListFind(nullptr, "a"), -1);
  EXPECT_EQ(StrListCount(nullptr), 0u);
  EXPECT_EQ(StrListItems(nullptr), nullptr);
  EXPECT_EQ(StrListGet(nullptr, 0), nullptr);
  EXPECT_EQ(StrListAppend(nullptr, "a"), -1);
  EXPECT_EQ(StrListReserve(nullptr, 1), -1);
  EXPECT_EQ(StrListInsert(nullptr, "a", 0), -1);
  EXPECT_EQ(StrListAppendList(nullptr, nullptr), -1);
  StrListFree(nullptr);
  StrListSort(nullptr, StrListCompareNoCase);
  StrList *list = StrListNew(1, 1);
  EXPECT_EQ(StrListAppend(list, nullptr), -1);
  EXPECT_EQ(StrListAppendList(list, nullptr), 0);
  EXPECT_EQ(StrListCount(list), 0u);
  StrListFreeRef(&list);
  EXPECT_EQ(list, nullptr);
}

// The failed StrListAppendList leaves the count at 1 and items[1] null, so the copy it made before
// failing is not left in the list. The failed replace keeps "keep". Once injection ends, the same
// append adds all three.
TEST(StrList, FailedCopiesLeaveTheListAsItWas) {
  StrList *list = StrListNew(4, 4), *other = StrListNew(4, 4);
  StrListAppend(list, "keep");
  for (const char *s : {"a", "b", "c"}) StrListAppend(other, s);
  {
    AllocationFailure failing(1);  // the first copy succeeds, the second fails
    EXPECT_EQ(StrListAppendList(list, other), -1);
    EXPECT_EQ(StrListReplace(list, "new", 0), -1);
  }
  EXPECT_EQ(StrListCount(list), 1u);
  EXPECT_STREQ(StrListGet(list, 0), "keep");  // a failed replace loses nothing
  EXPECT_EQ(list->items[1], nullptr);
  EXPECT_EQ(StrListAppendList(list, other), 0);
  EXPECT_EQ(StrListCount(list), 4u);
  StrListFree(list);
  StrListFree(other);
}

// Appending a list to itself adds the three items it held at the call once, giving six, and does
// not go on copying its own new items. A cleared list appended to itself stays empty.
TEST(StrList, AppendListToItselfDoublesItOnce) {
  StrList *list = StrListNew(1, 1), *empty = StrListNew(1, 1);
  for (const char *s : {"a", "b", "c"}) StrListAppend(list, s);
  EXPECT_EQ(StrListAppendList(list, list), 0);
  const char *expected[] = {"a", "b", "c", "a", "b", "c"};
  ASSERT_EQ(StrListCount(list), 6u);
  for (uint32_t i = 0; i < 6; i++) EXPECT_STREQ(StrListGet(list, i), expected[i]);
  EXPECT_EQ(StrListAppendList(empty, list), 0);
  EXPECT_EQ(StrListCount(empty), 6u);
  StrListClear(&empty);
  EXPECT_EQ(StrListAppendList(empty, empty), 0);
  EXPECT_EQ(StrListCount(empty), 0u);
  StrListFree(list);
  StrListFree(empty);
}

// The no-case sort puts "Alpha" before "alpha" and "Beta" before "beta", with uppercase first
// among items equal without case.
TEST(StrList, SortAndClear) {
  StrList *list = StrListNew(1, 1);
  for (const char *s : {"beta", "Alpha", "alpha", "Beta", "gamma"}) StrListAppend(list, s);
  StrListSort(list, StrListCompareNoCase);
  const char *expected[] = {"Alpha", "alpha", "Beta", "beta", "gamma"};
  for (uint32_t i = 0; i < 5; i++) EXPECT_STREQ(StrListGet(list, i), expected[i]);
  // StrListClear frees the items and zeroes capacity but keeps the list, so it can still be
  // searched and appended to.
  StrListClear(&list);
  EXPECT_EQ(list->capacity, 0u);
  EXPECT_EQ(list->items, nullptr);
  EXPECT_EQ(StrListFind(list, "beta"), -1);
  EXPECT_EQ(StrListAppend(list, "again"), 0);  // a cleared list is usable
  EXPECT_STREQ(StrListGet(list, 0), "again");
  StrListFree(list);
}

// StrListFreeRef and StrListClear take a pointer to the list pointer. Null there is an assertion
// failure, exception code 1.
TEST(StrListDeathTest, EmptyReferenceIsAnAssertionFailure) {
  EXPECT_DEATH(StrListFreeRef(nullptr), "0x00000001");
  EXPECT_DEATH(StrListClear(nullptr), "0x00000001");
}

// Metric is 16.16 fixed point with MetricOne = 0x10000: 0x18000 is 1.5 and 0x480000 is 72.
// Conversion and multiplication truncate toward zero: -3 raw times 0.5 is -1.5, giving -1.
// MetricDiv(1.0, 3.0) gives 0x5555. MetricRatio(10000, 3) is 3333.33, or 0xD055555.
// MetricMulDiv(a, b, d) is a * b / d, so 72 * 1 / 4 = 18 = 0x120000. MetricNearlyEqual accepts a
// raw difference of 15 but not 16.
TEST(Metric, Arithmetic) {
  EXPECT_EQ(MetricFromReal(1.5), 0x18000);
  EXPECT_EQ(MetricFromReal(-1.99999), -0x1FFFF);
  EXPECT_DOUBLE_EQ(MetricToReal(0x480000), 72.0);
  EXPECT_EQ(MetricMul(0x20000, 0x30000), 0x60000);
  EXPECT_EQ(MetricMul(-3, 0x8000), -1);  // truncation toward zero
  EXPECT_EQ(MetricDiv(0x60000, 0x20000), 0x30000);
  EXPECT_EQ(MetricDiv(7, MetricOne), 7);
  EXPECT_EQ(MetricDiv(0x10000, 0x30000), 0x5555);
  EXPECT_EQ(MetricRatio(1, 4), 0x4000);
  EXPECT_EQ(MetricRatio(10000, 3), 0xD055555);  // the scaled operands would not fit 32 bits
  EXPECT_EQ(MetricSquare(-0x20000), 0x40000);
  EXPECT_EQ(MetricMulDiv(0x480000, 1, 4), 0x120000);
  EXPECT_EQ(MetricMulDiv(-6, 1, 4), -1);
  EXPECT_EQ(MetricMulDiv(6, -1, -4), 1);
  EXPECT_EQ(MetricNearlyEqual(100, 115), 1);
  EXPECT_EQ(MetricNearlyEqual(100, 116), 0);
}

TEST(Metric, OverflowIsCounted) {
  // MetricOverflow is a global count of saturated results that the calls never reset, so the test
  // zeroes it first.
  MetricOverflow = 0;
  // A divisor of raw 1 is 1/65536, so the quotient exceeds the range and saturates at INT32_MAX. A
  // divisor of -1 saturates at INT32_MIN.
  EXPECT_EQ(MetricDiv(0x7FFFFFFF, 1), 0x7FFFFFFF);
  EXPECT_EQ(MetricDiv(0x7FFFFFFF, -1), INT32_MIN);
  EXPECT_EQ(MetricOverflow, 2);
  EXPECT_EQ(MetricDiv(INT32_MIN, -MetricOne), 0x7FFFFFFF);  // integer-part divisor, no trap
  EXPECT_EQ(MetricOverflow, 3);
  MetricOverflow = 0;
  // 2^30 is the mark at which MetricMulDiv counts overflow, even though its result still fits.
  MetricMulDiv(0x40000000, 1, 1);
  EXPECT_EQ(MetricOverflow, 1);
}

TEST(Metric, MulDivHalvesLargeOperandsTogether) {
  struct Case {
    Metric a, b, d, expected;
    int overflow;
  } cases[] = {
      // high digit 0x480000 >> 15 = 0x90; 0x90 * 1 / 4 = 0x24, nothing left: 0x24 << 15
      {0x480000, 1, 4, 0x120000, 0},
      // no halving: 305419896 * 39612 / 65244 = 185431502.9, truncated
      {0x12345678, 0x9ABC, 0xFEDC, 185431502, 0},
      // 98689 > 0x10000: halved once to 49344 / 49344, so a itself (exactly: 8388693)
      {0x800000, 98689, 98688, 0x800000, 0},
      // 0x30001 / 0x20003 -> 0x18000 / 0x10001 -> 0xC000 / 0x8000: 100 * 1.5 (exactly: 149)
      {100, 0x30001, 0x20003, 150, 0},
      // the same with signs - + -: positive
      {-100, 0x30001, -0x20003, 150, 0},
      // 300 / 7 = 42.9, truncated toward zero, sign -
      {100, -3, 7, -42, 0},
      // 0x20000 / 1 -> 0x10000 / 0: no divisor left, taken from the operands
      {1, 0x20000, 1, 0x20000, 0},
      // 2^30 - 1 stays below the overflow mark
      {0x3FFFFFFF, 1, 1, 0x3FFFFFFF, 0},
      // 0x8000 * 0x8000 = 2^30 reaches it
      {0x8000, 0x8000, 1, 0x40000000, 1},
      // (2^31 - 1) * 2^16 does not fit 32 bits: saturates
      {0x7FFFFFFF, 0x10000, 1, INT32_MAX, 1},
      // -2^31 * 2^16 / 3 = -2^47 / 3: saturates negative
      {INT32_MIN, 0x10000, 3, INT32_MIN, 1},
  };
  for (const Case &c : cases) {
    // Zeroed for each case, because the counter only accumulates.
    MetricOverflow = 0;
    EXPECT_EQ(MetricMulDiv(c.a, c.b, c.d), c.expected) << c.a << " " << c.b << " " << c.d;
    EXPECT_EQ(MetricOverflow, c.overflow) << c.a << " " << c.b << " " << c.d;
  }
}

// sqrt(4.0) is 2.0 and sqrt(144.0) is 12.0. The largest value, about 32768.0, has a root near
// 181.02, or 0xB504F3. Results may be off by 16 raw units.
TEST(Metric, SquareRoot) {
  EXPECT_EQ(MetricSqrt(0), 0);
  struct Case {
    Metric in, root;
  } cases[] = {{0x40000, 0x20000}, {0x10000, 0x10000}, {0x900000, 0xC0000}, {0x90000, 0x30000}, {0x7FFFFFFF, 0xB504F3}};
  for (const Case &c : cases) EXPECT_NEAR(MetricSqrt(c.in), c.root, 16) << c.in;
}

TEST(Metric, Angles) {
  // AngleNormalize maps into [0, AngleFullTurn). A raw -1 maps to one unit below the full turn,
  // 0x167FFFF, so AngleFullTurn is 0x1680000, 360.0 in 16.16.
  EXPECT_EQ(AngleNormalize(-1), 0x167FFFF);
  EXPECT_EQ(AngleNormalize(AngleFullTurn), 0);
  EXPECT_EQ(AngleNormalize(3 * AngleFullTurn + 5), 5);
  // AngleNormalizeFrom(a, base) maps into [base, base + AngleFullTurn). The upper end is excluded,
  // so a half turn maps to minus a half turn.
  EXPECT_EQ(AngleNormalizeFrom(-5, -AngleFullTurn / 2), -5);
  EXPECT_EQ(AngleNormalizeFrom(AngleFullTurn / 2, -AngleFullTurn / 2), -AngleFullTurn / 2);
}

// A zero divisor and a negative root are assertion failures that stop with code 1, not saturated
// results.
TEST(MetricDeathTest, AssertionFailures) {
  EXPECT_DEATH(MetricDiv(1, 0), "0x00000001");
  EXPECT_DEATH(MetricSqrt(-1), "0x00000001");
  EXPECT_DEATH(MetricMulDiv(1, 1, 0), "0x00000001");
}

void NoisyAssert() { fprintf(stderr, "assert handler\n"); }

// AssertFailed runs the installed handler, whose line must appear before the code 1 report.
// RaiseError stops with the code it is given.
TEST(StoppingDeathTest, AssertHandlerRunsBeforeTheStop) {
  EXPECT_DEATH(
      {
        SetAssertHandler(NoisyAssert);
        AssertFailed();
      },
      "assert handler\n.*0x00000001");
  EXPECT_DEATH(RaiseError(0xE0000042), "0xE0000042");
}

// SetAssertHandler returns the handler it replaces. Passing null reinstalls the default, so the
// final call returns the original and leaves the handler as the test found it.
TEST(Stopping, SetAssertHandlerReturnsThePrevious) {
  AssertHandler original = SetAssertHandler(NoisyAssert);
  EXPECT_EQ(SetAssertHandler(nullptr), NoisyAssert);
  EXPECT_EQ(SetAssertHandler(original), original);  // null restored the default
}

// Collects every string RecordingConsole receives.
std::string consoleSeen;
void RecordingConsole(const char *s) { consoleSeen += s; }

// ConsoleWrite passes text to the global ConsoleHandler when one is set. With none set, the text
// is dropped, and a null string adds nothing. The handler is reset to null so later writes do not
// reach consoleSeen.
TEST(Console, WritesGoToTheHandler) {
  UseBuiltIcuData();  // FrameRoman text reaches the handler as UTF-8
  consoleSeen.clear();
  ConsoleWrite("lost");  // no handler: nothing happens
  ConsoleHandler = RecordingConsole;
  ConsoleWrite("Could not open file: a.fm\n");
  ConsoleWrite(nullptr);
  ConsoleHandler = nullptr;
  EXPECT_EQ(consoleSeen, "Could not open file: a.fm\n");
}

}  // namespace
