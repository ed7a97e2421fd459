// The keep list.
#include "tools/keeplist.h"

#include "runtime/hostapi.h"
#include "tools/bookwalk.h"
#include "tools/hostdoc.h"
#include "tools/output.h"
#include "tools/toolutil.h"
#include "tools/usage.h"

// The heading of the keep table's first cell; the remove command also looks for this text to find
// the open document that holds the list.
const char KeepListHeading[] = "Formats to Keep";
const NameListShape KeepListShape = {1, {KeepListHeading, nullptr}};

namespace {

const char kChooseTitle[] = "Choose a list type";
const char kKeepListMissing[] = "The list of variable formats to keep could not be found.";
const char kConfirmKeep[] = "Are you sure you want to keep only the variable formats listed?";

// The values are the positions of the three items offered by ChooseListType, so the host's answer
// maps straight onto them.
enum ListTypeChoice : int32_t { ListEmpty = 0, ListInUse = 1, ListAll = 2 };
// The number of rows the table gets when the user chooses the empty list.
const int32_t kEmptyListRows = 10;

// The user's list type: 0 and the choice, or -1 when the box was cancelled.
int ChooseListType(int32_t *choice) {
  // The items are writable arrays because the list holds char pointers, which string literals
  // cannot initialise.
  char empty[] = "Empty", inUse[] = "Variable Formats in Use", all[] = "All Variable Formats";
  char *items[] = {empty, inUse, all};
  StringList list = {3, 0, items};
  *choice = -1;
  // A non-zero answer from the host, or an index outside the three items, both count as
  // cancelling.
  if (HostChooseFromList(choice, kChooseTitle, &list, -1) != 0) return -1;
  return *choice >= ListEmpty && *choice <= ListAll ? 0 : -1;
}

// The heading cells, first cell first.
void WriteHeadings(uint32_t output, uint32_t table, const NameListShape *shape) {
  uint32_t row = HostGetId(output, table, PropFirstRow);
  uint32_t cell = row ? HostGetId(output, row, PropFirstCell) : 0;
  WriteCellText(output, cell, shape->headings[0]);
  // The second heading is written only for a two-column shape, and only when the first cell was
  // found.
  if (shape->columns == 2 && cell)
    WriteCellText(output, HostGetId(output, cell, PropNextCell), shape->headings[1]);
}

// One name per row into the first cell, from the row after `row` on: the
// last row written.
uint32_t WriteNameRows(uint32_t output, uint32_t row, const StrList *names) {
  // Stops when the names or the rows run out, whichever comes first. With no names, the row passed
  // in comes back unchanged; when the rows run out, 0 comes back.
  for (uint32_t i = 0; i < StrListCount(names) && row; i++) {
    row = HostGetId(output, row, PropNextRow);
    if (row) WriteCellText(output, HostGetId(output, row, PropFirstCell), StrListGet(names, i));
  }
  return row;
}

struct ListTableWalk {
  const ListTableCommand *command;
  uint32_t listDocument, table;
};

// A file the walk could not open arrives here as document 0, and apply receives it as it is.
void ListTableStepOnFile(uint32_t document, void *context) {
  ListTableWalk *walk = static_cast<ListTableWalk *>(context);
  walk->command->apply(document, walk->listDocument, walk->table);
}

// Both scopes ask the same confirmation.
const ListTableCommand kRemoveNonList = {KeepListHeading, kKeepListMissing, kConfirmKeep,
                                         kConfirmKeep, RemoveNonListFormats};

}  // namespace

int RunListTableCommand(const ListTableCommand *command, uint32_t target, CommandScope scope) {
  uint32_t listDocument = FindListDocument(command->heading);
  // A missing list is reported, but the command still counts as run to its end.
  if (!listDocument) {
    HostAlert(command->missingWarning, AlertWarning);
    return 1;
  }
  ListTableWalk walk = {command, listDocument, FindListTable(listDocument, command->heading)};
  const char *confirm = scope == BookCommand ? command->confirmBook : command->confirmDocument;
  // Declining the confirmation also answers 1, with nothing changed.
  if (HostAlert(confirm, AlertConfirm) != 0) return 1;
  if (scope == BookCommand)
    WalkBookFiles(target, StatusProcessing, ListTableStepOnFile, &walk, SavingVisit, listDocument);
  else
    command->apply(target, listDocument, walk.table);
  return 1;
}

int CreateNameListDocument(const NameListShape *shape, uint32_t target, CommandScope scope) {
  int32_t choice;
  if (ChooseListType(&choice) != 0) return 0;
  uint32_t table;
  if (choice == ListEmpty) {
    uint32_t output = OpenOutputDocument();
    if (CreateOutputTable(output, shape->columns, kEmptyListRows, &table) != 0) return 0;
    if (table) WriteHeadings(output, table, shape);
    return 1;
  }
  UsageLists lists = UsageListsNew();
  if (scope == BookCommand)
    WalkBookFiles(target, StatusExamining, UsageScanStep, &lists, ReadOnlyVisit, 0);
  else
    CollectVariableFormatUsage(target, lists.used, lists.notUsed);
  uint32_t used = StrListCount(lists.used);
  // For example, 3 formats in use and 2 unused give 5 rows for the full list and 3 for the in-use
  // list. With none in use, one extra row is added, so the in-use list still gets a row.
  uint32_t rows = used + (choice == ListAll ? StrListCount(lists.notUsed) : 0) + (used ? 0 : 1);
  uint32_t output = OpenOutputDocument();
  // Even when the command ends at once, any table the host made is still filled before 0 is
  // returned.
  int endedAtOnce = CreateOutputTable(output, shape->columns, (int32_t)rows, &table) != 0;
  if (table) {
    WriteHeadings(output, table, shape);
    // Starting at the heading row puts the first name in the second row, and the unused names
    // follow the last row holding a name in use.
    uint32_t row = WriteNameRows(output, HostGetId(output, table, PropFirstRow), lists.used);
    if (choice == ListAll) WriteNameRows(output, row, lists.notUsed);
  }
  UsageListsFree(&lists);
  return endedAtOnce ? 0 : 1;
}

// The table is read once, before anything is deleted: the list the user
// confirmed, which deleting a format whose variables stand in a cell of it
// cannot change under the walk.
void RemoveNonListFormats(uint32_t document, uint32_t listDocument, uint32_t table) {
  // A document of 0, or a table that could not be read, deletes nothing.
  StrList *texts = document ? ReadTableColumn(listDocument, table, 0) : nullptr;
  if (!texts) return;
  DeleteFormatsByList(document, texts, 0);
  StrListFree(texts);
}

int CreateVariableFormatList(uint32_t document) {
  return CreateNameListDocument(&KeepListShape, document, DocumentCommand);
}

int CreateVariableFormatListBook(uint32_t book) {
  return CreateNameListDocument(&KeepListShape, book, BookCommand);
}

int RemoveNonlistVariableFormats(uint32_t document) {
  return RunListTableCommand(&kRemoveNonList, document, DocumentCommand);
}

int RemoveNonlistVariableFormatsBook(uint32_t book) {
  return RunListTableCommand(&kRemoveNonList, book, BookCommand);
}
