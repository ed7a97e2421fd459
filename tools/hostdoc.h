// The host's document model as the tools see it: the property codes and
// object kinds they pass to the host operations (runtime/hostapi.h), and the
// few fixed values they rely on.
//
// Addressing: document id 0 with object id 0 is the session; documents,
// books, menus and menu items are objects of document 0; everything inside a
// document or book is addressed with that document's or book's id.
#pragma once

#include <cstdint>

enum HostProp : int32_t {
  // Session
  PropActiveDoc = 51,
  PropActiveBook = 52,
  PropFirstOpenDoc = 53,
  PropHostDirectory = 89,      // string, no trailing separator
  PropSessionDisplaying = 92,  // int 0/1
  // Document (PropName is its path)
  PropName = 20,
  PropTextSelection = 109,  // range
  PropNextOpenDoc = 111,
  PropFirstVariable = 115,
  PropFirstVariableFormat = 116,
  PropFirstTable = 120,
  PropDocScanSetting = 155,  // int
  PropMainFlow = 422,
  // Variable
  PropNextVariable = 1046,
  PropVariableFormat = 1047,
  // Variable format (PropName is its name)
  PropVariableFormatIsSystem = 1049,    // int, non-zero for system formats
  PropVariableFormatDefinition = 1050,  // string
  PropNextVariableFormat = 1051,
  // Flow, frame and paragraph
  PropLastTextFrame = 1170,
  PropLastParagraph = 973,
  PropParagraphKeepFormat = 588,  // int
  // Table, row and cell
  PropNextTable = 1337,
  PropFirstRow = 1338,       // the heading row
  PropColumnWidths = 1345,   // metric list
  PropNewTableOption = 1289, // int
  PropNextRow = 1245,
  PropFirstCell = 1247,
  PropNextCell = 1202,
  PropFirstParagraph = 972,
  PropCellColumn = 1205,  // int, from 0
  // Book (PropName is its path) and component (PropName is the file's path)
  PropFirstComponent = 491,
  PropStatusLine = 108,  // string
  PropNextComponent = 527,
  PropFirstChildComponent = 2324,
  PropParentComponent = 2325,
  PropComponentType = 2329,  // int, ComponentType
  // Menu and menu item
  PropFirstMenuItem = 1927,
  PropNextMenuItem = 1923,
  PropMenuItemLabel = 30,  // string
};

// Object kinds of HostGetNamedObject.
enum HostKind : int32_t {
  KindVariableFormat = 29,
  KindParagraphFormat = 32,
  KindMenu = 55,
  KindMenuSeparator = 57,
};

// Component types of a book: 2 and 64 hold components, 512 is a file.
enum ComponentType : int32_t {
  ComponentGroup = 2,
  ComponentFolder = 64,
  ComponentFile = 512,
};

// The one notification the plug-in asks for: a text message from another client.
enum : int32_t { NoteClientMessage = 13 };

// Close flag of HostCloseDocument: close without asking, also when modified.
enum : int32_t { CloseDiscarding = 1 };
