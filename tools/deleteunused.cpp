// Deleting unused variable formats.
#include "tools/deleteunused.h"

#include "runtime/hostapi.h"
#include "tools/bookwalk.h"
#include "tools/hostdoc.h"
#include "tools/toolutil.h"
#include "tools/usage.h"
#include "util/print.h"

namespace {

const char kConfirmDocument[] = "Are you sure you want to delete unused variable formats?";
const char kConfirmBook[] =
    "Are you sure you want to delete unused variable formats for all files in the book?";
const char kUsageUnread[] =
    "Couldn't read which variable formats are in use; no variable format was deleted\n";

void DeleteStep(uint32_t document, void *notUsed) {
  DeleteUnusedFormats(document, static_cast<StrList *>(notUsed));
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
  UsageLists lists = UsageListsNew();
  WalkBookFiles(book, StatusExamining, UsageScanStep, &lists, ReadOnlyVisit, 0);
  if (lists.incomplete)
    ChannelPrintf(nullptr, "%s", kUsageUnread);
  else if (HostAlert(kConfirmBook, AlertConfirm) == 0)
    WalkBookFiles(book, StatusRemovingUnused, DeleteStep, lists.notUsed, SavingVisit, 0);
  UsageListsFree(&lists);
  return 1;
}
