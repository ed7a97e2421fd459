// Shared tool utilities.
#include "tools/toolutil.h"

#include <cstring>

#include "runtime/hostapi.h"
#include "runtime/propval.h"
#include "tools/hostdoc.h"
#include "util/indexedlist.h"
#include "util/memory.h"
#include "util/path.h"
#include "util/print.h"
#include "util/str.h"

// Printed on the console by ReportListMemory.
const char ListMemoryMessage[] = "Couldn't allocate string list memory\n";
// Printed by ReadTableColumn when it discards a column read only in part.
const char ListUnreadMessage[] = "Couldn't read the list table; nothing was changed\n";

namespace {

// The name DocumentFileName gives a document without a path.
const char kUntitled[] = "Untitled";

}  // namespace

// ---- Strings -----------------------------------------------------------------------

void StrAppendGrow(char **string, const char *text) {
  // A null string stays null, so a failure earlier in a chain of appends is not hidden.
  if (!string || !*string) return;
  // The lengths are added in 64 bits so the sum cannot wrap; a size past UINT32_MAX counts as a
  // failed grow. A length of 10 and 3 more ask for 14 bytes.
  uint64_t length = StrLength(*string), more = StrLength(text);
  char *grown = length + more + 1 <= UINT32_MAX
                    ? static_cast<char *>(MemRealloc(*string, (uint32_t)(length + more + 1), 0))
                    : nullptr;
  if (!grown) {
    *string = static_cast<char *>(MemFree(*string));
    return;
  }
  // more + 1 copies the terminator too; a null text copies just "".
  memcpy(grown + length, text ? text : "", (size_t)more + 1);
  *string = grown;
}

void StrDropPrefix(char *string, uint32_t n) {
  uint32_t length = StrLength(string);
  if (!string || n > length) return;
  // memmove, since source and destination overlap. With "abcdef" and n 2, "cdef" and its
  // terminator move to the front; n equal to the length leaves "".
  memmove(string, string + n, (size_t)(length - n) + 1);
}

// ---- Name lists ----------------------------------------------------------------------

int CompareNames(const void *itemSlotA, const void *itemSlotB) {
  // The arguments point at list slots that each hold a string pointer, not at the strings.
  return StrCompare(*static_cast<char *const *>(itemSlotA), *static_cast<char *const *>(itemSlotB));
}

void ReportListMemory(void) { ChannelPrintf(nullptr, "%s", ListMemoryMessage); }

int AppendName(StrList *list, const char *name) {
  if (StrListAppend(list, name) == 0) return 0;
  ReportListMemory();
  return -1;
}

void DeleteFormatsByList(uint32_t document, StrList *names, int listed) {
  IndexedList index;
  IndexedListInit(&index, names);
  for (uint32_t format = HostGetId(0, document, PropFirstVariableFormat); format;) {
    // Read before the delete, since a deleted format's next cannot be asked for afterwards.
    uint32_t next = HostGetId(document, format, PropNextVariableFormat);  // before the delete
    char *name = HostGetString(document, format, PropName);
    // The ! on both sides makes the two sides plain truth values, so a format is deleted when its
    // being in the list matches `listed`. With listed 1 and the name in the list, !1 == !1 deletes
    // it.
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
    // The first pass sums the string items' lengths in 64 bits and notes whether there is any
    // string item at all.
    if (items->items[i].type != TextItemString) continue;
    length += StrLength(items->items[i].text);
    any = true;
  }
  // Null when no string item was found or the total would not fit in 32 bits.
  if (!any || length >= UINT32_MAX) return nullptr;
  char *joined = StrAlloc((uint32_t)length);
  if (!joined) return nullptr;
  char *end = joined;
  for (uint32_t i = 0; i < items->count; i++) {
    // Null texts are skipped, which matches the lengths they added in the first pass.
    if (items->items[i].type != TextItemString || !items->items[i].text) continue;
    size_t n = strlen(items->items[i].text);
    memcpy(end, items->items[i].text, n);
    end += n;
  }
  *end = '\0';
  return joined;
}

char *ParagraphText(uint32_t document, uint32_t paragraph) {
  // From offset 0 to TextOffsetEnd, so the whole paragraph is read.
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
  // A document without a path gets a copy of "Untitled", so the result is a new string the caller
  // frees.
  return name ? name : StrDuplicate(kUntitled);
}

char *BookFileName(uint32_t book) {
  // For id 0 the host is not asked at all.
  char *path = book ? HostGetString(0, book, PropName) : nullptr;
  char *name = PathFileName(path);
  MemFree(path);
  return name;
}

// ---- The open documents and the list tables ------------------------------------------------

StrList *ReadTableColumn(uint32_t document, uint32_t table, int column) {
  StrList *texts = StrListNew(1, 1);
  // When the list cannot be made, the loop below does not run and null is returned.
  if (!texts) ReportListMemory();
  HostErrorCode = 0;  // a failed read ends the row chain early or loses a cell's text
  for (uint32_t row = HostGetId(document, table, PropFirstRow); row && texts;
       row = HostGetId(document, row, PropNextRow)) {
    char *text = RowCellText(document, row, column);
    // A failed append frees the list and nulls it, which also ends the loop.
    if (AppendName(texts, text ? text : "") != 0) StrListFreeRef(&texts);
    MemFree(text);
  }
  // Any host error during the walk throws the whole column away rather than return part of it.
  if (texts && HostErrorCode != 0) {
    StrListFreeRef(&texts);
    ChannelPrintf(nullptr, "%s", ListUnreadMessage);
  }
  return texts;
}

char *RowCellText(uint32_t document, uint32_t row, int column) {
  uint32_t cell = row ? HostGetId(document, row, PropFirstCell) : 0;
  // Only column 1 steps to the next cell; any other value reads the first cell.
  if (cell && column == 1) cell = HostGetId(document, cell, PropNextCell);
  uint32_t paragraph = cell ? HostGetId(document, cell, PropFirstParagraph) : 0;
  return paragraph ? ParagraphText(document, paragraph) : nullptr;
}

uint32_t FindListTable(uint32_t document, const char *heading) {
  if (!document) return 0;
  for (uint32_t table = HostGetId(0, document, PropFirstTable); table;
       table = HostGetId(document, table, PropNextTable)) {
    uint32_t row = HostGetId(document, table, PropFirstRow);
    // A table without rows cannot be a list table and is passed over.
    if (!row) continue;
    char *text = RowCellText(document, row, 0);
    // A prefix match, so the heading cell may hold more text after the heading.
    int found = StrPrefix(text, heading);
    MemFree(text);
    if (found) return table;
  }
  return 0;
}

uint32_t FindListDocument(const char *heading) {
  // Open documents are tried in the host's order, and the first one holding a matching table wins.
  for (uint32_t document = HostGetId(0, 0, PropFirstOpenDoc); document;
       document = HostGetId(0, document, PropNextOpenDoc))
    if (FindListTable(document, heading)) return document;
  return 0;
}

int IsOpenDocument(uint32_t document) {
  if (!document) return 0;
  // Walks the session's open documents and compares ids; a zero id is rejected before any host
  // call.
  for (uint32_t open = HostGetId(0, 0, PropFirstOpenDoc); open;
       open = HostGetId(0, open, PropNextOpenDoc))
    if (open == document) return 1;
  return 0;
}

// Books are the only objects with components: any other object, and a closed
// book, reads its first component as 0. A book without files is passed over
// too, which costs nothing, since a book command would find nothing in it.
int IsOpenBook(uint32_t book) { return book && HostGetId(0, book, PropFirstComponent) != 0; }
