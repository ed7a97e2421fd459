// The walk over the files of a book: depth-first in the order the book lists
// its components, entering containers, opening each file with the book's
// open parameters, showing it on the book's status line, running the
// command's step on it, and then closing it (after saving it, for commands
// that change files). Only one book file is open at a time on the walk's
// behalf; a file the user already had open stays open.
#pragma once

#include <cstdint>

#include "runtime/records.h"

enum VisitMode : int {
  ReadOnlyVisit = 0,  // closed after the step, never saved
  SavingVisit = 1,    // saved under its own path after the step, then closed
};

// The status-line prefixes of the walks.
extern const char StatusExamining[];         // "Examining: "
extern const char StatusRemovingUnused[];    // "Removing Unused Formats: "
extern const char StatusProcessing[];        // "Processing: "

// The command's work on one file: the document the open returned, 0 when
// the file could not be opened.
typedef void (*WalkStep)(uint32_t document, void *context);

// The nine entries passed with every book file's open: 0, or -1 when memory
// ran out (the list is then empty).
int BookFileOpenParams(PropValList *out);
// The component the walk visits after `component`, or 0 when it ends.
uint32_t NextWalkComponent(uint32_t book, uint32_t component);
// Visits every file of the book and clears its status line afterwards. A
// file whose open hands back `passOver` (the document holding the table the
// command reads; 0 for none) is shown on the status line and otherwise
// left alone: no step, no save, no close.
void WalkBookFiles(uint32_t book, const char *statusPrefix, WalkStep step, void *context,
                   VisitMode mode, uint32_t passOver);
