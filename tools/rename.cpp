// Renaming variable formats.
#include "tools/rename.h"

#include "runtime/hostapi.h"
#include "tools/hostdoc.h"
#include "tools/toolutil.h"
#include "util/indexedlist.h"
#include "util/memory.h"

// The text that FindListTable matches, as a prefix, against the first cell of a table's first row
// to recognise the rename table.
const char RenameListHeading[] = "Original Name";
// Two columns with these headings, as written by CreateNameListDocument.
const NameListShape RenameListShape = {2, {RenameListHeading, "New Name"}};

namespace {

// The messages passed to the list-table command, for a missing list and for the document and book
// confirmations.
const char kRenameListMissing[] = "The list of variable formats to convert could not be found.";
const char kConfirmDocument[] = "Are you sure you want to rename the variable formats?";
const char kConfirmBook[] =
    "Are you sure you want to rename the variable formats for all files in the book?";

}  // namespace

// The table is read once per document; renaming formats does not change it.
void RenameFormatsFromTable(uint32_t document, uint32_t listDocument, uint32_t table) {
  // The second column is read only when the first was read, so any failure of ReadTableColumn
  // (null) keeps the loop below from running.
  StrList *oldNames = document ? ReadTableColumn(listDocument, table, 0) : nullptr;
  StrList *newNames = oldNames ? ReadTableColumn(listDocument, table, 1) : nullptr;
  IndexedList rows;
  IndexedListInit(&rows, oldNames);
  for (uint32_t format = newNames ? HostGetId(0, document, PropFirstVariableFormat) : 0; format;
       format = HostGetId(document, format, PropNextVariableFormat)) {
    char *name = HostGetString(document, format, PropName);
    int row = name ? IndexedListPosition(&rows, name) : -1;  // the uppermost row naming it
    // Both columns hold one entry per row, "" for an empty cell, so a position in oldNames names
    // the same row in newNames.
    const char *newName = row >= 0 ? StrListGet(newNames, (uint32_t)row) : nullptr;
    // An empty new name leaves the format's name as it is.
    if (newName && *newName) HostSetString(document, format, PropName, newName);
    MemFree(name);
  }
  IndexedListRelease(&rows);
  StrListFree(oldNames);
  StrListFree(newNames);
}

namespace {

// Bundles the heading, messages and per-document callback that RunListTableCommand works from, for
// both document and book runs.
const ListTableCommand kRenameFromTable = {RenameListHeading, kRenameListMissing, kConfirmDocument,
                                           kConfirmBook, RenameFormatsFromTable};

}  // namespace

int CreateRenameDocument(uint32_t document) {
  // The same shape serves both commands; only the document or book mode passed differs.
  return CreateNameListDocument(&RenameListShape, document, DocumentCommand);
}

int CreateRenameDocumentBook(uint32_t book) {
  return CreateNameListDocument(&RenameListShape, book, BookCommand);
}

int RenameVariableFormats(uint32_t document) {
  return RunListTableCommand(&kRenameFromTable, document, DocumentCommand);
}

int RenameVariableFormatsBook(uint32_t book) {
  return RunListTableCommand(&kRenameFromTable, book, BookCommand);
}
