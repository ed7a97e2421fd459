// Memory, byte strings, string lists, 16.16 fixed-point measures and the
// library's two ways of stopping (fatal error and assertion failure).
//
// Strings are zero-terminated byte strings in the process encoding. Every
// string operation accepts null and treats it as the empty string unless its
// comment says otherwise. Strings returned as new belong to the caller, who
// frees them with MemFree.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// ---- Allocation ----------------------------------------------------------

// Bit 0 of every allocation's flags: failure runs the out-of-memory handler
// and then FatalError instead of returning null.
enum { MemFatalFlag = 1 };

typedef void (*MemFailureHandler)(void);

void *MemAlloc(uint32_t size, int flags);
void *MemCalloc(uint32_t count, uint32_t size, int flags);
void *MemRealloc(void *block, uint32_t size, int flags);
void *MemDuplicate(const void *source, uint32_t size, int flags);
void *MemFree(void *block);                // always null
void *MemFreeRef(void **reference);        // frees *reference, leaves it as is; null
int MemCopy(const void *source, void *destination, uint32_t length);  // 0, or 1 for null
int MemZero(void *block, uint32_t length);                            // 0, or 1 for null
void MemFill(void *block, int byte, uint32_t length);
int MemEqual(const void *a, const void *b, uint32_t length);
MemFailureHandler MemSetFailureHandler(MemFailureHandler handler);

// Fault injection for tests: the next `count` allocations succeed and every
// one after them fails, until called again with a negative count (the default).
void MemFailAfter(int count);

// ---- Memory handles ------------------------------------------------------
// A movable, zero-filled global block whose first 4 bytes hold the data size.

enum : uint32_t { HandleSizeLimit = 0x7FFF0000u };

HGLOBAL HandleAlloc(uint32_t size, int flags);
void *HandleLock(HGLOBAL handle);
int HandleUnlock(HGLOBAL handle);  // remaining lock count; 1 for null
int HandleFree(HGLOBAL handle);    // 0, or non-zero when locked or not freed
HGLOBAL HandleResize(HGLOBAL handle, uint32_t size, int flags);
uint32_t HandleSize(HGLOBAL handle);
int HandleEqual(HGLOBAL a, HGLOBAL b);
int HandleCopy(HGLOBAL source, HGLOBAL destination);
int HandleClear(HGLOBAL handle);

// ---- Strings -------------------------------------------------------------
// Bounded operations take the whole buffer size (terminator included) and
// never write beyond it, whatever the size.

char *StrAlloc(uint32_t length);
char *StrDuplicate(const char *s);
char *StrDuplicateOrEmpty(const char *s);
const char *StrOrEmpty(const char *s);  // s, or "" for null
uint32_t StrLength(const char *s);
uint32_t StrLengthN(const char *s, uint32_t maximum);
void StrCopy(char *destination, const char *source);
uint32_t StrCopyN(char *destination, const char *source, uint32_t size);
uint32_t StrAppend(char *destination, const char *source);
uint32_t StrAppendN(char *destination, const char *source, uint32_t size);
uint32_t StrAppendPart(char *destination, const char *source, uint32_t n, uint32_t size);
uint32_t StrAppendChar(char *destination, int byte, uint32_t size);
uint32_t StrAppendInt(char *destination, int32_t value, uint32_t size);
void StrTruncate(char *buffer, uint32_t position);
void StrReverse(char *buffer, uint32_t size);
void StrTrimTrailingBlanks(char *s);
void StrTrimLeadingBlanks(char *s);
void StrRemoveChars(char *s, const char *set);
char *StrFindChar(const char *s, int byte);
char *StrFindLastChar(const char *s, int byte);
int StrFind(const char *s, const char *sub);
int StrFindNoCase(const char *s, const char *sub);
int StrEqual(const char *a, const char *b);
int StrEqualN(const char *a, const char *b, int n);
int StrEqualNoCase(const char *a, const char *b);
int StrEqualNNoCase(const char *a, const char *b, int n);
int StrEqualLoose(const char *a, const char *b);
int StrPrefix(const char *s, const char *prefix);
int StrPrefixN(const char *s, const char *prefix, uint32_t n);
int StrPrefixNoCase(const char *s, const char *prefix);
int StrSuffix(const char *s, const char *suffix);
int StrSuffixNoCase(const char *s, const char *suffix);
int StrCompare(const char *a, const char *b);
int StrCompareN(const char *a, const char *b, uint32_t n);
int StrCompareNoCase(const char *a, const char *b);
int StrCompareNNoCase(const char *a, const char *b, uint32_t n);
int StrCompareNoCaseThenCase(const char *a, const char *b);
int32_t StrToInt(const char *s);
int64_t StrToInt64(const char *s);
double StrToReal(const char *s);

// ---- String lists --------------------------------------------------------
// The list owns its item array and a copy of every item. Slots from count to
// capacity inclusive are zero, so the item array is always null-terminated.

struct StrList {
  uint32_t capacity;
  uint32_t count;
  uint32_t growStep;
  char **items;
};

typedef int (*StrListCompareFn)(const void *itemSlotA, const void *itemSlotB);

StrList *StrListNew(uint32_t capacity, uint32_t growStep);
void StrListFree(StrList *list);
void StrListFreeRef(StrList **reference);  // also clears *reference
void StrListClear(StrList **reference);
int StrListReserve(StrList *list, uint32_t n);
int StrListAppend(StrList *list, const char *s);
int StrListInsert(StrList *list, const char *s, uint32_t index);
int StrListReplace(StrList *list, const char *s, uint32_t index);
void StrListRemove(StrList *list, uint32_t index);
void StrListRemoveString(StrList *list, const char *s);
int StrListFind(const StrList *list, const char *s);
int StrListFindNoCase(const StrList *list, const char *s);
int StrListFindEx(const StrList *list, const char *s, int exact);
int StrListAppendList(StrList *list, const StrList *other);
uint32_t StrListCount(const StrList *list);
char **StrListItems(const StrList *list);
char *StrListGet(const StrList *list, uint32_t index);
void StrListGetCopy(const StrList *list, uint32_t index, char *buffer, uint32_t size);
void StrListSort(StrList *list, StrListCompareFn compare);
int StrListCompareNoCase(const void *itemSlotA, const void *itemSlotB);

// ---- 16.16 fixed-point measures ------------------------------------------
// 0x10000 is 1.0 (one point in page measures); a full turn is 0x1680000.

typedef int32_t Metric;

enum : int32_t { MetricOne = 0x10000, AngleFullTurn = 0x1680000 };

extern int32_t MetricOverflow;  // set or counted up when a result does not fit

Metric MetricFromReal(double x);
double MetricToReal(Metric m);
Metric MetricMul(Metric a, Metric b);
Metric MetricDiv(Metric a, Metric b);
Metric MetricRatio(int32_t a, int32_t b);
Metric MetricSquare(Metric a);
Metric MetricSqrt(Metric a);
Metric MetricMulDiv(Metric a, Metric b, Metric d);
int MetricNearlyEqual(Metric a, Metric b);
Metric AngleNormalize(Metric angle);
Metric AngleNormalizeFrom(Metric angle, Metric base);

// ---- Stopping and the console --------------------------------------------

typedef void (*AssertHandler)(void);
typedef void (*ConsoleHandlerFn)(const char *utf8);

extern ConsoleHandlerFn ConsoleHandler;  // receives UTF-8 text; null: no console

[[noreturn]] void FatalError(void);
void RaiseError(DWORD code);  // may return where a handler continues
AssertHandler SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailed(void);
void ConsoleWrite(const char *s);
