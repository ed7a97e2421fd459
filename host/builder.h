// Building sessions, documents and books in a few lines, for tests, samples
// and benchmarks. Paths are native paths (the plug-in sees them in Windows
// form); a null path makes an untitled document.
//
//   FmSession *s = FmSessionNew(nullptr);
//   uint32_t doc = FmBuildDocument(s, "/tmp/a.fm");
//   FmBuildVariableFormat(s, doc, "Product", "Quillon");
//   FmBuildParagraph(s, doc, "Body", "Made with {Product}.");
//   FmBuildTable(s, doc, "Format A", {{"Formats to Keep"}, {"Product"}});
//   FmBuildClose(s, doc);  // now only a file on the host's disk
//
// Every builder answers the new object's id, or 0 when the request makes no
// sense (an unknown document, format or parent).
#pragma once

#include <string>
#include <vector>

#include "host/model.h"

uint32_t FmBuildDocument(FmSession *session, const char *path);  // open, the default formats
// The same without the editor's system variable formats, as a file made
// elsewhere may be: its variable formats are only those built into it.
uint32_t FmBuildDocumentWithoutSystemFormats(FmSession *session, const char *path);
uint32_t FmBuildVariableFormat(FmSession *session, uint32_t doc, const char *name,
                               const char *definition, bool system = false);
// A paragraph at the end of the main flow (the first one fills the empty
// paragraph a new document has). "{Name}" in the text inserts a variable of
// the format Name; "{{" is a brace.
uint32_t FmBuildParagraph(FmSession *session, uint32_t doc, const char *format, const char *text);
// A table anchored in a new paragraph at the end of the main flow: one row
// per entry of `rows` (the first `headingRows` of them heading rows), one
// column per entry of the widest row, cell texts as given.
uint32_t FmBuildTable(FmSession *session, uint32_t doc, const char *format,
                      const std::vector<std::vector<std::string>> &rows, int headingRows = 1);

uint32_t FmBuildBook(FmSession *session, const char *path);  // open, empty
// A container (type 2 or 64) or another component at the end of the top
// level (parent 0) or of a container.
uint32_t FmBuildGroup(FmSession *session, uint32_t book, uint32_t parent, const char *name,
                      int32_t type = FmComponentGroup);
uint32_t FmBuildFile(FmSession *session, uint32_t book, uint32_t parent, const char *path);

// Saves to the host's disk and closes: the file is there to be opened.
void FmBuildClose(FmSession *session, uint32_t docOrBook);
// Makes a document or book the active one, as the user's click would.
void FmBuildActivate(FmSession *session, uint32_t docOrBook);
// Puts a file's bytes (a MIF document or book, or anything else) on the
// host's disk.
void FmBuildFileText(FmSession *session, const char *path, const std::string &contents);

// The cell at a row and a column (from 0) of a table, a negative row
// counting from the last; 0 when there is none.
uint32_t FmTableCell(FmSession *session, uint32_t table, int row, int column);

// What a user would see, for tests and the runner.
std::string FmDescribeDocument(FmSession *session, uint32_t doc);
std::string FmDescribeMenu(FmSession *session, uint32_t menu, int indent = 0);
