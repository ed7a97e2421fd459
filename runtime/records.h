// The records exchanged with the host. The host reads and writes them through
// the pointers the runtime passes, so every size and offset below is part of
// the binary interface (64-bit pointers, little-endian integers) and is
// checked at compile time. Types and constants only: the host includes this
// header too.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Text locations --------------------------------------------------------

enum : int32_t { TextOffsetEnd = 0x50000000 };  // an offset meaning "end of the object"

struct TextLoc {
  uint32_t objectId;  // a paragraph
  int32_t offset;
};

struct TextRange {
  TextLoc start;
  TextLoc end;
};

// ---- Counted arrays ----------------------------------------------------------
// An unsigned count, 4 reserved bytes, then a pointer to the elements. All of
// them share this header, so code that only moves elements can use CountedArray.

struct CountedArray {
  uint32_t count;
  uint32_t reserved;
  void *items;
};

struct StringList {
  uint32_t count;
  uint32_t reserved;
  char **items;
};

struct IntList {
  uint32_t count;
  uint32_t reserved;
  int32_t *items;
};

struct MetricList {
  uint32_t count;
  uint32_t reserved;
  int32_t *items;  // 16.16 fixed-point points
};

// ---- Typed values ----------------------------------------------------------

enum ValueType : int32_t {
  ValueInt = 1,
  ValueMetric = 2,
  ValueString = 3,
  ValueId = 4,
  ValueInts = 5,           // IntList
  ValueStrings = 6,        // StringList
  ValueArray64 = 7,        // counted array of 8-byte elements
  ValueTextDataItems = 8,  // counted array of TextDataItem
  ValueTextLoc = 9,
  ValueTextRange = 10,
  ValueType11 = 11,        // carries no payload the runtime copies
  ValueArray64B = 12,      // counted array of 8-byte elements
  ValueArray32 = 13,       // counted array of 32-bit elements
  ValueBytes = 14,         // counted array of bytes
  ValueArray32B = 15,      // counted array of 32-bit elements
  ValueType16 = 16,        // carries no payload the runtime copies
  ValueRecords17 = 17,     // counted array of ValueRecord17
  ValueRecords18 = 18,     // counted array of ValueRecord18
  ValueBlock24 = 19,       // pointer to a 24-byte block of plain data
  ValueNested = 20,        // pointer to a TypedValueList
  ValueRecords21 = 21,     // counted array of ValueRecord21
  ValueRecords22 = 22,     // counted array of ValueRecord22
};

// Element of a value of type 8.
struct TextDataItem {
  uint8_t before[8];
  char *text;
  uint8_t after[8];
};

struct ValueRecord17 {
  char *text1;
  uint8_t data[16];
  StringList list1;
  StringList list2;
  char *text2;
  char *text3;
};

struct ValueRecord18 {
  char *text;
  StringList list;
  uint8_t data[8];
};

struct ValueRecord21 {
  char *text;
  StringList list1;
  StringList list2;
  uint8_t data[8];
};

struct ValueRecord22 {
  uint8_t data[8];
  StringList list;
};

struct TypedValueList;

union TypedPayload {
  int32_t intValue;       // 1
  int32_t metric;         // 2
  char *text;             // 3
  uint32_t id;            // 4
  IntList ints;           // 5
  StringList strings;     // 6
  CountedArray array;     // 7, 8, 12 to 15, 17, 18, 21, 22
  TextLoc loc;            // 9
  TextRange range;        // 10
  void *block;            // 19
  TypedValueList *list;   // 20
  uint8_t raw[16];
};

struct TypedValue {
  int32_t type;  // ValueType
  int32_t reserved;
  TypedPayload payload;
};

// Payload of a value of type 20.
struct TypedValueList {
  uint32_t count;
  uint32_t reserved;
  TypedValue *items;
};

// ---- Property values -------------------------------------------------------

// A property is named by its number, or by a name when the number is 0.
struct PropIdent {
  int32_t number;
  int32_t reserved;
  char *name;
};

struct PropVal {
  PropIdent prop;
  TypedValue value;
};

struct PropValList {
  uint32_t count;
  uint32_t reserved;
  PropVal *items;
};

// ---- Text items ------------------------------------------------------------

enum : int32_t { TextItemString = 1 };  // the item type whose payload is a text

struct TextItem {
  int32_t offset;
  int32_t type;
  union {
    char *text;    // type TextItemString
    int64_t data;  // every other type
  };
};

struct TextItemList {
  uint32_t count;
  uint32_t reserved;
  TextItem *items;
};

// ---- Records of the notification sink ----------------------------------------

// Filled by the sink's CMSCommand for the host.
struct CmsResult {
  uint64_t value;
  char *text;
  uint32_t count;
  uint32_t reserved;
  int32_t *items;  // count 32-bit integers
};

// Filled by the sink's GetResource; the block comes from CoTaskMemAlloc and
// the host frees it.
struct ResourceBlock {
  uint32_t size;
  uint32_t reserved;
  void *data;
};

// What ClientNotify receives in place of the text for notification 75: the
// text split at every byte 30, the first six pieces in `texts`, the rest in
// `more`.
enum : int32_t { NoteSplitText = 75 };

struct SplitNotification {
  char *texts[6];
  StringList more;
};

// ---- The layout, checked ---------------------------------------------------

#define QUILLON_LAYOUT(type, size) static_assert(sizeof(type) == (size), #type " size")
#define QUILLON_OFFSET(type, field, at) \
  static_assert(offsetof(type, field) == (at), #type "." #field " offset")

QUILLON_LAYOUT(TextLoc, 8);
QUILLON_OFFSET(TextLoc, offset, 4);
QUILLON_LAYOUT(TextRange, 16);
QUILLON_OFFSET(TextRange, end, 8);
QUILLON_LAYOUT(CountedArray, 16);
QUILLON_OFFSET(CountedArray, items, 8);
QUILLON_LAYOUT(StringList, 16);
QUILLON_OFFSET(StringList, items, 8);
QUILLON_LAYOUT(IntList, 16);
QUILLON_OFFSET(IntList, items, 8);
QUILLON_LAYOUT(MetricList, 16);
QUILLON_OFFSET(MetricList, items, 8);
QUILLON_LAYOUT(TextDataItem, 24);
QUILLON_OFFSET(TextDataItem, text, 8);
QUILLON_OFFSET(TextDataItem, after, 16);
QUILLON_LAYOUT(ValueRecord17, 72);
QUILLON_OFFSET(ValueRecord17, data, 8);
QUILLON_OFFSET(ValueRecord17, list1, 24);
QUILLON_OFFSET(ValueRecord17, list2, 40);
QUILLON_OFFSET(ValueRecord17, text2, 56);
QUILLON_OFFSET(ValueRecord17, text3, 64);
QUILLON_LAYOUT(ValueRecord18, 32);
QUILLON_OFFSET(ValueRecord18, list, 8);
QUILLON_OFFSET(ValueRecord18, data, 24);
QUILLON_LAYOUT(ValueRecord21, 48);
QUILLON_OFFSET(ValueRecord21, list1, 8);
QUILLON_OFFSET(ValueRecord21, list2, 24);
QUILLON_OFFSET(ValueRecord21, data, 40);
QUILLON_LAYOUT(ValueRecord22, 24);
QUILLON_OFFSET(ValueRecord22, list, 8);
QUILLON_LAYOUT(TypedPayload, 16);
QUILLON_LAYOUT(TypedValue, 24);
QUILLON_OFFSET(TypedValue, payload, 8);
QUILLON_LAYOUT(TypedValueList, 16);
QUILLON_OFFSET(TypedValueList, items, 8);
QUILLON_LAYOUT(PropIdent, 16);
QUILLON_OFFSET(PropIdent, name, 8);
QUILLON_LAYOUT(PropVal, 40);
QUILLON_OFFSET(PropVal, value, 16);
static_assert(offsetof(PropVal, value) + offsetof(TypedValue, payload) == 24, "PropVal payload offset");
QUILLON_LAYOUT(PropValList, 16);
QUILLON_OFFSET(PropValList, items, 8);
QUILLON_LAYOUT(TextItem, 16);
QUILLON_OFFSET(TextItem, type, 4);
QUILLON_OFFSET(TextItem, text, 8);
QUILLON_LAYOUT(TextItemList, 16);
QUILLON_OFFSET(TextItemList, items, 8);
QUILLON_LAYOUT(CmsResult, 32);
QUILLON_OFFSET(CmsResult, text, 8);
QUILLON_OFFSET(CmsResult, count, 16);
QUILLON_OFFSET(CmsResult, items, 24);
QUILLON_LAYOUT(ResourceBlock, 16);
QUILLON_OFFSET(ResourceBlock, data, 8);
QUILLON_LAYOUT(SplitNotification, 64);
QUILLON_OFFSET(SplitNotification, more, 48);

#undef QUILLON_LAYOUT
#undef QUILLON_OFFSET
