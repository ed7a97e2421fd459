// Deleting the user variable formats that no variable uses, from the active
// document or from every file of the active book (judged over the whole
// book, every file saved).
#pragma once

#include <cstdint>

#include "util/strlist.h"

// Deletes every variable format of the document whose name is in the list
// (exact, case-sensitive); the list is only read. The document is not saved
// here.
void DeleteUnusedFormats(uint32_t document, StrList *notUsed);

// The commands; each answers 1 when it ran to its end.
int DeleteUnusedVariableFormats(uint32_t document);  // CommandDeleteUnused
int DeleteUnusedVariableFormatsBook(uint32_t book);  // CommandDeleteUnusedBook
