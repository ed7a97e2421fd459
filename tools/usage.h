// Which user variable formats are used by variables and which are only
// defined: the scan of one document, and the four listing commands.
//
// Names match byte for byte everywhere: "Foo" and "foo" are two formats, and
// a format that a variable uses never lands in the not-used list.
#pragma once

#include <cstdint>

#include "util/strlist.h"

// Adds the document's user format names to the two lists (which may hold
// names of other documents already) and leaves both sorted by CompareNames.
// A name stands in at most one of them; system formats in neither. 0 when
// every variable and format was read; -1 for no document, or when a read of
// the host failed or a list could not take a name: a format in use may then
// stand in the not-used list, which nothing may be deleted by.
int CollectVariableFormatUsage(uint32_t document, StrList *used, StrList *notUsed);

// The two lists of a command, and the book step that scans each file into
// them; `incomplete` is set when a file that opened could not be scanned
// whole (a file that could not be opened adds nothing and sets nothing).
struct UsageLists {
  StrList *used, *notUsed;
  bool incomplete;
};

UsageLists UsageListsNew(void);
void UsageListsFree(UsageLists *lists);
void UsageScanStep(uint32_t document, void *lists);

// Writes "Variable Formats Used:", the used names, "Variable Formats Not
// Used:" and the not-used names.
void WriteUsageLists(uint32_t output, const StrList *used, const StrList *notUsed);

// The commands; each answers 1 when it ran to its end.
int ListVariableFormatUsage(uint32_t document);  // CommandListUsage
int ListVariableFormatUsageBook(uint32_t book);  // CommandListUsageBook
int ListVariableFormatUsageBookIndividual(uint32_t book);  // CommandListUsageBookIndividual
int ListVariableFormatUsageBookByName(uint32_t book);  // CommandListUsageBookByName
