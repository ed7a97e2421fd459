// The offline host's model: an in-memory stand-in for the editor's session,
// documents, books and menus, with the editor's rules. The records are in
// host/value.h, host/object.h and host/session.h, the codes the host answers
// to in host/codes.h; this header holds the operations on the model.
//
// Ids are never reused, so a stale id is answered with a host error just like
// an id that never existed.
//
// Functions answer 0 or one of the host error codes (FmError); the values they
// produce go through out-parameters. Strings are byte strings in the
// process encoding; paths are shown in Windows form (see host/paths.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/codes.h"
#include "host/object.h"
#include "host/session.h"
#include "host/value.h"

// Text items of FmGetText: a string run, or an anchored object.
struct FmTextItem {
  int32_t offset;
  int32_t type;
  uint32_t object;   // variable or table id of non-string items
  std::string text;  // string items
};

// ---- Sessions ------------------------------------------------------------

// The main menus and separators every session starts with.
extern const char
    *const FmMainMenus[3];  // "!MakerMainMenu", "!BookMainMenu", "!QuickMakerMainMenu"

// A session with the main menus and six separators and nothing open. The
// host directory is a native folder; null is the build's default, which
// holds the stand-in converters in icu_data.
FmSession *FmSessionNew(const char *hostDirectory);
void FmSessionFree(FmSession *session);
// Open documents and books in the order they were opened.
std::vector<uint32_t> FmOpenDocuments(FmSession *session);
std::vector<uint32_t> FmOpenBooks(FmSession *session);

// ---- Properties ----------------------------------------------------------
// Document 0 with object 0 addresses the session; documents, books and menu
// objects are addressed with document 0 (or their own id), every other object
// with its document's. A wrong address answers FmErrBadDocument or
// FmErrBadObject. Which properties each kind carries is host/props.h's table.

// The value, or a value of type FmValueNone when the object does not carry it.
int FmGetValue(FmSession *session, uint32_t doc, uint32_t object, int32_t prop, FmValue *out);
// A value the object does not carry is taken and nothing changes; a carried
// one that cannot be written answers FmErrReadOnly, one of the wrong type
// FmErrBadArgument. A change inside a document marks it modified.
int FmSetValue(FmSession *session, uint32_t doc, uint32_t object, int32_t prop,
               const FmValue &value);
// Every property the object carries, then its style list.
int FmGetProps(FmSession *session, uint32_t doc, uint32_t object, std::vector<FmProperty> *out);
// Sets each entry in order, passing over read-only ones, so that the list of
// one object can be applied to another; answers the first other refusal.
int FmSetProps(FmSession *session, uint32_t doc, uint32_t object,
               const std::vector<FmProperty> &props);
// One property read in one call, for the host's users: 0 or "" when the
// object does not carry it or the address is wrong.
uint32_t FmGetId(FmSession *session, uint32_t doc, uint32_t object, int32_t prop);
int32_t FmGetInt(FmSession *session, uint32_t doc, uint32_t object, int32_t prop);
std::string FmGetString(FmSession *session, uint32_t doc, uint32_t object, int32_t prop);

// A format of a document (FmKindVariableFormat, ...) or a menu, command or
// separator of the session, by name; FmErrNotFound when there is none.
int FmGetNamedObject(FmSession *session, uint32_t doc, int32_t kind, const char *name,
                     uint32_t *out);
// Deletes a format or a variable of a document; other objects cannot be
// deleted (FmErrNotAllowed), nor the editor's own formats (FmErrSystemFormat).
int FmDeleteObject(FmSession *session, uint32_t doc, uint32_t object);

// ---- Text ----------------------------------------------------------------

// Inserts text at a location; "\n" ends the paragraph there. *after is the
// location just after the text.
int FmAddText(FmSession *session, uint32_t doc, FmTextLoc where, const char *text,
              FmTextLoc *after);
// The items of a range of the types asked for (an OR of FmTextItemType).
int FmGetText(FmSession *session, uint32_t doc, const FmTextRange &range, int32_t itemTypes,
              std::vector<FmTextItem> *out);
// A table of a document's table format anchored at a location, with empty cells.
int FmNewTable(FmSession *session, uint32_t doc, const char *format, int32_t columns,
               int32_t bodyRows, int32_t headingRows, int32_t footingRows, FmTextLoc where,
               uint32_t *out);
int FmParagraphText(FmSession *session, uint32_t paragraph, std::string *out);  // strings only
// Pieces for readers of files and builders: a table without rows anchored at
// a paragraph offset, and rows of its width (one cell per column width).
uint32_t FmNewTableObject(FmSession *session, uint32_t doc, uint32_t paragraph, size_t at);
void FmAddTableRows(FmSession *session, uint32_t table, int32_t rows, int32_t kind);
// Widths for the columns up to `columns` that have none, from the table's
// format as a new table gets them.
void FmFillColumnWidths(FmSession *session, FmObject *table, size_t columns);

// ---- Documents, books and files -----------------------------------------

// A new untitled document with the default formats, refused when its page
// leaves no room for text.
int FmNewCustomDocument(FmSession *session, int32_t width, int32_t height, int32_t columns,
                        int32_t gap, int32_t top, int32_t bottom, int32_t inside, int32_t outside,
                        int32_t sidedness, int32_t visible, uint32_t *out);
// An open document with the default formats (the system variable formats
// only when asked) and one empty paragraph holding the insertion point.
uint32_t FmNewDocument(FmSession *session, const char *path, bool systemFormats = true);
uint32_t FmNewEmptyDocument(FmSession *session, const char *path);  // one empty frame, no formats
uint32_t FmNewBook(FmSession *session, const char *path);           // open, empty
// Formats at the end of a document's list of their kind; a name must be new
// and not empty.
int FmAddVariableFormat(FmSession *session, uint32_t doc, const char *name, const char *definition,
                        int32_t system, uint32_t *out);
int FmAddParagraphFormat(FmSession *session, uint32_t doc, const char *name, uint32_t *out);
int FmAddTableFormat(FmSession *session, uint32_t doc, const char *name, int32_t columnWidth,
                     uint32_t *out);
uint32_t FmAddTextFrame(FmSession *session, uint32_t doc);  // at the end of the main flow
// A paragraph of the format tag at the end of a text frame or table cell.
uint32_t FmAddParagraph(FmSession *session, uint32_t container, const char *tag);
// A variable of the format anchored at an offset of a paragraph.
int FmAddVariable(FmSession *session, uint32_t paragraph, size_t at, uint32_t format,
                  uint32_t *out);
// A component of the type at the end of a book's top level (parent 0) or of
// a component's children.
int FmAddComponent(FmSession *session, uint32_t book, uint32_t parent, int32_t type,
                   const char *name, uint32_t *out);
bool FmIsBook(FmSession *session, uint32_t id);       // an open book
bool FmIsModified(FmSession *session, uint32_t doc);  // changed since opened or saved
// The names of a document's variable formats, system ones too, in its order.
std::vector<std::string> FmVariableFormatNames(FmSession *session, uint32_t doc);
// Opens the file at a path (answering the document or book already open
// there). The file is a MIF document or book by its first statement; a
// file that is not MIF is read from the .mif beside it when there is one
// (ch1.mif for ch1.fm). FmErrNoFile when neither is on the host's disk,
// FmErrBadFile when the file is not MIF or is broken; the words of the
// failure are kept (FmLastOpenError) and reported.
int FmOpen(FmSession *session, const char *path, uint32_t *out);
// "FILE:LINE: what", "ch1.fm is a binary FrameMaker document; ...", "a.txt
// is not a MIF file", "x.mif: no such file"; "" before any failure.
const std::string &FmLastOpenError(FmSession *session);
// Writes a document or book as MIF under a path ("": its own, which is the
// file it was read from), which becomes its path; it is then unmodified.
// With the session writing the disk, the file goes to a temporary file
// beside the target that then replaces it, never over a file the document
// was not read from (FmErrNotAllowed); a failed write (FmErrCannotWrite)
// leaves the file and the document as they were, and is reported.
int FmSave(FmSession *session, uint32_t doc, const char *path, uint32_t *out);
// Closes a document or book: its ids, and those of everything in it, are dead.
int FmClose(FmSession *session, uint32_t doc);
// The host's disk: files by path, compared as Windows compares them
// (FmFoldPath). Files tests store, and saves while the session does not
// write the real disk; files read from the real disk are not kept.
void FmStoreFile(FmSession *session, const char *path, const std::string &contents);
const std::string *FmFindFile(FmSession *session, const char *path);  // null: none
std::string FmFoldPath(const char *path);
// The real disk, by native path: a whole file read (false when it cannot be
// read to its end), and a file written to a temporary file beside it that
// then replaces it (false, and the file untouched, when that fails part-way
// or at the end; `why`, when given, gets the system's words for it).
bool FmReadNativeFile(const char *nativePath, std::string *contents);
bool FmWriteNativeFile(const char *nativePath, const std::string &contents,
                       std::string *why = nullptr);

// ---- Menus and commands --------------------------------------------------

// A menu by tag: the one that has it, else a new one with the label.
int FmDefineMenu(FmSession *session, const char *tag, const char *label, uint32_t *out);
// Appends a menu, command or separator to a menu, once; no menu in itself.
int FmAddToMenu(FmSession *session, uint32_t menu, uint32_t item);
// A command by tag, made or redefined with the number, label and shortcut.
int FmDefineCommand(FmSession *session, int32_t number, const char *tag, const char *label,
                    const char *shortcut, uint32_t *out);
std::vector<uint32_t> FmMenuItems(FmSession *session, uint32_t menu);  // in menu order
// The number of the first command with the label in the menu or, depth
// first, its submenus; -1 when there is none.
int32_t FmCommandOfLabel(FmSession *session, uint32_t menu, const char *label);
