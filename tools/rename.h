// Renaming variable formats from a two-column table: "Create Rename
// Document" writes the table headed "Original Name" and "New Name" for the
// user to fill in; "Rename Variable Formats" reads it back from whichever
// open document holds it and gives each format named in a first cell the
// name beside it.
#pragma once

#include <cstdint>

#include "tools/keeplist.h"

extern const NameListShape RenameListShape;  // "Original Name", "New Name"
extern const char RenameListHeading[];       // "Original Name"

// Renames every variable format of the document, system formats included,
// that the first cell of a row of table T in document L names (the heading
// row too; exact, case-sensitive, whole text) to the text of that row's
// second cell; the uppermost such row counts. A row whose second cell has
// no text, or a table of one column, asks for no rename.
void RenameFormatsFromTable(uint32_t document, uint32_t listDocument, uint32_t table);

// The commands; each answers 1 when it ran to its end.
int CreateRenameDocument(uint32_t document);  // CommandCreateRenameTable
int CreateRenameDocumentBook(uint32_t book);  // CommandCreateRenameTableBook
int RenameVariableFormats(uint32_t document);  // CommandRename
int RenameVariableFormatsBook(uint32_t book);  // CommandRenameBook
