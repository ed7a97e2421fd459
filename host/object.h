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

#include "host/value.h"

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
};

enum FmRowKind : int32_t { RowHeading = 0, RowBody = 1, RowFooting = 2 };

// Paragraph content: one cell per character (a byte below 0x100) or per
// anchored object (AnchorBit | its id: a variable or a table).
enum : uint32_t { FmAnchorBit = 0x80000000u };

// The ends of a chain of siblings; both 0 when it is empty.
struct FmChain {
  uint32_t first = 0, last = 0;
};

// What only documents and books have.
struct FmDocData {
  bool isBook = false;
  bool modified = false;
  uint32_t prevOpen = 0, nextOpen = 0;
  FmChain variableFormats, variables, tables, paragraphFormats, tableFormats;
  uint32_t mainFlow = 0;
  FmTextRange selection = {};
  int32_t scanSetting = 0;
  std::string statusLine;         // books
  std::vector<uint32_t> objects;  // every object made inside it
  std::unordered_map<std::string, uint32_t> variableFormatNames, paragraphFormatNames,
      tableFormatNames;
};

struct FmObject {
  FmObjectType type;
  uint32_t id = 0;
  uint32_t doc = 0;                 // the document or book it lives in; 0 for top-level objects
  uint32_t parent = 0;              // container: frame or cell of a paragraph, paragraph of an
                                    // anchored object, flow of a frame, table of a row, row of
                                    // a cell, enclosing component; the menu a menu item was
                                    // last added to
  uint32_t prev = 0, next = 0;      // siblings in the parent's (or document's) chain
  FmChain children;                 // frames, paragraphs, rows, cells, components
  std::string name;                 // paths of documents, books and files; names of formats;
                                    // tags of menus and commands; names of separators
  std::string text;                 // definition of a variable format; label of a menu item;
                                    // format tag of a paragraph; table format of a table
  uint32_t link = 0;                // variable: its format
  int32_t number = 0;               // system flag; keep-format flag; component type; cell
                                    // column; row kind; command number; new-table option
  bool nullName = false;            // a format renamed to an absent text
  std::vector<uint32_t> cells;      // paragraph content
  std::vector<FmProperty> props;    // paragraph formats and paragraphs
  std::vector<int32_t> metrics;     // column widths of tables and table formats
  std::vector<uint32_t> items;      // menu entries; the variables of a variable format
  std::unique_ptr<FmDocData> data;  // documents and books
};

FmObject *FmFind(FmSession *session, uint32_t id);
FmObject *FmFindIn(FmSession *session, uint32_t doc, uint32_t id);  // an object of that document
FmObject *FmFindDoc(FmSession *session, uint32_t doc);              // an open document or book
uint32_t FmNewObject(FmSession *session, FmObjectType type, uint32_t doc);
void FmChainInsertAfter(FmSession *session, FmChain &chain, uint32_t after, FmObject *object);
void FmChainRemove(FmSession *session, FmChain &chain, FmObject *object);
void FmMarkModified(FmSession *session, uint32_t doc);
// Points a variable at a format, keeping each format's list of its variables.
void FmLinkVariable(FmSession *session, FmObject *variable, uint32_t format);
