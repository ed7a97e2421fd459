// What the commands share: growing strings, name lists and their order, the
// text of a paragraph, the file names shown for documents and books, and the
// search for the list tables that the keep-list and rename commands read
// back.
//
// Strings are zero-terminated byte strings in the process encoding; those
// returned as new belong to the caller (MemFree).
#pragma once

#include <cstdint>

#include "runtime/records.h"
#include "util/strlist.h"

// The console line of a name list that could not take a name.
extern const char ListMemoryMessage[];  // "Couldn't allocate string list memory\n"
void ReportListMemory(void);            // prints it on the console

// ---- Strings ---------------------------------------------------------------

// Appends text to the heap string *string, growing it with MemRealloc. When
// that fails the string is freed and *string becomes null; a null string
// stays null, so a failure earlier in a chain of appends is not hidden.
void StrAppendGrow(char **string, const char *text);
// Removes the first n bytes in place; n beyond the length changes nothing.
void StrDropPrefix(char *string, uint32_t n);

// ---- Name lists --------------------------------------------------------------

// The order of every name list (for StrListSort): byte-wise, unsigned, a
// missing item counting as empty; capitals sort before small letters.
int CompareNames(const void *itemSlotA, const void *itemSlotB);
// Appends a copy of name, writing ListMemoryMessage to the console when the
// list cannot take it: 0, or -1 on failure.
int AppendName(StrList *list, const char *name);

// Deletes each variable format of the document whose name `names` holds
// (listed 1) or does not hold (listed 0). A format whose name cannot be read
// is kept.
void DeleteFormatsByList(uint32_t document, StrList *names, int listed);

// ---- Host text and names -----------------------------------------------------

// The string items of a text item list joined in order; null when it holds none.
char *TextItemsToString(const TextItemList *items);
// The text of a paragraph (string items only); null for one without text.
char *ParagraphText(uint32_t document, uint32_t paragraph);
// The last component of a path, or null when no path can be made of it.
char *PathFileName(const char *path);
// The document's file name without folders; "Untitled" when it has no path.
char *DocumentFileName(uint32_t document);
// The book's file name without folders; null when it has no path.
char *BookFileName(uint32_t book);

// ---- The open documents and the list tables -----------------------------------

// The first open document, in the host's order, holding a table whose
// heading cell begins with `heading`; 0 when there is none.
uint32_t FindListDocument(const char *heading);
// The first such table of the document, or 0.
uint32_t FindListTable(uint32_t document, const char *heading);
// 1 when the document is among the session's open documents.
int IsOpenDocument(uint32_t document);
// 1 when the id names an open book that has files.
int IsOpenBook(uint32_t book);

// The text of the first paragraph of a row's first cell (column 0) or of
// the cell after it (column 1): a new string, or null when the cell or its
// text is missing.
char *RowCellText(uint32_t document, uint32_t row, int column);
// That text of every row of the table, the heading row first, "" for a row
// without one; the table read once. Null when memory ran out or a read of
// the host failed (each reported on the console): a column read only in
// part cannot be judged by.
extern const char ListUnreadMessage[];  // "Couldn't read the list table; nothing was changed\n"
StrList *ReadTableColumn(uint32_t document, uint32_t table, int column);
