// Renaming variable formats.
#include "tools/rename.h"

#include "runtime/hostapi.h"
#include "tools/hostdoc.h"
#include "tools/toolutil.h"

const char RenameListHeading[] = "Original Name";
const NameListShape RenameListShape = {2, {RenameListHeading, "New Name"}};

namespace {

const char kRenameListMissing[] = "The list of variable formats to convert could not be found.";
const char kConfirmDocument[] = "Are you sure you want to rename the variable formats?";
const char kConfirmBook[] =
    "Are you sure you want to rename the variable formats for all files in the book?";

// The new name of the uppermost row naming `name`: 1 and the text (null
// for no text) in *newName, or 0 when no row names it.
int FindNewName(uint32_t listDocument, uint32_t table, const char *name, char **newName) {
  *newName = nullptr;
  for (uint32_t row = HostGetId(listDocument, table, PropFirstRow); row;
       row = HostGetId(listDocument, row, PropNextRow)) {
    char *oldName = RowCellText(listDocument, row, 0);
    int match = StrEqual(oldName, name);
    MemFree(oldName);
    if (match) {
      *newName = RowCellText(listDocument, row, 1);
      return 1;
    }
  }
  return 0;
}

}  // namespace

void RenameFormatsFromTable(uint32_t document, uint32_t listDocument, uint32_t table) {
  if (!document) return;
  for (uint32_t format = HostGetId(0, document, PropFirstVariableFormat); format;
       format = HostGetId(document, format, PropNextVariableFormat)) {
    char *name = HostGetString(document, format, PropName);
    char *newName;
    if (FindNewName(listDocument, table, name, &newName) && newName && *newName)
      HostSetString(document, format, PropName, newName);
    MemFree(newName);
    MemFree(name);
  }
}

namespace {

const ListTableCommand kRenameFromTable = {RenameListHeading, kRenameListMissing, kConfirmDocument,
                                           kConfirmBook, RenameFormatsFromTable};

}  // namespace

int CreateRenameDocument(uint32_t document) {
  return CreateNameListDocument(&RenameListShape, document, 0);
}

int CreateRenameDocumentBook(uint32_t book) {
  return CreateNameListDocument(&RenameListShape, book, 1);
}

int RenameVariableFormats(uint32_t document) {
  return RunListTableCommand(&kRenameFromTable, document, 0);
}

int RenameVariableFormatsBook(uint32_t book) {
  return RunListTableCommand(&kRenameFromTable, book, 1);
}
