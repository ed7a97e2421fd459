// Variable format usage listing.
#include "tools/usage.h"

#include <cstdlib>

#include "runtime/hostapi.h"
#include "tools/bookwalk.h"
#include "tools/hostdoc.h"
#include "tools/output.h"
#include "tools/toolutil.h"
#include "util/idlist.h"
#include "util/idset.h"
#include "util/indexedlist.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

const char kUsedCaption[] = "Variable Formats Used:";
const char kNotUsedCaption[] = "Variable Formats Not Used:";

// Appends the name, reporting on the console when the list cannot take it
// (and in HostErrorCode, which marks the scan incomplete).
int AddName(IndexedList *list, const char *name) {
  if (IndexedListAdd(list, name) == 0) return 0;
  ReportListMemory();
  HostErrorCode = HostErrorNoMemory;
  return -1;
}

// `settled` holds the format ids whose variables need no more host calls in
// this scan: the system formats, and the formats whose name the used list
// holds already. Their later variables, and the formats themselves in the
// walk over the formats, are passed over without reading anything: no answer
// could change the lists. A miss only costs the reads, so a set that cannot
// grow stays as it is.
void ScanVariables(uint32_t document, IndexedList *used, IndexedList *notUsed,
                   IdSet *settled) {
  for (uint32_t variable = HostGetId(0, document, PropFirstVariable); variable;
       variable = HostGetId(document, variable, PropNextVariable)) {
    uint32_t format = HostGetId(document, variable, PropVariableFormat);
    if (IdSetHas(settled, format)) continue;
    if (HostGetInt(document, format, PropVariableFormatIsSystem)) {
      IdSetAdd(settled, format);
      continue;
    }
    char *name = HostGetString(document, format, PropName);
    if (name) {
      // A name stands in at most one list: one already used is in no other.
      bool inUsed = IndexedListHas(used, name);
      if (!inUsed) {
        inUsed = AddName(used, name) == 0;
        if (IndexedListHas(notUsed, name)) IndexedListRemove(notUsed, name);
      }
      if (inUsed) IdSetAdd(settled, format);
    }
    MemFree(name);
  }
}

void ScanFormats(uint32_t document, IndexedList *used, IndexedList *notUsed,
                 const IdSet *settled) {
  for (uint32_t format = HostGetId(0, document, PropFirstVariableFormat); format;
       format = HostGetId(document, format, PropNextVariableFormat)) {
    if (IdSetHas(settled, format) || HostGetInt(document, format, PropVariableFormatIsSystem))
      continue;
    char *name = HostGetString(document, format, PropName);
    if (name && !IndexedListHas(used, name) && !IndexedListHas(notUsed, name))
      AddName(notUsed, name);
    MemFree(name);
  }
}

// ---- Writing ----------------------------------------------------------------------------

void WriteNames(uint32_t output, const char *caption, const StrList *names) {
  WriteParagraph(output, caption, "Heading2");
  for (uint32_t i = 0; i < StrListCount(names); i++)
    WriteParagraph(output, StrListGet(names, i), "Body");
}

// The document's file name, then its lists.
void WriteDocumentSection(uint32_t output, uint32_t document, const UsageLists &lists) {
  char *name = DocumentFileName(document);
  WriteParagraph(output, name, "Heading1");
  MemFree(name);
  WriteUsageLists(output, lists.used, lists.notUsed);
}

// ---- Book steps -------------------------------------------------------------------------

// One section of the individual listing.
void SectionStep(uint32_t document, void *context) {
  uint32_t output = *static_cast<uint32_t *>(context);
  UsageLists lists = UsageListsNew();
  CollectVariableFormatUsage(document, lists.used, lists.notUsed);
  WriteDocumentSection(output, document, lists);
  UsageListsFree(&lists);
}

// ---- The by-name listing ------------------------------------------------------------------

// A name some file uses, and the numbers (in ByNameWalk::files) of the files
// that use it, in walk order.
struct NameUses {
  const char *name;  // the copy in ByNameWalk::names
  IdList files;
};

// What the one walk of the by-name listing gathers. Names are numbered by
// their position in `names`, which only grows; `uses` has an entry for each.
struct ByNameWalk {
  UsageLists scanned;  // the file at hand's lists, emptied for each file
  StrList *names;      // every name some file uses, in the order first met
  IndexedList index;   // over names
  NameUses *uses;
  uint32_t usesCapacity;
  StrList *files;  // the file name of every file that uses a name, in walk order
};

// Makes room in `uses` for one more name: 0, or -1 when memory ran out.
int ReserveNameUses(ByNameWalk *walk) {
  if (StrListCount(walk->names) < walk->usesCapacity) return 0;
  uint32_t capacity = walk->usesCapacity ? walk->usesCapacity * 2 : 16;
  void *grown = capacity <= UINT32_MAX / sizeof(NameUses)
                    ? MemRealloc(walk->uses, capacity * (uint32_t)sizeof(NameUses), 0)
                    : nullptr;
  if (!grown) return -1;
  walk->uses = static_cast<NameUses *>(grown);
  walk->usesCapacity = capacity;
  return 0;
}

// Notes that file `file` uses the name; what memory does not allow is
// reported on the console and left out.
void NoteNameUse(ByNameWalk *walk, const char *name, uint32_t file) {
  int at = IndexedListPosition(&walk->index, name);
  if (at < 0) {
    if (ReserveNameUses(walk) != 0 || IndexedListAdd(&walk->index, name) != 0) {
      ReportListMemory();
      return;
    }
    at = (int)StrListCount(walk->names) - 1;
    walk->uses[at] = NameUses{StrListGet(walk->names, (uint32_t)at), {}};
  }
  if (IdListAppend(&walk->uses[at].files, file) != 0) ReportListMemory();
}

// Scans the file and notes it under every name it uses. The file's name is
// asked for only when it uses one, as the listing shows no other.
void ByNameStep(uint32_t document, void *context) {
  ByNameWalk *walk = static_cast<ByNameWalk *>(context);
  UsageLists *lists = &walk->scanned;
  StrListClear(&lists->used);
  StrListClear(&lists->notUsed);
  CollectVariableFormatUsage(document, lists->used, lists->notUsed);
  uint32_t count = StrListCount(lists->used);
  if (!count) return;
  char *name = DocumentFileName(document);
  uint32_t file = StrListCount(walk->files);
  if (AppendName(walk->files, name ? name : "") == 0)
    for (uint32_t i = 0; i < count; i++) NoteNameUse(walk, StrListGet(lists->used, i), file);
  MemFree(name);
}

int CompareNameUses(const void *a, const void *b) {
  return StrCompare(static_cast<const NameUses *>(a)->name,
                    static_cast<const NameUses *>(b)->name);
}

// Each name in CompareNames order in "Heading2", the files that use it in
// "Body" under it.
void WriteNameUses(uint32_t output, ByNameWalk *walk) {
  uint32_t count = StrListCount(walk->names);
  if (count) qsort(walk->uses, count, sizeof(NameUses), CompareNameUses);
  for (uint32_t i = 0; i < count; i++) {
    WriteParagraph(output, walk->uses[i].name, "Heading2");
    const IdList *files = &walk->uses[i].files;
    for (uint32_t j = 0; j < files->count; j++)
      WriteParagraph(output, StrListGet(walk->files, files->ids[j]), "Body");
  }
}

void ByNameWalkFree(ByNameWalk *walk) {
  for (uint32_t i = 0; i < StrListCount(walk->names); i++) IdListFree(&walk->uses[i].files);
  MemFree(walk->uses);
  UsageListsFree(&walk->scanned);
  StrListFree(walk->names);
  StrListFree(walk->files);
  *walk = ByNameWalk{};
}

void WriteBookHeading(uint32_t output, uint32_t book) {
  char *name = BookFileName(book);
  WriteParagraph(output, name, "Heading1");
  MemFree(name);
}

}  // namespace

int CollectVariableFormatUsage(uint32_t document, StrList *used, StrList *notUsed) {
  int complete = -1;
  if (document) {
    HostSetInt(0, 0, PropSessionDisplaying, 0);
    int32_t scanSetting = HostGetInt(0, document, PropDocScanSetting);
    HostSetInt(0, document, PropDocScanSetting, 1);
    IndexedList usedList, notUsedList;
    IndexedListInit(&usedList, used);
    IndexedListInit(&notUsedList, notUsed);
    IdSet settled = {};
    HostErrorCode = 0;
    ScanVariables(document, &usedList, &notUsedList, &settled);
    ScanFormats(document, &usedList, &notUsedList, &settled);
    if (HostErrorCode == 0) complete = 0;
    IdSetFree(&settled);
    IndexedListRelease(&usedList);
    IndexedListRelease(&notUsedList);
    HostSetInt(0, document, PropDocScanSetting, scanSetting);
    HostSetInt(0, 0, PropSessionDisplaying, 1);
    HostRedisplayDocument(document);
  }
  StrListSort(used, CompareNames);
  StrListSort(notUsed, CompareNames);
  return complete;
}

UsageLists UsageListsNew(void) {
  return UsageLists{StrListNew(1, 1), StrListNew(1, 1), false};
}

void UsageListsFree(UsageLists *lists) {
  StrListFree(lists->used);
  StrListFree(lists->notUsed);
  *lists = UsageLists{};
}

void UsageScanStep(uint32_t document, void *lists) {
  UsageLists *scanned = static_cast<UsageLists *>(lists);
  if (CollectVariableFormatUsage(document, scanned->used, scanned->notUsed) != 0 && document)
    scanned->incomplete = true;
}

void WriteUsageLists(uint32_t output, const StrList *used, const StrList *notUsed) {
  WriteNames(output, kUsedCaption, used);
  WriteNames(output, kNotUsedCaption, notUsed);
}

int ListVariableFormatUsage(uint32_t document) {
  UsageLists lists = UsageListsNew();
  CollectVariableFormatUsage(document, lists.used, lists.notUsed);
  WriteDocumentSection(OpenOutputDocument(), document, lists);
  UsageListsFree(&lists);
  return 1;
}

int ListVariableFormatUsageBook(uint32_t book) {
  UsageLists lists = UsageListsNew();
  WalkBookFiles(book, StatusExamining, UsageScanStep, &lists, ReadOnlyVisit, 0);
  uint32_t output = OpenOutputDocument();
  WriteBookHeading(output, book);
  WriteUsageLists(output, lists.used, lists.notUsed);
  UsageListsFree(&lists);
  return 1;
}

int ListVariableFormatUsageBookIndividual(uint32_t book) {
  uint32_t output = OpenOutputDocument();
  WriteBookHeading(output, book);
  WalkBookFiles(book, StatusExamining, SectionStep, &output, ReadOnlyVisit, 0);
  return 1;
}

// One walk gathers, for every used name, the files that use it; the names
// are the merged used list, each file is listed where its own scan finds
// the name used.
int ListVariableFormatUsageBookByName(uint32_t book) {
  ByNameWalk walk = {};
  walk.scanned = UsageListsNew();
  walk.names = StrListNew(1, 1);
  walk.files = StrListNew(1, 1);
  IndexedListInit(&walk.index, walk.names);
  WalkBookFiles(book, StatusExamining, ByNameStep, &walk, ReadOnlyVisit, 0);
  IndexedListRelease(&walk.index);
  uint32_t output = OpenOutputDocument();
  WriteBookHeading(output, book);
  WriteNameUses(output, &walk);
  ByNameWalkFree(&walk);
  return 1;
}
