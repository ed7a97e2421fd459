// Typed values, property lists, text item lists and default parameter lists.
#include "runtime/propval.h"

#include <cstddef>
#include <cstring>

#include "util/hosterror.h"
#include "util/memory.h"
#include "util/print.h"
#include "util/str.h"

namespace {

// Values nest (type 20) and records hold string lists; a host could hand over
// a chain deep enough, or a loop, to exhaust the stack, so nesting is bounded.
const int kNestingLimit = 16;

// The default release for the free paths. The ...FreeWith variants let a caller pass another
// function for blocks that came from a different allocator.
void HeapRelease(void *block) { MemFree(block); }

// ---- Element shapes ----------------------------------------------------------
// Every counted-array payload is described by its element size and the
// offsets of the texts and string lists each element owns.

struct ElementShape {
  // Bytes per element, which is also the stride used when walking an array.
  uint32_t size;
  // Only the first textCount entries of `texts` and the first listCount entries of `lists` are
  // used: at most three texts and two lists per element.
  uint8_t textCount;
  uint8_t listCount;
  // Offsets are single bytes, so every owned field must lie within an element's first 256 bytes.
  uint8_t texts[3];
  uint8_t lists[2];
};

const ElementShape kPlain1 = {1, 0, 0, {}, {}};
const ElementShape kPlain4 = {4, 0, 0, {}, {}};
const ElementShape kPlain8 = {8, 0, 0, {}, {}};
// In a string list the element itself is the owned pointer, so its single text sits at offset 0.
const ElementShape kStringListShape = {sizeof(char *), 1, 0, {0}, {}};
const ElementShape kTextDataShape = {sizeof(TextDataItem), 1, 0, {offsetof(TextDataItem, text)}, {}};
// A record of type 17 owns three texts and two string lists; each list is freed and copied with
// the string-list shape.
const ElementShape kRecord17Shape = {
    sizeof(ValueRecord17), 3, 2,
    {offsetof(ValueRecord17, text1), offsetof(ValueRecord17, text2), offsetof(ValueRecord17, text3)},
    {offsetof(ValueRecord17, list1), offsetof(ValueRecord17, list2)}};
const ElementShape kRecord18Shape = {
    sizeof(ValueRecord18), 1, 1, {offsetof(ValueRecord18, text)}, {offsetof(ValueRecord18, list)}};
const ElementShape kRecord21Shape = {
    sizeof(ValueRecord21), 1, 2, {offsetof(ValueRecord21, text)},
    {offsetof(ValueRecord21, list1), offsetof(ValueRecord21, list2)}};
const ElementShape kRecord22Shape = {sizeof(ValueRecord22), 0, 1, {}, {offsetof(ValueRecord22, list)}};

// The element shape of a counted-array value type; null for every other type.
const ElementShape *ShapeOf(int32_t type) {
  // Only counted-array types have a shape. Scalars, strings, 24-byte blocks and nested lists
  // return null and are handled separately by ValueFree and ValueCopy.
  switch (type) {
    case ValueInts: case ValueArray32: case ValueArray32B: return &kPlain4;
    case ValueStrings: return &kStringListShape;
    case ValueArray64: case ValueArray64B: return &kPlain8;
    case ValueTextDataItems: return &kTextDataShape;
    case ValueBytes: return &kPlain1;
    case ValueRecords17: return &kRecord17Shape;
    case ValueRecords18: return &kRecord18Shape;
    case ValueRecords21: return &kRecord21Shape;
    case ValueRecords22: return &kRecord22Shape;
    default: return nullptr;
  }
}

// TextAt and ListAt give writable slots inside an element, while TextIn and ListIn read the same
// offsets from a const source element.
char **TextAt(void *element, uint8_t offset) {
  return reinterpret_cast<char **>(static_cast<char *>(element) + offset);
}

char *TextIn(const void *element, uint8_t offset) {
  return *reinterpret_cast<char *const *>(static_cast<const char *>(element) + offset);
}

CountedArray *ListAt(void *element, uint8_t offset) {
  return reinterpret_cast<CountedArray *>(static_cast<char *>(element) + offset);
}

const CountedArray *ListIn(const void *element, uint8_t offset) {
  return reinterpret_cast<const CountedArray *>(static_cast<const char *>(element) + offset);
}

// ---- Counted arrays ----------------------------------------------------------

void ArrayFree(CountedArray *array, const ElementShape &shape, BlockRelease release, int depth) {
  // ArrayCopy refuses to build an array at this depth, so arrays it made and freed at the same
  // depth are always released in full. The array header is reset to empty either way.
  if (array->items && depth < kNestingLimit) {
    char *element = static_cast<char *>(array->items);
    for (uint32_t i = 0; i < array->count; i++, element += shape.size) {
      for (int t = 0; t < shape.textCount; t++) release(*TextAt(element, shape.texts[t]));
      // Owned string lists are freed one level deeper with the string-list shape: each text first,
      // then the list's array.
      for (int l = 0; l < shape.listCount; l++)
        ArrayFree(ListAt(element, shape.lists[l]), kStringListShape, release, depth + 1);
    }
    release(array->items);
  }
  *array = CountedArray{};
}

int TextCopy(char **destination, const char *source) {
  *destination = StrDuplicate(source);
  // A null source copies to null and succeeds; -1 comes only when duplicating a non-null source
  // fails.
  return *destination || !source ? 0 : -1;
}

int ArrayCopy(CountedArray *destination, const CountedArray *source, const ElementShape &shape,
              int depth);

// Copies one element whose owned pointers still point into the source: they
// are cleared first, so that a failure part-way leaves only owned blocks.
int ElementCopy(void *element, const void *source, const ElementShape &shape, int depth) {
  for (int t = 0; t < shape.textCount; t++) *TextAt(element, shape.texts[t]) = nullptr;
  for (int l = 0; l < shape.listCount; l++) *ListAt(element, shape.lists[l]) = CountedArray{};
  // Texts are copied before lists. Because every owned slot was already cleared, a failure leaves
  // only blocks that were copied here.
  for (int t = 0; t < shape.textCount; t++)
    if (TextCopy(TextAt(element, shape.texts[t]), TextIn(source, shape.texts[t])) != 0) return -1;
  for (int l = 0; l < shape.listCount; l++)
    if (ArrayCopy(ListAt(element, shape.lists[l]), ListIn(source, shape.lists[l]), kStringListShape,
                  depth + 1) != 0)
      return -1;
  return 0;
}

int ArrayCopy(CountedArray *destination, const CountedArray *source, const ElementShape &shape,
              int depth) {
  *destination = CountedArray{};
  if (!source->count || !source->items) return 0;  // a count without elements is empty
  if (depth >= kNestingLimit) return -1;
  void *items = MemCalloc(source->count, shape.size, 0);
  if (!items) return -1;
  // The memcpy brings over all inline fields. ElementCopy then replaces each owned pointer with a
  // fresh copy.
  memcpy(items, source->items, (size_t)source->count * shape.size);
  destination->count = source->count;
  destination->items = items;
  // Plain shapes own nothing, so the memcpy alone completes the copy.
  if (shape.textCount || shape.listCount) {
    char *element = static_cast<char *>(items);
    const char *from = static_cast<const char *>(source->items);
    for (uint32_t i = 0; i < source->count; i++, element += shape.size, from += shape.size) {
      if (ElementCopy(element, from, shape, depth) == 0) continue;
      // Elements after this one still point into the source: keep them out.
      destination->count = i + 1;
      // If element 2 of 5 fails, the count becomes 3. Elements 0 and 1 are complete, and element 2
      // holds only what it had copied before the failure, so all three can be freed safely.
      ArrayFree(destination, shape, HeapRelease, depth);
      return -1;
    }
  }
  return 0;
}

// ---- Typed values ------------------------------------------------------------

void ValueFree(TypedValue *value, BlockRelease release, int depth);
int ValueCopy(TypedValue *destination, const TypedValue *source, int depth);

void NestedFree(TypedValueList *list, BlockRelease release, int depth) {
  // The same depth limit as NestedCopy, which never builds a list this deep.
  if (!list || depth >= kNestingLimit) return;
  if (list->items) {
    for (uint32_t i = 0; i < list->count; i++) ValueFree(&list->items[i], release, depth + 1);
    release(list->items);
  }
  // The list header is itself a heap block and is released with the same function as its entries.
  release(list);
}

int NestedCopy(TypedValueList **destination, const TypedValueList *source, int depth) {
  *destination = nullptr;
  // A null source gives a null list with success, whereas an empty source gives an allocated,
  // empty list.
  if (!source) return 0;
  if (depth >= kNestingLimit) return -1;
  TypedValueList *list = static_cast<TypedValueList *>(MemCalloc(1, sizeof(TypedValueList), 0));
  if (!list) return -1;
  *destination = list;
  if (!source->count || !source->items) return 0;
  list->items = static_cast<TypedValue *>(MemCalloc(source->count, sizeof(TypedValue), 0));
  int failed = !list->items;
  // The count is set before copying so that NestedFree walks every slot if a copy fails part-way.
  if (!failed) list->count = source->count;
  for (uint32_t i = 0; !failed && i < source->count; i++)
    failed = ValueCopy(&list->items[i], &source->items[i], depth + 1) != 0;
  if (!failed) return 0;
  NestedFree(list, HeapRelease, depth);  // entries not reached are zero: nothing to free
  *destination = nullptr;
  return -1;
}

void ValueFree(TypedValue *value, BlockRelease release, int depth) {
  TypedPayload &payload = value->payload;
  // Counted-array types are recognised first, through their shape.
  if (const ElementShape *shape = ShapeOf(value->type)) {
    ArrayFree(&payload.array, *shape, release, depth);
  } else if (value->type == ValueString) {
    release(payload.text);
  } else if (value->type == ValueBlock24) {
    release(payload.block);
  } else if (value->type == ValueNested) {
    NestedFree(payload.list, release, depth);
  } else {
    return;  // inline payloads own nothing; types 11 and 16 are never copied
  }
  // The payload is zeroed so that freeing the value again finds nothing; the type is kept.
  payload = TypedPayload{};
}

int ValueCopy(TypedValue *destination, const TypedValue *source, int depth) {
  *destination = TypedValue{};
  // The destination was zeroed just before, so types with nothing to copy end with a zero payload.
  destination->type = source->type;
  TypedPayload &to = destination->payload;
  const TypedPayload &from = source->payload;
  int result = 0;
  switch (source->type) {
    case ValueInt: case ValueMetric: case ValueId: case ValueTextLoc: case ValueTextRange:
      // Inline types are copied by value and own no memory.
      to = from;
      break;
    case ValueString:
      result = TextCopy(&to.text, from.text);
      break;
    case ValueBlock24:
      // A block-24 payload is exactly 24 bytes and is duplicated whole; a null block copies to
      // null and succeeds.
      to.block = MemDuplicate(from.block, 24, 0);
      result = to.block || !from.block ? 0 : -1;
      break;
    case ValueNested:
      result = NestedCopy(&to.list, from.list, depth);
      break;
    default:
      if (const ElementShape *shape = ShapeOf(source->type))
        result = ArrayCopy(&to.array, &from.array, *shape, depth);
      break;  // types 11, 16 and unknown codes keep their type with a zero payload
  }
  // On failure even the type is cleared, so the caller holds nothing that would need freeing.
  if (result != 0) *destination = TypedValue{};
  return result;
}

// ---- Property lists ----------------------------------------------------------

void EntryFree(PropVal *entry, BlockRelease release) {
  // An entry with number 0 names its property by text and owns that text; for numbered entries the
  // name is not released.
  if (entry->prop.number == 0) release(entry->prop.name);
  entry->prop.name = nullptr;
  ValueFree(&entry->value, release, 0);
}

// The capacity of a list about to hold one more entry: 8, doubled until it
// exceeds the present count. 0 when that many entries cannot be addressed.
uint32_t GrownCapacity(uint32_t count) {
  // Examples: counts 0 to 7 give 8, a count of 8 gives 16, and a count of 20 gives 32.
  uint64_t capacity = 8;
  while (capacity <= count) capacity *= 2;
  // This check keeps the 32-bit byte size passed to MemRealloc from overflowing.
  return capacity * sizeof(PropVal) <= UINT32_MAX ? (uint32_t)capacity : 0;
}

int AppendEntry(PropValList *list, int32_t number, const TypedValue &copy) {
  uint32_t capacity = GrownCapacity(list->count);
  PropVal *items = capacity ? static_cast<PropVal *>(
                                  MemRealloc(list->items, capacity * (uint32_t)sizeof(PropVal), 0))
                            : nullptr;
  if (!items) return -1;
  list->items = items;
  // The new slot is zeroed before it is filled, and the list takes ownership of `copy`.
  PropVal &entry = items[list->count++];
  entry = PropVal{};
  entry.prop.number = number;
  entry.value = copy;
  return 0;
}

int SetValue(PropValList *list, int32_t number, const TypedValue &value) {
  if (!list) return -1;
  TypedValue copy;
  // The value is copied before the search, so a failed copy leaves the list untouched. Only the
  // first entry with this number is replaced; without one, the value is appended.
  if (ValueCopy(&copy, &value, 0) != 0) return -1;
  for (uint32_t i = 0; i < list->count; i++) {
    PropVal &entry = list->items[i];
    if (entry.prop.number != number) continue;
    EntryFree(&entry, HeapRelease);
    // The identity is rebuilt from the number alone, so no name is left behind.
    entry.prop = PropIdent{};
    entry.prop.number = number;
    entry.value = copy;
    return 0;
  }
  if (AppendEntry(list, number, copy) == 0) return 0;
  // A failed append leaves the copy with no owner, so it is freed here.
  ValueFree(&copy, HeapRelease, 0);
  return -1;
}

TypedValue MakeValue(int32_t type) {
  TypedValue value = {};
  value.type = type;
  return value;
}

// ---- Default lists -----------------------------------------------------------

struct DefaultParam {
  int32_t number;
  int32_t value;
};

// Each default is an integer-typed entry: a property number and its value, filled in this order.
const DefaultParam kOpenParams[] = {
    {1, 1},  {2, 1},  {14, 4}, {15, 4}, {16, 4}, {17, 4}, {18, 4}, {19, 4}, {20, 4},
    {21, 4}, {22, 4}, {23, 4}, {28, 4}, {24, 4}, {25, 4}, {4, 1},  {44, 0}};
const DefaultParam kSaveParams[] = {{4, 1}, {5, 0}, {8, 1}, {2, 1}};
// Property number of the extra entry that DefaultOpenParams adds when it is given a nonzero value.
const int32_t kOpenParamExtra = 29;

uint32_t FillIntEntry(PropValList *list, uint32_t index, DefaultParam param) {
  // An entry is written only inside the allocated count, but the returned index always advances.
  // That way surplus defaults show up as a mismatch in DefaultParamsCheckCount.
  if (index < list->count) {
    PropVal &entry = list->items[index];
    entry.prop.number = param.number;
    entry.value.type = ValueInt;
    entry.value.payload.intValue = param.value;
  }
  return index + 1;
}

uint32_t FillDefaults(PropValList *list, const DefaultParam *params, uint32_t count) {
  uint32_t filled = 0;
  // The result counts the defaults that were offered, not the entries actually written.
  for (uint32_t i = 0; i < count; i++) filled = FillIntEntry(list, filled, params[i]);
  return filled;
}

}  // namespace

// ---- Public face ---------------------------------------------------------------

int TypedValueCopy(TypedValue *destination, const TypedValue *source) {
  if (!destination) return -1;
  // A null source gives a zeroed destination and success.
  if (!source) {
    *destination = TypedValue{};
    return 0;
  }
  return ValueCopy(destination, source, 0);
}

void TypedValueFree(TypedValue *value) { TypedValueFreeWith(value, HeapRelease); }

void TypedValueFreeWith(TypedValue *value, BlockRelease release) {
  if (value) ValueFree(value, release, 0);
}

PropValList PropValListAlloc(uint32_t count) {
  PropValList list = {};
  // Count 0 allocates nothing. On allocation failure the count stays 0 and so agrees with the null
  // items.
  if (count == 0) return list;
  list.items = static_cast<PropVal *>(MemCalloc(count, sizeof(PropVal), 0));
  if (list.items) list.count = count;
  return list;
}

void PropValListFree(PropValList *list) { PropValListFreeWith(list, HeapRelease); }

void PropValListFreeWith(PropValList *list, BlockRelease release) {
  if (!list) return;
  if (list->items) {
    for (uint32_t i = 0; i < list->count; i++) EntryFree(&list->items[i], release);
    release(list->items);
  }
  *list = PropValList{};
}

int PropValListCopy(PropValList *destination, const PropValList *source) {
  *destination = PropValList{};
  // A null or empty source gives an empty destination and success.
  if (!source || !source->count || !source->items) return 0;
  *destination = PropValListAlloc(source->count);
  if (!destination->items) return -1;
  for (uint32_t i = 0; i < source->count; i++) {
    const PropVal &from = source->items[i];
    PropVal &to = destination->items[i];
    to.prop.number = from.prop.number;
    // A name is copied only for number-0 entries, matching EntryFree, which releases names only
    // there.
    int failed = from.prop.number == 0 && TextCopy(&to.prop.name, from.prop.name) != 0;
    if (!failed && ValueCopy(&to.value, &from.value, 0) == 0) continue;
    PropValListFree(destination);  // entries not reached are still zero
    return -1;
  }
  return 0;
}

int PropValListSet(PropValList *list, int32_t number, const TypedValue *value) {
  // A null value returns -1 and leaves the list as it was.
  return value ? SetValue(list, number, *value) : -1;
}

int PropValListSetString(PropValList *list, int32_t number, const char *text) {
  TypedValue value = MakeValue(ValueString);
  value.payload.text = const_cast<char *>(text);  // only read: the list stores a copy
  return SetValue(list, number, value);
}

int PropValListSetInt(PropValList *list, int32_t number, int32_t intValue) {
  TypedValue value = MakeValue(ValueInt);
  value.payload.intValue = intValue;
  return SetValue(list, number, value);
}

int PropValListSetMetric(PropValList *list, int32_t number, int32_t metric) {
  TypedValue value = MakeValue(ValueMetric);
  value.payload.metric = metric;
  return SetValue(list, number, value);
}

int PropValListSetStrings(PropValList *list, int32_t number, StringList strings) {
  TypedValue value = MakeValue(ValueStrings);
  // SetValue copies the strings, so the caller keeps ownership of `strings`.
  value.payload.strings = strings;
  return SetValue(list, number, value);
}

// Only 32-bit word arrays can hold status bits; an entry of another type is
// treated as no status entry rather than read as an array.
static const PropVal *StatusEntry(const PropValList *list) {
  // Number 3 is searched before number 1. The first entry found with a number decides, so if that
  // entry has the wrong type the search ends with no entry and number 1 is not tried.
  static const int32_t kStatusNumbers[] = {3, 1};
  for (int32_t number : kStatusNumbers) {
    for (uint32_t i = 0; i < list->count; i++) {
      const PropVal &entry = list->items[i];
      if (entry.prop.number != number) continue;
      int32_t type = entry.value.type;
      return type == ValueInts || type == ValueArray32 || type == ValueArray32B ? &entry : nullptr;
    }
  }
  return nullptr;
}

int PropValListCheckStatus(const PropValList *returnParams, int32_t statusBit) {
  const PropVal *entry = returnParams && returnParams->items ? StatusEntry(returnParams) : nullptr;
  if (!entry) {
    // A clear bit and a failure both return 0; only a failure sets HostErrorCode here.
    HostErrorCode = HostErrorNoStatus;
    return 0;
  }
  const IntList &words = entry->value.payload.ints;
  // Each word holds 32 bits. With two words, bits 0 to 63 are valid, and bit 40 is read from word
  // 1 at position 8.
  uint64_t bits = words.items ? 32ull * words.count : 0;
  if (statusBit < 0 || (uint64_t)statusBit >= bits) {
    HostErrorCode = HostErrorStatusBit;
    return 0;
  }
  return (int)(((uint32_t)words.items[statusBit / 32] >> (statusBit % 32)) & 1u);
}

void TextItemListFree(TextItemList *list) { TextItemListFreeWith(list, HeapRelease); }

void TextItemListFreeWith(TextItemList *list, BlockRelease release) {
  if (!list) return;
  if (list->items) {
    for (uint32_t i = 0; i < list->count; i++)
      if (list->items[i].type == TextItemString) release(list->items[i].text);
    release(list->items);
  }
  *list = TextItemList{};
}

int TextItemListCopy(TextItemList *destination, const TextItemList *source) {
  *destination = TextItemList{};
  if (!source || !source->count || !source->items) return 0;
  TextItem *items = static_cast<TextItem *>(MemCalloc(source->count, sizeof(TextItem), 0));
  if (!items) return -1;
  *destination = TextItemList{source->count, 0, items};
  for (uint32_t i = 0; i < source->count; i++) {
    const TextItem &from = source->items[i];
    items[i].offset = from.offset;
    items[i].type = from.type;
    if (from.type != TextItemString) {
      items[i].data = from.data;
    } else if (TextCopy(&items[i].text, from.text) != 0) {
      destination->count = i;  // the failed item holds nothing
      TextItemListFree(destination);
      return -1;
    }
  }
  return 0;
}

int CountedArrayCopy(CountedArray *destination, const CountedArray *source, uint32_t elementSize) {
  // A shape with no owned fields, so the copy is one flat block of count times elementSize bytes.
  const ElementShape shape = {elementSize, 0, 0, {}, {}};
  return source ? ArrayCopy(destination, source, shape, 0) : (*destination = CountedArray{}, 0);
}

void DefaultParamsCheckCount(uint32_t filled, uint32_t allocated) {
  // A mismatch between entries filled and entries allocated prints an error and ends in
  // FatalError.
  if (filled == allocated) return;
  ChannelPrintf(nullptr, "Error: Default params list has an incorrect number of items.\n");
  FatalError();
}

PropValList DefaultOpenParams(int32_t entry29) {
  const uint32_t base = sizeof kOpenParams / sizeof kOpenParams[0];
  // A nonzero entry29 adds one slot for the extra entry; 0 adds none, so the extra entry can never
  // carry the value 0.
  PropValList list = PropValListAlloc(entry29 ? base + 1 : base);
  // When allocation fails, the empty list is returned without the count check.
  if (!list.items) return list;
  // kOpenParams has 17 entries; with entry29 set the list holds 18, and `filled` must reach 18 to
  // pass the check.
  uint32_t filled = FillDefaults(&list, kOpenParams, base);
  if (entry29) filled = FillIntEntry(&list, filled, DefaultParam{kOpenParamExtra, entry29});
  DefaultParamsCheckCount(filled, list.count);
  return list;
}

PropValList DefaultSaveParams(void) {
  const uint32_t count = sizeof kSaveParams / sizeof kSaveParams[0];
  PropValList list = PropValListAlloc(count);
  if (!list.items) return list;
  DefaultParamsCheckCount(FillDefaults(&list, kSaveParams, count), list.count);
  return list;
}
