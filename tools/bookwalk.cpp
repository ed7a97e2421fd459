// Book component traversal.
#include "tools/bookwalk.h"

#include "runtime/hostapi.h"
#include "runtime/propval.h"
#include "tools/hostdoc.h"
#include "tools/toolutil.h"
#include "util/console.h"
#include "util/idlist.h"
#include "util/memory.h"
#include "util/str.h"

const char StatusExamining[] = "Examining: ";
const char StatusRemovingUnused[] = "Removing Unused Formats: ";
const char StatusProcessing[] = "Processing: ";

namespace {

const char kOpenFailed[] = "Could not open file:";

struct OpenParam {
  int32_t code, value;
};

// The host's codes and values, in the order the host expects them.
const OpenParam kBookFileOpenParams[] = {{5, 0},  {2, 0},  {3, 1},  {23, 1}, {28, 1},
                                         {22, 1}, {25, 1}, {36, 3}, {24, 11}};

// The documents open before a file's open. When they cannot all be noted
// (memory ran out, or a read of the chain failed and ended it early, twice),
// every document counts as already open: a document is then left open
// rather than closed with changes the user may not have saved.
struct OpenDocuments {
  IdList ids;
  bool known;
};

// One reading of the chain of open documents: false when it failed.
bool ReadOpenDocuments(IdList *ids) {
  HostErrorCode = 0;
  for (uint32_t document = HostGetId(0, 0, PropFirstOpenDoc); document;
       document = HostGetId(0, document, PropNextOpenDoc)) {
    if (IdListAppend(ids, document) != 0) return false;
  }
  return HostErrorCode == 0;
}

OpenDocuments NoteOpenDocuments() {
  OpenDocuments open = {{}, true};
  for (int attempt = 0; attempt < 2; attempt++) {
    IdListFree(&open.ids);
    if (ReadOpenDocuments(&open.ids)) return open;
  }
  open.known = false;
  return open;
}

bool WasOpen(const OpenDocuments &open, uint32_t document) {
  return !open.known || IdListHas(&open.ids, document);
}

// Opens the file with the book's parameters: the document, or 0.
uint32_t OpenBookFile(const char *path) {
  PropValList params = {};
  PropValList *returned = nullptr;
  uint32_t document = 0;
  if (BookFileOpenParams(&params) == 0) document = HostOpenDocument(path, &params, &returned);
  if (!document) {
    ConsoleWrite(kOpenFailed);
    ConsoleWrite(path ? path : "");
    ConsoleWrite("\n");
  }
  PropValListFree(&params);
  PropValListFree(returned);
  return document;
}

// A file the walk opened is closed when it is done with, and a close the
// host refused is asked for once more.
void CloseWalkFile(uint32_t document) {
  if (HostCloseDocument(document, CloseDiscarding) != 0)
    HostCloseDocument(document, CloseDiscarding);
}

void ShowOnStatusLine(uint32_t book, const char *prefix, const char *path) {
  char *line = StrDuplicate(prefix);
  char *name = PathFileName(path);
  StrAppendGrow(&line, name);
  HostSetString(0, book, PropStatusLine, line ? line : prefix);
  MemFree(name);
  MemFree(line);
}

void VisitFile(uint32_t book, uint32_t component, const char *statusPrefix, WalkStep step,
               void *context, VisitMode mode, uint32_t passOver) {
  char *path = HostGetString(book, component, PropName);
  OpenDocuments before = NoteOpenDocuments();
  uint32_t document = OpenBookFile(path);
  ShowOnStatusLine(book, statusPrefix, path);
  if (!document || document != passOver) {
    step(document, context);
    bool keepOpen = document && WasOpen(before, document);
    uint32_t finished = document;
    if (mode == SavingVisit && document) finished = HostSaveFile(document, path, 0);
    // A file whose save failed stays open with its changes, for the user to
    // save or close.
    if (finished && !keepOpen) CloseWalkFile(finished);
  }
  IdListFree(&before.ids);
  MemFree(path);
}

// The component the walk visits after this one, whose type the caller read.
uint32_t NextComponentOfType(uint32_t book, uint32_t component, int32_t type) {
  uint32_t next = 0;
  if (type == ComponentGroup || type == ComponentFolder)
    next = HostGetId(book, component, PropFirstChildComponent);
  if (!next) next = HostGetId(book, component, PropNextComponent);
  for (uint32_t at = component; !next;) {
    at = HostGetId(book, at, PropParentComponent);
    if (!at) return 0;
    next = HostGetId(book, at, PropNextComponent);
  }
  return next;
}

}  // namespace

int BookFileOpenParams(PropValList *out) {
  *out = PropValList{};
  for (const OpenParam &param : kBookFileOpenParams) {
    if (PropValListSetInt(out, param.code, param.value) != 0) {
      PropValListFree(out);
      return -1;
    }
  }
  return 0;
}

uint32_t NextWalkComponent(uint32_t book, uint32_t component) {
  return NextComponentOfType(book, component, HostGetInt(book, component, PropComponentType));
}

// The type is read once per component: it decides both the next step and
// whether the component is a file to visit.
void WalkBookFiles(uint32_t book, const char *statusPrefix, WalkStep step, void *context,
                   VisitMode mode, uint32_t passOver) {
  if (!book) return;  // no book: no files, and no status line to clear
  uint32_t component = HostGetId(0, book, PropFirstComponent);
  while (component) {
    int32_t type = HostGetInt(book, component, PropComponentType);
    uint32_t next = NextComponentOfType(book, component, type);
    if (type == ComponentFile)
      VisitFile(book, component, statusPrefix, step, context, mode, passOver);
    component = next;
  }
  HostSetString(0, book, PropStatusLine, "");
}
