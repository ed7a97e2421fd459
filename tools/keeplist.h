// The keep list: "Create Variable Format List" writes a one-column table
// headed "Formats to Keep" for the user to edit; "Remove Non-list Variable
// Formats" reads it back from whichever open document holds it and deletes
// every variable format it does not name. The table-making procedure is
// shared with the rename commands, which use a two-column table.
#pragma once

#include <cstdint>

#include "tools/commandids.h"

// The shape of a list table: its columns and heading cells.
struct NameListShape {
  int32_t columns;  // 1 or 2
  const char *headings[2];
};

extern const NameListShape KeepListShape;  // "Formats to Keep"
extern const char KeepListHeading[];       // "Formats to Keep"

// Asks for the list type ("Empty", "Variable Formats in Use", "All Variable
// Formats") and writes the table into the output document, naming the
// formats of the target: a document (DocumentCommand) or every file of a
// book (BookCommand). 0 when the command ends at once (the box was
// cancelled, or the output document has no insertion point), 1 when it ran
// to its end (also when the host made no table).
int CreateNameListDocument(const NameListShape *shape, uint32_t target, CommandScope scope);

// Deletes from the document every variable format, system formats
// included, whose name is in no row's first cell of table T in document L
// (the heading row too; exact, case-sensitive, whole text). The table is
// read once, before the first deletion; without all of it, or without a
// format's name, nothing is deleted on a guess.
void RemoveNonListFormats(uint32_t document, uint32_t listDocument, uint32_t table);

// A command that applies a list table to the active document or to every
// file of the active book: the table is looked for among the open
// documents, a missing one is reported with a warning, and the user
// confirms before anything changes. The book form saves every file it
// processes and passes over the list document itself.
typedef void (*ListTableStep)(uint32_t document, uint32_t listDocument, uint32_t table);

struct ListTableCommand {
  const char *heading;          // of the table's first cell
  const char *missingWarning;
  const char *confirmDocument, *confirmBook;
  ListTableStep apply;
};

// Applies the table to the target, a document (DocumentCommand) or the files
// of a book (BookCommand). Answers 1: the command always runs to its end.
int RunListTableCommand(const ListTableCommand *command, uint32_t target, CommandScope scope);

// The commands; each answers 1 when it ran to its end.
int CreateVariableFormatList(uint32_t document);  // CommandCreateKeepList
int CreateVariableFormatListBook(uint32_t book);  // CommandCreateKeepListBook
int RemoveNonlistVariableFormats(uint32_t document);  // CommandRemoveNonlist
int RemoveNonlistVariableFormatsBook(uint32_t book);  // CommandRemoveNonlistBook
