// Building, copying and freeing the host's typed values and property lists,
// the status check of a result list, and the default parameter lists of the
// open and save operations.
//
// Lists and values built here live on the ordinary heap (MemAlloc/MemFree)
// and belong to whoever holds them. Value types 11 and 16 carry nothing the
// runtime knows how to copy: a copy keeps their type code with a zero payload,
// and freeing them does nothing.
#pragma once

#include <cstdint>

#include "runtime/records.h"

// Releases one block; lets the same walk free heap blocks (MemFree) and
// blocks the host handed over (CoTaskMemFree).
typedef void (*BlockRelease)(void *block);

// ---- Typed values ------------------------------------------------------------

// Deep copy of `source` into `destination`: 0, or -1 when memory ran out, in
// which case nothing was allocated and `destination` is zeroed.
int TypedValueCopy(TypedValue *destination, const TypedValue *source);
// Frees the payload's blocks and zeroes the payload. Null is ignored.
void TypedValueFree(TypedValue *value);
void TypedValueFreeWith(TypedValue *value, BlockRelease release);

// ---- Property lists ----------------------------------------------------------

// `count` zero-filled entries; count 0 and a null array when memory ran out.
PropValList PropValListAlloc(uint32_t count);
// Frees every entry (the name only where the number is 0) and the array,
// leaving an empty list. Null and empty lists are ignored.
void PropValListFree(PropValList *list);
void PropValListFreeWith(PropValList *list, BlockRelease release);
// Deep copy; entries keep their names only where the number is 0. 0, or -1
// when memory ran out (then `destination` is the empty list).
int PropValListCopy(PropValList *destination, const PropValList *source);

// Stores a deep copy of `value` under `number`, replacing the first entry of
// that number or appending one. 0, or -1 when memory ran out; the list is then
// as it was.
int PropValListSet(PropValList *list, int32_t number, const TypedValue *value);
int PropValListSetString(PropValList *list, int32_t number, const char *text);
int PropValListSetInt(PropValList *list, int32_t number, int32_t value);
int PropValListSetMetric(PropValList *list, int32_t number, int32_t metric);
int PropValListSetStrings(PropValList *list, int32_t number, StringList strings);

// Bit `statusBit` of the status words of a result list (the entry numbered 3,
// else the one numbered 1): 0 or 1. Sets HostErrorCode to -5 when there is no
// status entry and to -4 when the bit lies beyond its words, returning 0.
int PropValListCheckStatus(const PropValList *returnParams, int32_t statusBit);

// ---- Text items and counted arrays -----------------------------------------

// Frees the text of every item of type TextItemString, then the array.
void TextItemListFree(TextItemList *list);
void TextItemListFreeWith(TextItemList *list, BlockRelease release);
int TextItemListCopy(TextItemList *destination, const TextItemList *source);

// Copies `count` elements of `elementSize` bytes into a new heap array; a
// count of 0 or a null source gives a null array. 0, or -1 when memory ran out.
int CountedArrayCopy(CountedArray *destination, const CountedArray *source, uint32_t elementSize);

// ---- Default parameter lists -------------------------------------------------

// The open list: 17 integer entries, and an 18th numbered 29 holding
// `entry29` when it is not 0. Empty when memory ran out.
PropValList DefaultOpenParams(int32_t entry29);
// The save list: 4 integer entries. Empty when memory ran out.
PropValList DefaultSaveParams(void);
// The builders' guard: a list whose filled entries do not match its allocated
// count is a programming error; it is reported on the console and stops.
void DefaultParamsCheckCount(uint32_t filled, uint32_t allocated);
