// Deleting unused variable formats.
#include "tools/deleteunused.h"

#include "runtime/hostapi.h"
#include "tools/bookwalk.h"
#include "tools/hostdoc.h"
#include "tools/toolutil.h"
#include "tools/usage.h"
#include "util/memory.h"
#include "util/print.h"
#include "util/strlist.h"

namespace {

const char kConfirmDocument[] = "Are you sure you want to delete unused variable formats?";
const char kConfirmBook[] =
    "Are you sure you want to delete unused variable formats for all files in the book?";
const char kUsageUnread[] =
    "Couldn't read which variable formats are in use; no variable format was deleted\n";

// The book form's two walks. Formats are deleted only from files the first
// walk scanned: a file that could not be opened then, but opens for the
// second walk, may use a format the other files leave unused.
struct BookUsage {
  UsageLists lists;
  StrList *scanned;  // the paths of the files scanned
};

void ScanStep(uint32_t document, void *context) {
  BookUsage *usage = static_cast<BookUsage *>(context);
  if (!document) return;  // not scanned, so left alone
  UsageScanStep(document, &usage->lists);
  char *path = HostGetString(0, document, PropName);
  if (path) AppendName(usage->scanned, path);  // a path not noted only spares its file
  MemFree(path);
}

void DeleteStep(uint32_t document, void *context) {
  BookUsage *usage = static_cast<BookUsage *>(context);
  char *path = document ? HostGetString(0, document, PropName) : nullptr;
  if (path && StrListFind(usage->scanned, path) >= 0)
    DeleteUnusedFormats(document, usage->lists.notUsed);
  MemFree(path);
}

}  // namespace

void DeleteUnusedFormats(uint32_t document, StrList *notUsed) {
  if (document) DeleteFormatsByList(document, notUsed, 1);
}

int DeleteUnusedVariableFormats(uint32_t document) {
  UsageLists lists = UsageListsNew();
  if (CollectVariableFormatUsage(document, lists.used, lists.notUsed) != 0)
    ChannelPrintf(nullptr, "%s", kUsageUnread);
  else if (HostAlert(kConfirmDocument, AlertConfirm) == 0)
    DeleteUnusedFormats(document, lists.notUsed);
  UsageListsFree(&lists);
  return 1;
}

int DeleteUnusedVariableFormatsBook(uint32_t book) {
  BookUsage usage = {UsageListsNew(), StrListNew(1, 1)};
  WalkBookFiles(book, StatusExamining, ScanStep, &usage, ReadOnlyVisit, 0);
  if (usage.lists.incomplete)
    ChannelPrintf(nullptr, "%s", kUsageUnread);
  else if (HostAlert(kConfirmBook, AlertConfirm) == 0)
    WalkBookFiles(book, StatusRemovingUnused, DeleteStep, &usage, SavingVisit, 0);
  UsageListsFree(&usage.lists);
  StrListFree(usage.scanned);
  return 1;
}
