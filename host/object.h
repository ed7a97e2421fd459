// An object of the offline host's model: a document, a book, or anything
// inside one or inside the session (formats, variables, flows, frames,
// paragraphs, tables, rows, cells, book components, menus and commands).
//
// Every object has a 32-bit id, never reused; 0 is "none". The session keeps
// each object as a heap record of its own in a table indexed by id, so a
// pointer to it stays valid until the object is deleted, and a lookup is
// constant time. Sibling objects are chained through their ids (prev/next)
// and their holder keeps the first and last of them, so walks and removals
// never scan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/mifsource.h"
#include "host/value.h"

struct FmObject;
struct FmSession;

enum FmObjectType : uint8_t {
  ObjDocument,
  ObjBook,
  ObjVariableFormat,
  ObjVariable,
  ObjParagraphFormat,
  ObjTableFormat,
  ObjFlow,
  ObjTextFrame,
  ObjParagraph,
  ObjTable,
  ObjRow,
  ObjCell,
  ObjComponent,
  ObjMenu,
  ObjCommand,
  ObjSeparator,
  ObjSession,  // no object has it: it keys the session's own properties (host/props.h)
  ObjKindCount
};

enum FmRowKind : int32_t { RowHeading = 0, RowBody = 1, RowFooting = 2 };

// Paragraph content: one byte for each character, and a 0 byte where an
// object (a variable or a table) is anchored, that object being the next of
// `anchors`. Offsets into a paragraph count bytes of `text`. Text of its own
// holds no 0 byte: FmInsertText drops them.
struct FmContent {
  std::string text;
  std::vector<uint32_t> anchors;  // in the order they stand
};

// The ends of a chain of siblings linked through their prev and next; both 0
// when it is empty. The first has prev 0, the last next 0, and each
// neighbour points back.
struct FmChain {
  uint32_t first = 0, last = 0;
};

// What only documents and books have.
struct FmDocData {
  bool isBook = false;
  bool modified = false;
  uint32_t prevOpen = 0, nextOpen = 0;  // the session's chain of open documents, or of books
  FmChain variableFormats, variables, tables, paragraphFormats, tableFormats;
  uint32_t mainFlow = 0;
  FmTextRange selection = {};
  int32_t scanSetting = 0;
  std::string statusLine;         // books
  // The file it was read from, which saves under its own name write back
  // to: a chapter named ch1.fm may have been read from the ch1.mif beside
  // it. Empty for a document or book made in the session.
  std::string source;
  std::string bookBytes;  // a book read from a file: the file as read, written back unchanged
  std::vector<uint32_t> objects;  // every object made inside it
  std::unordered_map<std::string, uint32_t> variableFormatNames, paragraphFormatNames,
      tableFormatNames;
  std::unique_ptr<FmMifSource> mif;  // a document read from MIF: the file and what it held
  // Called before a variable of the document is deleted, `replacement` taking
  // its place (a change of its paragraph that paragraphChanging is not told
  // of); the MIF reader sets it to keep `mif` up to date.
  void (*variableDeleted)(FmSession *session, FmObject *variable,
                          const std::string &replacement) = nullptr;
  // Called before a paragraph's content or format changes, and when one is
  // made (FmParagraphChanging); set by the MIF reader too.
  void (*paragraphChanging)(FmSession *session, FmObject *paragraph) = nullptr;
};

// What only the few objects of some kinds carry, made with each of them
// (formats, tables and menu items), or with a paragraph's first style
// property.
struct FmObjectMore {
  std::vector<FmProperty> style;      // paragraph format, and a paragraph given a style property
  std::string definition;             // variable format
  std::vector<uint32_t> users;        // variable format: its variables, in the order linked
  std::vector<int32_t> columnWidths;  // table and table format
  std::string label;                  // menu, command and separator
  std::vector<uint32_t> items;        // menu: its entries in order
};

// One record for every kind, kept small as a document may hold hundreds of
// thousands of paragraphs, cells and variables: the fields after `children`
// are each carried by the kinds their comment names and stay empty in all
// others, and the one number a kind has shares its place with the others'.
struct FmObject {
  FmObjectType type;
  uint32_t id = 0;
  uint32_t doc = 0;  // the document or book it lives in; 0 for documents, books and menu items
  // What holds it: the frame or cell of a paragraph, the paragraph a variable
  // or table is anchored in, the flow of a frame, the table of a row, the row
  // of a cell, the enclosing component (0 at a book's top level), the menu a
  // menu item was last added to.
  uint32_t parent = 0;
  uint32_t prev = 0, next = 0;  // siblings in a chain of the holder or of the document
  FmChain children;             // frames of a flow, paragraphs of a frame or cell, rows of a
                                // table, cells of a row, components of a book or component
  uint32_t mifNode = 0;  // the statement a paragraph or table was read from (FmMifSource)

  union {                      // 0 until set
    int32_t isSystem = 0;      // variable format: the editor's own, never deleted
    uint32_t variableFormat;   // variable
    int32_t keepFormat;        // paragraph: applying a paragraph format leaves it alone
    int32_t newTableOption;    // table
    FmRowKind rowKind;         // row
    int32_t column;            // cell: from 0
    int32_t componentType;     // component: FmComponentType or another type
    int32_t commandNumber;     // command
  };
  // The path of a document, book or file component; the name of a format or
  // of another component; the tag of a menu or command; a separator's name;
  // the tag of a paragraph's format, the name of a table's (what their
  // FmPropName and FmPropTableFormat give).
  std::string name;
  FmContent content;                   // paragraph
  std::unique_ptr<FmObjectMore> more;  // formats, tables, menu items; a paragraph with a style
  std::unique_ptr<FmDocData> data;     // document and book
};

// The live object of an id; null for 0, a dead or an unknown id.
FmObject *FmFind(FmSession *session, uint32_t id);
FmObject *FmFindIn(FmSession *session, uint32_t doc, uint32_t id);  // an object of that document
FmObject *FmFindDoc(FmSession *session, uint32_t doc);              // an open document or book
// A new object of a kind in a document or book (0: the session's), in no
// chain yet; its id is the next never used.
uint32_t FmNewObject(FmSession *session, FmObjectType type, uint32_t doc);
// Links an object into a chain just after `after` (0: first), and out of it.
void FmChainInsertAfter(FmSession *session, FmChain &chain, uint32_t after, FmObject *object);
void FmChainRemove(FmSession *session, FmChain &chain, FmObject *object);
// Links a child into its holder's children just after `after` (0: first).
void FmInsertChild(FmSession *session, FmObject *holder, uint32_t after, FmObject *child);
// A new object of a kind at the end of a holder's children, in the holder's
// document (a book's top-level component names no holder).
FmObject *FmNewChild(FmSession *session, FmObjectType type, FmObject *holder);
// Whether a chain holds together: each member points back at the one before
// it, the last is the chain's last, and all live in `doc`. For asserts.
bool FmChainIsSound(FmSession *session, const FmChain &chain, uint32_t doc);
// Whether every chain of a document or book holds together, each child
// names its holder, variables and their formats know each other, and the
// format names lead to their formats. For asserts.
bool FmDocumentIsSound(FmSession *session, uint32_t doc);
void FmMarkModified(FmSession *session, uint32_t doc);  // a document or book was changed
// A paragraph's content or format is about to change: every change to
// either calls it first (but a variable turned into text, which the
// variableDeleted hook is told of), and the document's paragraphChanging
// hook, if it has one, is told (a new paragraph is told of when it is made).
void FmParagraphChanging(FmSession *session, FmObject *paragraph);
// The names of a document's formats of one kind (variable, paragraph or
// table format), each naming its format's id; null for other kinds.
std::unordered_map<std::string, uint32_t> *FmFormatNames(FmDocData *data, FmObjectType type);
// The anchors of a paragraph's content before an offset; the offset of one
// of them by its index.
size_t FmAnchorsBefore(const FmContent &content, size_t at);
size_t FmAnchorOffset(const FmContent &content, size_t index);
// Inserts text or an anchor at an offset (at most the length).
void FmInsertText(FmContent &content, size_t at, const char *bytes, size_t length);
void FmInsertAnchor(FmContent &content, size_t at, uint32_t id);
// Points a variable at a format, keeping each format's list of its variables.
void FmLinkVariable(FmSession *session, FmObject *variable, uint32_t format);
