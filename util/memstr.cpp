// Memory, byte strings, string lists, fixed-point measures and stopping.
#include "util/memstr.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/chartables.h"
#include "util/encoding.h"

// ---- Allocation ----------------------------------------------------------

static MemFailureHandler failureHandler;
static int allocationsLeft = -1;  // MemFailAfter: negative means unlimited

// Sets the fault-injection count that AllocationAllowed consumes: with a count of 2, two
// allocations pass and every later one fails until a negative count is set again.
void MemFailAfter(int count) { allocationsLeft = count; }

// One gate for every heap request, so that tests can make any of them fail.
static bool AllocationAllowed(void) {
  if (allocationsLeft < 0) return true;
  // Zero is the exhausted state: it stays at zero, so every later request keeps failing rather
  // than the count wrapping below zero.
  if (allocationsLeft == 0) return false;
  allocationsLeft--;
  return true;
}

// The shared failure rule: null, or the handler and a fatal stop.
static void *AllocationFailed(int flags) {
  // Without MemFatalFlag the caller gets null and must check it; with the flag the handler runs
  // first and FatalError never returns, so a caller passing the flag never sees null.
  if (flags & MemFatalFlag) {
    if (failureHandler) failureHandler();
    FatalError();
  }
  return nullptr;
}

MemFailureHandler MemSetFailureHandler(MemFailureHandler handler) {
  MemFailureHandler previous = failureHandler;
  failureHandler = handler;
  return previous;
}

// A size of 0 still gets a distinct block, so that null always means failure.
void *MemAlloc(uint32_t size, int flags) {
  // The gate is asked first, so an injected failure follows the same failure rule as a real one.
  void *block = AllocationAllowed() ? malloc(size ? size : 1) : nullptr;
  return block ? block : AllocationFailed(flags);
}

void *MemCalloc(uint32_t count, uint32_t size, int flags) {
  // Multiplying in 64 bits keeps the product exact: 0x10000 * 0x10000 is 2^32, which exceeds
  // UINT32_MAX and fails instead of wrapping to 0.
  uint64_t total = (uint64_t)count * size;
  if (total > UINT32_MAX) return AllocationFailed(flags);  // the product must fit the size type
  void *block = MemAlloc((uint32_t)total, flags);
  if (block) memset(block, 0, (size_t)total);
  return block;
}

void *MemRealloc(void *block, uint32_t size, int flags) {
  // A null block makes realloc act as malloc; on failure the standard realloc leaves the old block
  // in place, so the caller still owns it.
  void *resized = AllocationAllowed() ? realloc(block, size ? size : 1) : nullptr;
  return resized ? resized : AllocationFailed(flags);
}

void *MemDuplicate(const void *source, uint32_t size, int flags) {
  // A null source returns null without going through the failure rule, even with MemFatalFlag.
  if (!source) return nullptr;
  void *copy = MemAlloc(size, flags);
  if (copy) memcpy(copy, source, size);
  return copy;
}

// Returning null lets callers clear their pointer in one step, as in p = MemFree(p).
void *MemFree(void *block) {
  free(block);
  return nullptr;
}

void *MemFreeRef(void **reference) {
  if (reference) free(*reference);
  return nullptr;
}

int MemCopy(const void *source, void *destination, uint32_t length) {
  if (!source || !destination) return 1;
  // memmove rather than memcpy, so overlapping source and destination copy correctly.
  memmove(destination, source, length);
  return 0;
}

int MemZero(void *block, uint32_t length) {
  if (!block) return 1;
  memset(block, 0, length);
  return 0;
}

void MemFill(void *block, int byte, uint32_t length) {
  if (block) memset(block, byte, length);
}

// Either pointer null counts as unequal, even when both are null.
int MemEqual(const void *a, const void *b, uint32_t length) {
  return a && b && memcmp(a, b, length) == 0;
}

// ---- Memory handles ------------------------------------------------------

static const uint32_t kHandleHeader = 4;  // the stored data size

// Allocations go through the same gate as MemAlloc, and GMEM_ZEROINIT zeroes the whole block,
// header included.
static HGLOBAL HandleBlockAlloc(uint32_t bytes) {
  if (!AllocationAllowed()) return nullptr;
  return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
}

// Writes the caller's data size into the first kHandleHeader bytes; HandleSize reads it back,
// since GlobalSize may report a rounded-up block size.
static void HandleStoreSize(HGLOBAL handle, uint32_t size) {
  void *block = GlobalLock(handle);
  memcpy(block, &size, sizeof size);
  GlobalUnlock(handle);
}

HGLOBAL HandleAlloc(uint32_t size, int flags) {
  // The limit is checked before adding the header, so size + kHandleHeader cannot wrap; an
  // oversized request fails through the same rule as a failed allocation.
  HGLOBAL handle = size < HandleSizeLimit ? HandleBlockAlloc(size + kHandleHeader) : nullptr;
  if (!handle) return (HGLOBAL)AllocationFailed(flags);
  HandleStoreSize(handle, size);
  return handle;
}

void *HandleLock(HGLOBAL handle) {
  if (!handle) return nullptr;
  char *block = static_cast<char *>(GlobalLock(handle));
  // Callers see only the data after the size header; each successful lock must be matched by
  // HandleUnlock.
  return block ? block + kHandleHeader : nullptr;
}

int HandleUnlock(HGLOBAL handle) {
  if (!handle) return 1;
  GlobalUnlock(handle);
  // Answers the lock count that remains, so 0 means fully unlocked; a null handle answers 1.
  return (int)(GlobalFlags(handle) & GMEM_LOCKCOUNT);
}

static int HandleIsLocked(HGLOBAL handle) {
  return (GlobalFlags(handle) & GMEM_LOCKCOUNT) != 0;
}

int HandleFree(HGLOBAL handle) {
  if (!handle) return 0;
  // A locked handle is refused with 1 and stays allocated. GlobalFree returns null on success, so
  // the result is 0 on success and 1 on failure.
  if (HandleIsLocked(handle)) return 1;
  return GlobalFree(handle) != nullptr;
}

HGLOBAL HandleResize(HGLOBAL handle, uint32_t size, int flags) {
  // A null or locked handle returns null without running the failure rule, even with MemFatalFlag.
  if (!handle || HandleIsLocked(handle)) return nullptr;
  HGLOBAL resized = nullptr;
  if (size < HandleSizeLimit && AllocationAllowed())
    resized = GlobalReAlloc(handle, size + kHandleHeader, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!resized) return (HGLOBAL)AllocationFailed(flags);
  // The stored size is rewritten after any move, since the header travels with the block.
  HandleStoreSize(resized, size);
  return resized;
}

uint32_t HandleSize(HGLOBAL handle) {
  if (!handle) return 0;
  // The header can only be read through a lock, so this takes and releases one itself.
  void *block = GlobalLock(handle);
  if (!block) return 0;
  uint32_t size;
  memcpy(&size, block, sizeof size);
  GlobalUnlock(handle);
  return size;
}

int HandleEqual(HGLOBAL a, HGLOBAL b) {
  char *dataA = static_cast<char *>(HandleLock(a));
  char *dataB = static_cast<char *>(HandleLock(b));
  // Sizes are compared before memcmp, so differing sizes never read past the shorter block.
  // Passing the same handle twice locks it twice, which the lock count allows.
  int equal = dataA && dataB && HandleSize(a) == HandleSize(b) &&
              memcmp(dataA, dataB, HandleSize(a)) == 0;
  if (dataA) HandleUnlock(a);
  if (dataB) HandleUnlock(b);
  return equal;
}

int HandleCopy(HGLOBAL source, HGLOBAL destination) {
  char *from = static_cast<char *>(HandleLock(source));
  char *to = static_cast<char *>(HandleLock(destination));
  if (from && to) {
    uint32_t sourceSize = HandleSize(source), destinationSize = HandleSize(destination);
    // Copies only the smaller of the two data sizes, so neither block is overrun; memmove copes
    // with a handle copied onto itself.
    memmove(to, from, sourceSize < destinationSize ? sourceSize : destinationSize);
  }
  if (from) HandleUnlock(source);
  if (to) HandleUnlock(destination);
  return from && to ? 0 : 1;
}

int HandleClear(HGLOBAL handle) {
  char *data = static_cast<char *>(HandleLock(handle));
  if (!data) return 1;
  // Clears only the data area, leaving the stored size intact.
  memset(data, 0, HandleSize(handle));
  HandleUnlock(handle);
  return 0;
}

// ---- Strings -------------------------------------------------------------

const char *StrOrEmpty(const char *s) { return s ? s : ""; }

// Case-insensitive comparisons in this file map each byte through CaseFoldTable, so they fold only
// what that table folds.
static unsigned char Fold(char c) { return CaseFoldTable[(unsigned char)c]; }

char *StrAlloc(uint32_t length) {
  // length + 1 would wrap to 0 here. The buffer comes back zeroed, so it already holds the empty
  // string.
  if (length == UINT32_MAX) return nullptr;
  return static_cast<char *>(MemCalloc(length + 1, 1, 0));
}

char *StrDuplicate(const char *s) {
  if (!s) return nullptr;
  size_t length = strlen(s);
  // Refuses lengths whose terminator would push the byte count past uint32_t.
  if (length >= UINT32_MAX) return nullptr;
  return static_cast<char *>(MemDuplicate(s, (uint32_t)length + 1, 0));
}

char *StrDuplicateOrEmpty(const char *s) {
  // An empty or null input still gets its own allocated empty string, so the result can always be
  // freed.
  return s && *s ? StrDuplicate(s) : StrAlloc(0);
}

uint32_t StrLength(const char *s) { return s ? (uint32_t)strlen(s) : 0; }

uint32_t StrLengthN(const char *s, uint32_t maximum) {
  return s ? (uint32_t)strnlen(s, maximum) : 0;
}

void StrCopy(char *destination, const char *source) {
  if (destination) strcpy(destination, StrOrEmpty(source));
}

uint32_t StrCopyN(char *destination, const char *source, uint32_t size) {
  if (!destination || size == 0) return 0;
  // size is the whole buffer, so at most size - 1 bytes are copied and the result is always
  // terminated: "hello" into a size of 4 gives "hel" and returns 3.
  uint32_t n = StrLengthN(source, size - 1);
  memcpy(destination, StrOrEmpty(source), n);
  destination[n] = '\0';
  return n;
}

uint32_t StrAppend(char *destination, const char *source) {
  if (!destination) return 0;
  strcat(destination, StrOrEmpty(source));
  return StrLength(destination);
}

uint32_t StrAppendN(char *destination, const char *source, uint32_t size) {
  if (!destination) return 0;
  uint32_t length = StrLength(destination);
  // A buffer already full to size - 1 is left as is. Otherwise the remaining room is passed on:
  // "abc" in a size of 8 plus "defgh" gives "abcdefg" and returns 7.
  if (size == 0 || length >= size - 1) return length;
  return length + StrCopyN(destination + length, source, size - length);
}

uint32_t StrAppendPart(char *destination, const char *source, uint32_t n, uint32_t size) {
  if (!destination || size == 0) return 0;
  // A size of 1 has room for the terminator only, so the destination is emptied.
  if (size < 2) {
    destination[0] = '\0';
    return 0;
  }
  uint32_t length = StrLengthN(destination, size - 1);
  uint32_t room = size - 1 - length;
  // The bytes taken are the smallest of n, the room left and the source's own length.
  uint32_t take = StrLengthN(source, n < room ? n : room);
  memcpy(destination + length, StrOrEmpty(source), take);
  destination[length + take] = '\0';
  return length + take;
}

uint32_t StrAppendChar(char *destination, int byte, uint32_t size) {
  if (!destination) return 0;
  uint32_t length = StrLength(destination);
  if (size == 0 || length >= size - 1) return length;
  destination[length] = (char)byte;
  destination[length + 1] = '\0';
  return length + 1;
}

uint32_t StrAppendInt(char *destination, int32_t value, uint32_t size) {
  // Sixteen bytes hold the longest int32_t text, "-2147483648", with its terminator.
  char digits[16];
  snprintf(digits, sizeof digits, "%d", value);
  return StrAppendN(destination, digits, size);
}

void StrTruncate(char *buffer, uint32_t position) {
  // position must lie inside the buffer; it is not checked against the string's length.
  if (buffer) buffer[position] = '\0';
}

void StrReverse(char *buffer, uint32_t size) {
  if (!buffer || size <= 1) return;
  uint32_t n = StrLengthN(buffer, size);
  // j starts at n - 1 only when n is nonzero, so an empty string does not wrap j to UINT32_MAX.
  for (uint32_t i = 0, j = n ? n - 1 : 0; i < j; i++, j--) {
    char c = buffer[i];
    buffer[i] = buffer[j];
    buffer[j] = c;
  }
}

void StrTrimTrailingBlanks(char *s) {
  if (!s) return;
  size_t n = strlen(s);
  while (n > 0 && s[n - 1] == ' ') n--;
  s[n] = '\0';
}

void StrTrimLeadingBlanks(char *s) {
  if (!s) return;
  size_t skip = strspn(s, " ");
  // The + 1 moves the terminator too; memmove is needed because the ranges overlap.
  if (skip) memmove(s, s + skip, strlen(s + skip) + 1);
}

void StrRemoveChars(char *s, const char *set) {
  if (!s || !set) return;
  char *out = s;
  // out never runs ahead of in, so filtering in place does not overwrite unread bytes.
  for (const char *in = s; *in; in++)
    if (!strchr(set, *in)) *out++ = *in;
  *out = '\0';
}

char *StrFindChar(const char *s, int byte) {
  // strchr would find the terminator for a zero byte; excluding it keeps null as the only
  // not-found answer.
  if (!s || (char)byte == '\0') return nullptr;
  return const_cast<char *>(strchr(s, byte));
}

char *StrFindLastChar(const char *s, int byte) {
  if (!s || (char)byte == '\0') return nullptr;
  return const_cast<char *>(strrchr(s, byte));
}

// Shared by StrFind and StrFindNoCase; `fold` maps each byte before comparing.
static int FindWith(const char *s, const char *sub, bool fold) {
  if (!s || !sub) return -1;
  if (!*sub) return 0;
  // Example: finding "cab" in "abcab" fails at starts 0 and 1 and matches at start 2, returning 2.
  for (const char *start = s; *start; start++) {
    const char *a = start, *b = sub;
    while (*a && *b && (fold ? Fold(*a) == Fold(*b) : *a == *b)) a++, b++;
    if (!*b) return (int)(start - s);
    // Once s runs out during a partial match, every later start is shorter still, so the search
    // stops.
    if (!*a) break;  // the rest of s is shorter than sub
  }
  return -1;
}

int StrFind(const char *s, const char *sub) { return FindWith(s, sub, false); }

int StrFindNoCase(const char *s, const char *sub) { return FindWith(s, sub, true); }

int StrCompare(const char *a, const char *b) {
  // Bytes are compared as unsigned, so bytes above 0x7F sort after ASCII; the result is the
  // difference of the first unequal bytes.
  const unsigned char *x = (const unsigned char *)StrOrEmpty(a), *y = (const unsigned char *)StrOrEmpty(b);
  while (*x && *x == *y) x++, y++;
  return *x - *y;
}

int StrCompareN(const char *a, const char *b, uint32_t n) {
  const unsigned char *x = (const unsigned char *)StrOrEmpty(a), *y = (const unsigned char *)StrOrEmpty(b);
  for (; n > 0; n--, x++, y++)
    if (*x != *y || !*x) return *x - *y;
  return 0;
}

int StrCompareNoCase(const char *a, const char *b) {
  return StrCompareNNoCase(a, b, UINT32_MAX);
}

int StrCompareNNoCase(const char *a, const char *b, uint32_t n) {
  const char *x = StrOrEmpty(a), *y = StrOrEmpty(b);
  for (; n > 0; n--, x++, y++)
    if (Fold(*x) != Fold(*y) || !*x) return Fold(*x) - Fold(*y);
  return 0;
}

int StrCompareNoCaseThenCase(const char *a, const char *b) {
  int order = StrCompareNoCase(a, b);
  // Ties under folding are broken by exact bytes, giving a total order for sorting.
  return order ? order : StrCompare(a, b);
}

int StrEqual(const char *a, const char *b) { return StrCompare(a, b) == 0; }

int StrEqualN(const char *a, const char *b, int n) {
  // Fewer than one byte always matches, and identical pointers, both null included, match without
  // a scan.
  return n < 1 || a == b || StrCompareN(a, b, (uint32_t)n) == 0;
}

int StrEqualNoCase(const char *a, const char *b) { return StrCompareNoCase(a, b) == 0; }

int StrEqualNNoCase(const char *a, const char *b, int n) {
  return n < 1 || a == b || StrCompareNNoCase(a, b, (uint32_t)n) == 0;
}

static const char *SkipLoose(const char *s) {
  while (*s == ' ' || *s == '-') s++;
  return s;
}

int StrEqualLoose(const char *a, const char *b) {
  if (a == b) return 1;
  // Spaces and hyphens are skipped at every position on both sides and letters are folded, so
  // "A-B" equals "a b".
  const char *x = SkipLoose(StrOrEmpty(a)), *y = SkipLoose(StrOrEmpty(b));
  while (*x && Fold(*x) == Fold(*y)) {
    x = SkipLoose(x + 1);
    y = SkipLoose(y + 1);
  }
  return !*x && !*y;
}

int StrPrefix(const char *s, const char *prefix) {
  return StrPrefixN(s, prefix, UINT32_MAX);
}

int StrPrefixN(const char *s, const char *prefix, uint32_t n) {
  const char *x = StrOrEmpty(s), *p = StrOrEmpty(prefix);
  // An empty prefix always matches. A shorter s meets its terminator, which differs from the
  // remaining prefix byte and answers 0.
  for (; n > 0 && *p; n--, x++, p++)
    if (*x != *p) return 0;
  return 1;
}

int StrPrefixNoCase(const char *s, const char *prefix) {
  const char *x = StrOrEmpty(s), *p = StrOrEmpty(prefix);
  for (; *p; x++, p++)
    if (Fold(*x) != Fold(*p)) return 0;
  return 1;
}

// The tail of s that a suffix of the same length would occupy, or null.
static const char *SuffixTail(const char *s, const char *suffix) {
  size_t length = strlen(s), suffixLength = strlen(suffix);
  return suffixLength <= length ? s + length - suffixLength : nullptr;
}

int StrSuffix(const char *s, const char *suffix) {
  if (!suffix || !*suffix) return 1;
  const char *tail = s ? SuffixTail(s, suffix) : nullptr;
  return tail && strcmp(tail, suffix) == 0;
}

int StrSuffixNoCase(const char *s, const char *suffix) {
  if (!suffix || !*suffix) return 1;
  const char *tail = s ? SuffixTail(s, suffix) : nullptr;
  return tail && StrEqualNoCase(tail, suffix);
}

int32_t StrToInt(const char *s) {
  int64_t value = StrToInt64(s);
  // strtoll yields up to 64 bits, so "3000000000" becomes INT32_MAX rather than a truncated value.
  if (value > INT32_MAX) return INT32_MAX;  // atoi's overflow is undefined; clamp instead
  if (value < INT32_MIN) return INT32_MIN;
  return (int32_t)value;
}

int64_t StrToInt64(const char *s) { return s ? strtoll(s, nullptr, 10) : 0; }

double StrToReal(const char *s) { return s ? strtod(s, nullptr) : 0.0; }

// ---- String lists --------------------------------------------------------

// Bytes of an item array with `capacity` + 1 slots, or 0 when that cannot be
// expressed as an allocation size.
static uint32_t ItemArrayBytes(uint64_t capacity) {
  // One slot beyond capacity holds the null end: with 8-byte pointers a capacity of 3 needs 32
  // bytes.
  uint64_t bytes = (capacity + 1) * sizeof(char *);
  return bytes > UINT32_MAX ? 0 : (uint32_t)bytes;
}

// A list holds count items, and zeros from count to capacity inclusive; a
// list whose items were cleared holds no array at all. The ends of the zero
// run are checked, which is what keeps the array null-terminated.
[[maybe_unused]] static bool StrListIsSound(const StrList *list) {
  // Used only inside assert, so it runs in debug builds only.
  if (!list->items) return !list->count && !list->capacity;
  return list->count <= list->capacity && !list->items[list->count] &&
         !list->items[list->capacity];
}

StrList *StrListNew(uint32_t capacity, uint32_t growStep) {
  // The list itself is a non-fatal allocation that answers null, but the item array below is
  // fatal, so a returned list always has its array.
  StrList *list = static_cast<StrList *>(MemCalloc(1, sizeof(StrList), 0));
  if (!list) return nullptr;
  uint32_t bytes = ItemArrayBytes(capacity);
  if (!bytes) AllocationFailed(MemFatalFlag);
  list->items = static_cast<char **>(MemCalloc(bytes, 1, MemFatalFlag));
  list->capacity = capacity;
  list->growStep = growStep;
  assert(StrListIsSound(list));
  return list;
}

static void StrListFreeItems(StrList *list) {
  // Leaves the list usable with no array and zero capacity; StrListReserve rebuilds the array on
  // the next append.
  for (uint32_t i = 0; i < list->count; i++) MemFree(list->items[i]);
  list->items = static_cast<char **>(MemFree(list->items));
  list->count = 0;
  list->capacity = 0;
}

void StrListFree(StrList *list) {
  if (!list) return;
  StrListFreeItems(list);
  MemFree(list);
}

void StrListFreeRef(StrList **reference) {
  // A null reference is an assertion failure; a null list behind it is allowed.
  if (!reference) AssertFailed();
  StrListFree(*reference);
  *reference = nullptr;
}

void StrListClear(StrList **reference) {
  if (!reference) AssertFailed();
  if (*reference) StrListFreeItems(*reference);
}

int StrListReserve(StrList *list, uint32_t n) {
  if (!list) return -1;
  // A cleared list has capacity 0 and no array, so the items check makes even n = 0 rebuild one.
  if (list->capacity >= n && list->items) return 0;
  uint64_t grown = (uint64_t)list->capacity + list->growStep;
  // Grows to at least growStep beyond the current capacity: capacity 4, growStep 8 and n 5 give
  // 12, so repeated appends do not reallocate each time.
  uint64_t capacity = n > grown ? n : grown;
  uint32_t bytes = ItemArrayBytes(capacity);
  if (!bytes) return -1;
  char **items = static_cast<char **>(MemRealloc(list->items, bytes, 0));
  if (!items) return -1;
  // Zeroes slots count through capacity inclusive, restoring the null run that StrListIsSound
  // checks.
  memset(items + list->count, 0, (size_t)(capacity + 1 - list->count) * sizeof(char *));
  list->items = items;
  list->capacity = (uint32_t)capacity;
  assert(StrListIsSound(list));
  return 0;
}

int StrListAppend(StrList *list, const char *s) {
  if (!list) return -1;
  // Room is reserved before the copy; if the copy then fails, the capacity stays grown but count
  // is unchanged. A null s has no copy and answers -1.
  if (StrListReserve(list, list->count + 1) != 0) return -1;
  char *copy = StrDuplicate(s);
  if (!copy) return -1;
  list->items[list->count++] = copy;
  assert(StrListIsSound(list));
  return 0;
}

int StrListInsert(StrList *list, const char *s, uint32_t index) {
  if (!list || index > list->count) return -1;
  if (StrListAppend(list, s) != 0) return -1;
  // Example: inserting x at 1 into a, b, c appends to give a, b, c, x, shifts b and c up one slot,
  // and puts x at 1.
  char *item = list->items[list->count - 1];
  memmove(list->items + index + 1, list->items + index,
          (size_t)(list->count - 1 - index) * sizeof(char *));
  list->items[index] = item;
  return 0;
}

// The old item is kept when the copy cannot be made, so a failed replace
// loses nothing.
int StrListReplace(StrList *list, const char *s, uint32_t index) {
  if (!list || index >= list->count) return -1;
  char *copy = StrDuplicate(s);
  if (!copy) return -1;
  // The old item is freed only after the copy succeeds.
  MemFree(list->items[index]);
  list->items[index] = copy;
  return 0;
}

void StrListRemove(StrList *list, uint32_t index) {
  if (!list || index >= list->count) return;
  MemFree(list->items[index]);
  memmove(list->items + index, list->items + index + 1,
          (size_t)(list->count - index) * sizeof(char *));  // brings the null end along
  list->count--;
  assert(StrListIsSound(list));
}

void StrListRemoveString(StrList *list, const char *s) {
  int index = StrListFind(list, s);
  // Only the first exact match is removed.
  if (index >= 0) StrListRemove(list, (uint32_t)index);
}

int StrListFindEx(const StrList *list, const char *s, int exact) {
  if (!list) return -1;
  assert(StrListIsSound(list));
  for (uint32_t i = 0; i < list->count; i++)
    if (exact ? StrEqual(list->items[i], s) : StrEqualNoCase(list->items[i], s)) return (int)i;
  return -1;
}

int StrListFind(const StrList *list, const char *s) { return StrListFindEx(list, s, 1); }

int StrListFindNoCase(const StrList *list, const char *s) { return StrListFindEx(list, s, 0); }

int StrListAppendList(StrList *list, const StrList *other) {
  if (!list) return -1;
  if (!other || other->count == 0) return 0;
  // The count is read once: a list appended to itself grows as it is read.
  uint32_t before = list->count, count = other->count;
  for (uint32_t i = 0; i < count; i++) {
    if (StrListAppend(list, other->items[i]) != 0) {
      // A failed append frees the items this call added, leaving the list as it was before.
      while (list->count > before) {
        list->count--;
        list->items[list->count] = static_cast<char *>(MemFree(list->items[list->count]));
      }
      return -1;
    }
  }
  return 0;
}

uint32_t StrListCount(const StrList *list) { return list ? list->count : 0; }

// The array is null-terminated, so callers may walk it without the count.
char **StrListItems(const StrList *list) { return list ? list->items : nullptr; }

char *StrListGet(const StrList *list, uint32_t index) {
  return list && index < list->count ? list->items[index] : nullptr;
}

void StrListGetCopy(const StrList *list, uint32_t index, char *buffer, uint32_t size) {
  // An index out of range copies the empty string, since StrCopyN reads null as empty.
  StrCopyN(buffer, StrListGet(list, index), size);
}

void StrListSort(StrList *list, StrListCompareFn compare) {
  // qsort hands the comparator pointers to the slots, not the strings, which is why comparators
  // dereference their arguments.
  if (list && list->count > 1 && compare) qsort(list->items, list->count, sizeof(char *), compare);
}

int StrListCompareNoCase(const void *itemSlotA, const void *itemSlotB) {
  return StrCompareNoCaseThenCase(*static_cast<char *const *>(itemSlotA),
                                  *static_cast<char *const *>(itemSlotB));
}

// ---- Fixed-point measures ------------------------------------------------
// Exact 64-bit intermediates give the truncated-toward-zero results that the
// 16-bit-half and shift-and-subtract forms aim at, without their rounding.
// MetricMulDiv alone keeps its halving steps, whose rounding is part of its
// results.

int32_t MetricOverflow;

// A quotient that does not fit 32 bits counts as an overflow and saturates.
static Metric MetricSaturate(int64_t value) {
  // MetricOverflow is a running count here, incremented on each saturation.
  if (value >= INT32_MIN && value <= INT32_MAX) return (Metric)value;
  MetricOverflow++;
  return value > 0 ? INT32_MAX : INT32_MIN;
}

// Scales by 2^16 and truncates toward zero: 1.5 gives 98304.
Metric MetricFromReal(double x) { return (Metric)(x * 65536.0); }

double MetricToReal(Metric m) { return (double)((float)m * (1.0f / 65536.0f)); }

// Example: 1.5 * 2.0 is 98304 * 131072 / 65536 = 196608, which is 3.0.
Metric MetricMul(Metric a, Metric b) { return (Metric)((int64_t)a * b / MetricOne); }

Metric MetricDiv(Metric a, Metric b) {
  if (b == 0) {
    MetricOverflow++;
    // AssertFailed never returns, so no division by zero follows.
    AssertFailed();
  }
  // Dividing by one returns a unchanged.
  if (b == MetricOne) return a;
  return MetricSaturate((int64_t)a * MetricOne / b);
}

Metric MetricRatio(int32_t a, int32_t b) {
  if (b == 0) {
    MetricOverflow++;
    AssertFailed();
  }
  // Turns an integer ratio into fixed point: 1 and 3 give 65536 / 3 = 21845.
  return MetricSaturate((int64_t)a * MetricOne / b);
}

Metric MetricSquare(Metric a) {
  // The magnitude is taken in 64 bits, so squaring INT32_MIN does not overflow.
  int64_t magnitude = a < 0 ? -(int64_t)a : a;
  return MetricSaturate(magnitude * magnitude / MetricOne);
}

Metric MetricSqrt(Metric a) {
  if (a < 0) AssertFailed();
  if (a == 0) return 0;
  int64_t x = a;
  for (int round = 0; round < 50; round++) {
    // Newton's step x = (a / x + x) / 2 in fixed point: for a = 4.0 the first step takes x from
    // 4.0 to 2.5.
    int64_t next = ((int64_t)MetricDiv(a, (Metric)x) + x) / 2;
    int64_t step = next - x;
    x = next;
    // A step of 16 units or less, 16/65536, counts as converged.
    if (step >= -16 && step <= 16) return (Metric)x;
  }
  // After 50 rounds without converging, the root comes from double arithmetic instead.
  return (Metric)(sqrt(a / 65536.0) * 65536.0);
}

// Negating as unsigned gives INT32_MIN a magnitude of 2^31 without signed overflow.
static uint32_t MetricMagnitude(Metric m) { return m < 0 ? 0u - (uint32_t)m : (uint32_t)m; }

// a * b / d on magnitudes: while b or d exceeds one point both are halved, so
// that the quotient comes from a long division in two 15-bit digits. Only the
// halving loses precision, and that rounding is part of the results callers
// get. A divisor that halves to zero leaves no digits to divide by; the
// quotient is then taken from the operands as they came.
Metric MetricMulDiv(Metric a, Metric b, Metric d) {
  if (d == 0) AssertFailed();
  uint32_t magnitude = MetricMagnitude(a), factor = MetricMagnitude(b);
  uint32_t divisor = MetricMagnitude(d);
  // Example: a = 3.0, b = 2.0 and d = 4.0 halve twice, to factor 32768 and divisor 65536.
  while (factor > (uint32_t)MetricOne || divisor > (uint32_t)MetricOne) {
    factor >>= 1;
    divisor >>= 1;
  }
  uint64_t quotient;
  if (divisor == 0) {
    quotient = (uint64_t)magnitude * MetricMagnitude(b) / MetricMagnitude(d);
  } else {
    uint64_t high = (uint64_t)(magnitude >> 15) * factor;
    uint64_t low = (high % divisor << 15) + (uint64_t)(magnitude & 0x7FFF) * factor;
    // Continuing that example: high = 6 * 32768 = 196608, low = 0, and the quotient is 3 << 15 =
    // 98304, which is 1.5.
    quotient = (high / divisor << 15) + low / divisor;
  }
  // Unlike MetricSaturate, this sets the flag to 1 rather than incrementing it.
  if (quotient >= (1u << 30)) MetricOverflow = 1;
  // The result is negative when an odd number of the three operands are negative; each sign then
  // saturates at its own limit.
  if ((a < 0) != ((b < 0) != (d < 0)))
    return quotient >= 0x80000000u ? INT32_MIN : (Metric)-(int64_t)quotient;
  return quotient > INT32_MAX ? INT32_MAX : (Metric)quotient;
}

int MetricNearlyEqual(Metric a, Metric b) {
  int64_t difference = (int64_t)a - b;
  // Values within 15 units, under 16/65536, count as equal.
  return difference > -16 && difference < 16;
}

Metric AngleNormalize(Metric angle) { return AngleNormalizeFrom(angle, 0); }

Metric AngleNormalizeFrom(Metric angle, Metric base) {
  int64_t offset = ((int64_t)angle - base) % AngleFullTurn;
  // C++ % keeps the dividend's sign, so a negative remainder is lifted into [0, AngleFullTurn):
  // angle = base - 1 gives base + AngleFullTurn - 1.
  if (offset < 0) offset += AngleFullTurn;
  return (Metric)(base + offset);
}

// ---- Stopping and the console --------------------------------------------

ConsoleHandlerFn ConsoleHandler;

static void DefaultAssertHandler(void) { FatalError(); }

static AssertHandler assertHandler = DefaultAssertHandler;

void FatalError(void) {
  RaiseException(1, 0, 0, nullptr);
  // RaiseException may return where a handler continues execution; abort keeps FatalError from
  // returning.
  abort();  // a handler that continues must not bring the caller back
}

void RaiseError(DWORD code) { RaiseException(code, 0, 0, nullptr); }

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = assertHandler;
  // Passing null restores the default handler.
  assertHandler = handler ? handler : DefaultAssertHandler;
  return previous;
}

void AssertFailed(void) {
  // The default handler is skipped because it would only call FatalError, which runs next anyway;
  // a custom handler that returns still ends in FatalError.
  if (assertHandler != DefaultAssertHandler) assertHandler();
  FatalError();
}

// The handler takes UTF-8, so text in another process encoding is converted
// on its way.
void ConsoleWrite(const char *s) {
  if (!s || !ConsoleHandler) return;
  if (ProcessEncodingId() == EncodingUtf8) {
    ConsoleHandler(s);
    return;
  }
  char *utf8 = ProcessEncodingToUtf8(s);
  // A failed conversion writes nothing; freeing its null result does nothing.
  if (utf8) ConsoleHandler(utf8);
  MemFree(utf8);
}
