// Shared tool utilities.
#include "tools/toolutil.h"

#include <cstring>

#include "runtime/hostapi.h"
#include "runtime/propval.h"
#include "tools/hostdoc.h"
#include "util/memory.h"
#include "util/path.h"
#include "util/print.h"
#include "util/str.h"

const char ListMemoryMessage[] = "Couldn't allocate string list memory\n";

namespace {

const char kUntitled[] = "Untitled";
const uint32_t kIndexMinimum = 16;  // slots of the smallest index

// ---- The name index ----------------------------------------------------------------
// Open addressing with linear probing. A removed entry leaves a marker that
// lookups step over and adds reuse; the table grows at half load.

const char kRemovedMark = 0;
const char *const kRemoved = &kRemovedMark;

uint32_t HashName(const char *name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const unsigned char *c = (const unsigned char *)(name ? name : ""); *c; c++)
    hash = (hash ^ *c) * 16777619u;
  return hash;
}

// The slot that holds the name, or the slot where it would go (the first
// removed marker on its way, else the empty slot that ends the probe).
uint32_t ProbeSlot(const NameIndex *index, const char *name, bool *found) {
  uint32_t mask = index->capacity - 1, slot = HashName(name) & mask, reusable = UINT32_MAX;
  for (;; slot = (slot + 1) & mask) {
    const char *at = index->names[slot];
    if (!at) break;
    if (at == kRemoved) {
      if (reusable == UINT32_MAX) reusable = slot;
    } else if (StrEqual(at, name)) {
      *found = true;
      return slot;
    }
  }
  *found = false;
  return reusable != UINT32_MAX ? reusable : slot;
}

int Rehash(NameIndex *index, uint32_t capacity) {
  NameIndex grown = {};
  grown.names = static_cast<const char **>(MemCalloc(capacity, sizeof(char *), 0));
  grown.values = static_cast<uint32_t *>(MemCalloc(capacity, sizeof(uint32_t), 0));
  if (!grown.names || !grown.values) {
    MemFree(grown.names);
    MemFree(grown.values);
    return -1;
  }
  grown.capacity = capacity;
  for (uint32_t i = 0; i < index->capacity; i++) {
    const char *name = index->names[i];
    if (!name || name == kRemoved) continue;
    bool found;
    uint32_t slot = ProbeSlot(&grown, name, &found);
    grown.names[slot] = name;
    grown.values[slot] = index->values[i];
    grown.used++;
  }
  NameIndexFree(index);
  *index = grown;
  return 0;
}

uint32_t CapacityFor(uint32_t expected) {
  uint32_t capacity = kIndexMinimum;
  while (capacity / 2 <= expected && capacity < 0x40000000u) capacity *= 2;
  return capacity;
}

}  // namespace

// ---- Strings -----------------------------------------------------------------------

void StrAppendGrow(char **string, const char *text) {
  if (!string || !*string) return;
  uint64_t length = StrLength(*string), more = StrLength(text);
  char *grown = length + more + 1 <= UINT32_MAX
                    ? static_cast<char *>(MemRealloc(*string, (uint32_t)(length + more + 1), 0))
                    : nullptr;
  if (!grown) {
    *string = static_cast<char *>(MemFree(*string));
    return;
  }
  memcpy(grown + length, text ? text : "", (size_t)more + 1);
  *string = grown;
}

void StrDropPrefix(char *string, uint32_t n) {
  uint32_t length = StrLength(string);
  if (!string || n > length) return;
  memmove(string, string + n, (size_t)(length - n) + 1);
}

// ---- Name lists ----------------------------------------------------------------------

int CompareNames(const void *itemSlotA, const void *itemSlotB) {
  return StrCompare(*static_cast<char *const *>(itemSlotA), *static_cast<char *const *>(itemSlotB));
}

void ReportListMemory(void) { ChannelPrintf(nullptr, "%s", ListMemoryMessage); }

int AppendName(StrList *list, const char *name) {
  if (StrListAppend(list, name) == 0) return 0;
  ReportListMemory();
  return -1;
}

int NameIndexInit(NameIndex *index, uint32_t expected) {
  *index = NameIndex{};
  return Rehash(index, CapacityFor(expected));
}

void NameIndexFree(NameIndex *index) {
  MemFree(index->names);
  MemFree(index->values);
  *index = NameIndex{};
}

int NameIndexFind(const NameIndex *index, const char *name, uint32_t *value) {
  if (!index->capacity) return 0;
  bool found;
  uint32_t slot = ProbeSlot(index, name, &found);
  if (found && value) *value = index->values[slot];
  return found;
}

int NameIndexAdd(NameIndex *index, const char *name, uint32_t value) {
  if (!index->capacity || !name) return -1;
  if ((index->used + 1) * 2 > index->capacity && Rehash(index, index->capacity * 2) != 0) {
    NameIndexFree(index);  // an index missing a name would give wrong answers
    return -1;
  }
  bool found;
  uint32_t slot = ProbeSlot(index, name, &found);
  if (!found && !index->names[slot]) index->used++;  // a reused marker was counted already
  index->names[slot] = name;
  index->values[slot] = value;
  return 0;
}

void NameIndexRemove(NameIndex *index, const char *name) {
  if (!index->capacity) return;
  bool found;
  uint32_t slot = ProbeSlot(index, name, &found);
  if (found) index->names[slot] = kRemoved;
}

int NameIndexAddList(NameIndex *index, const StrList *list) {
  for (uint32_t i = 0; i < StrListCount(list); i++) {
    const char *name = StrListGet(list, i);
    if (!NameIndexFind(index, name, nullptr) && NameIndexAdd(index, name, i) != 0) return -1;
  }
  return 0;
}

void IndexedListInit(IndexedList *indexed, StrList *list) {
  indexed->list = list;
  if (NameIndexInit(&indexed->index, StrListCount(list)) != 0 ||
      NameIndexAddList(&indexed->index, list) != 0)
    NameIndexFree(&indexed->index);
}

void IndexedListRelease(IndexedList *indexed) { NameIndexFree(&indexed->index); }

int IndexedListHas(const IndexedList *indexed, const char *name) {
  if (indexed->index.capacity) return NameIndexFind(&indexed->index, name, nullptr);
  return StrListFind(indexed->list, name) >= 0;
}

int IndexedListPosition(const IndexedList *indexed, const char *name) {
  if (!indexed->index.capacity) return StrListFind(indexed->list, name);
  uint32_t position;
  return NameIndexFind(&indexed->index, name, &position) ? (int)position : -1;
}

int IndexedListAdd(IndexedList *indexed, const char *name) {
  StrList *list = indexed->list;
  // Room grows by half again rather than by one slot, so that a long list is
  // not copied on every append; when that fails the append tries one slot.
  if (list && list->count == list->capacity)
    StrListReserve(list, list->capacity + list->capacity / 2 + 1);
  if (AppendName(list, name) != 0) return -1;
  uint32_t last = StrListCount(list) - 1;
  if (indexed->index.capacity && !NameIndexFind(&indexed->index, name, nullptr))
    NameIndexAdd(&indexed->index, StrListGet(list, last), last);
  return 0;
}

void IndexedListRemove(IndexedList *indexed, const char *name) {
  int at = StrListFind(indexed->list, name);
  if (at < 0) return;
  NameIndexRemove(&indexed->index, name);  // before the list frees the string it points at
  StrListRemove(indexed->list, (uint32_t)at);
}

void DeleteFormatsByList(uint32_t document, StrList *names, int listed) {
  IndexedList index;
  IndexedListInit(&index, names);
  for (uint32_t format = HostGetId(0, document, PropFirstVariableFormat); format;) {
    uint32_t next = HostGetId(document, format, PropNextVariableFormat);  // before the delete
    char *name = HostGetString(document, format, PropName);
    if (name && !IndexedListHas(&index, name) == !listed) HostDeleteObject(document, format);
    MemFree(name);
    format = next;
  }
  IndexedListRelease(&index);
}

// ---- Host text and names ---------------------------------------------------------------

char *TextItemsToString(const TextItemList *items) {
  uint64_t length = 0;
  bool any = false;
  for (uint32_t i = 0; items && i < items->count; i++) {
    if (items->items[i].type != TextItemString) continue;
    length += StrLength(items->items[i].text);
    any = true;
  }
  if (!any || length >= UINT32_MAX) return nullptr;
  char *joined = StrAlloc((uint32_t)length);
  if (!joined) return nullptr;
  char *end = joined;
  for (uint32_t i = 0; i < items->count; i++) {
    if (items->items[i].type != TextItemString || !items->items[i].text) continue;
    size_t n = strlen(items->items[i].text);
    memcpy(end, items->items[i].text, n);
    end += n;
  }
  *end = '\0';
  return joined;
}

char *ParagraphText(uint32_t document, uint32_t paragraph) {
  TextRange range = {{paragraph, 0}, {paragraph, TextOffsetEnd}};
  TextItemList items = HostGetText(document, &range, TextItemString);
  char *text = TextItemsToString(&items);
  TextItemListFree(&items);
  return text;
}

char *PathFileName(const char *path) {
  Path *object = PathFromString(path, nullptr, PathKindPlatform);
  char *name = object ? PathBaseName(object) : nullptr;
  PathFree(object);
  return name;
}

char *DocumentFileName(uint32_t document) {
  char *name = BookFileName(document);  // a document's path is read the same way
  return name ? name : StrDuplicate(kUntitled);
}

char *BookFileName(uint32_t book) {
  char *path = book ? HostGetString(0, book, PropName) : nullptr;
  char *name = PathFileName(path);
  MemFree(path);
  return name;
}

// ---- The open documents and the list tables ------------------------------------------------

StrList *ReadTableColumn(uint32_t document, uint32_t table, int column) {
  StrList *texts = StrListNew(1, 1);
  if (!texts) ReportListMemory();
  for (uint32_t row = HostGetId(document, table, PropFirstRow); row && texts;
       row = HostGetId(document, row, PropNextRow)) {
    char *text = RowCellText(document, row, column);
    if (AppendName(texts, text ? text : "") != 0) StrListFreeRef(&texts);
    MemFree(text);
  }
  return texts;
}

char *RowCellText(uint32_t document, uint32_t row, int column) {
  uint32_t cell = row ? HostGetId(document, row, PropFirstCell) : 0;
  if (cell && column == 1) cell = HostGetId(document, cell, PropNextCell);
  uint32_t paragraph = cell ? HostGetId(document, cell, PropFirstParagraph) : 0;
  return paragraph ? ParagraphText(document, paragraph) : nullptr;
}

uint32_t FindListTable(uint32_t document, const char *heading) {
  if (!document) return 0;
  for (uint32_t table = HostGetId(0, document, PropFirstTable); table;
       table = HostGetId(document, table, PropNextTable)) {
    uint32_t row = HostGetId(document, table, PropFirstRow);
    if (!row) continue;
    char *text = RowCellText(document, row, 0);
    int found = StrPrefix(text, heading);
    MemFree(text);
    if (found) return table;
  }
  return 0;
}

uint32_t FindListDocument(const char *heading) {
  for (uint32_t document = HostGetId(0, 0, PropFirstOpenDoc); document;
       document = HostGetId(0, document, PropNextOpenDoc))
    if (FindListTable(document, heading)) return document;
  return 0;
}

int IsOpenDocument(uint32_t document) {
  if (!document) return 0;
  for (uint32_t open = HostGetId(0, 0, PropFirstOpenDoc); open;
       open = HostGetId(0, open, PropNextOpenDoc))
    if (open == document) return 1;
  return 0;
}
