// The codes the offline host answers to: property numbers, object kinds,
// alert kinds, component types, host errors and text item types. The
// editor's own values, and this host's for what the editor does not number.
#pragma once

#include <cstdint>

// ---- Codes the tools use --------------------------------------------------

enum FmProp : int32_t {
  FmPropName = 20,
  FmPropMenuItemLabel = 30,
  FmPropActiveDoc = 51,
  FmPropActiveBook = 52,
  FmPropFirstOpenDoc = 53,
  FmPropHostDirectory = 89,
  FmPropSessionDisplaying = 92,
  FmPropStatusLine = 108,
  FmPropTextSelection = 109,
  FmPropNextOpenDoc = 111,
  FmPropFirstVariable = 115,
  FmPropFirstVariableFormat = 116,
  FmPropFirstTable = 120,
  FmPropDocScanSetting = 155,
  FmPropMainFlow = 422,
  FmPropFirstComponent = 491,
  FmPropNextComponent = 527,
  FmPropParagraphKeepFormat = 588,
  FmPropFirstParagraph = 972,
  FmPropLastParagraph = 973,
  FmPropNextVariable = 1046,
  FmPropVariableFormat = 1047,
  FmPropVariableFormatIsSystem = 1049,
  FmPropVariableFormatDefinition = 1050,
  FmPropNextVariableFormat = 1051,
  FmPropLastTextFrame = 1170,
  FmPropNextCell = 1202,
  FmPropCellColumn = 1205,
  FmPropNextRow = 1245,
  FmPropFirstCell = 1247,
  FmPropNewTableOption = 1289,
  FmPropNextTable = 1337,
  FmPropFirstRow = 1338,
  FmPropColumnWidths = 1345,
  FmPropNextMenuItem = 1923,
  FmPropFirstMenuItem = 1927,
  FmPropFirstChildComponent = 2324,
  FmPropParentComponent = 2325,
  FmPropComponentType = 2329,
  // This host's own codes, for what the tools never read.
  FmPropFirstOpenBook = 3000,         // session: first open book
  FmPropNextOpenBook = 3001,          // book: next open book
  FmPropFirstTextFrame = 3002,        // flow
  FmPropNextParagraph = 3003,         // paragraph: next one in its frame or cell
  FmPropFontSize = 3004,              // paragraph format and paragraph (metric)
  FmPropSpaceBelow = 3005,            // paragraph format and paragraph (metric)
  FmPropTableFormat = 3006,           // table: its format's name (string)
  FmPropCommandNumber = 3007,         // command (int)
  FmPropFirstParagraphFormat = 3008,  // document
  FmPropNextParagraphFormat = 3009,   // paragraph format
};

enum FmKind : int32_t {
  FmKindVariableFormat = 29,
  FmKindParagraphFormat = 32,
  FmKindTableFormat = 38,  // this host's own code
  FmKindMenu = 55,
  FmKindCommand = 56,  // this host's own code
  FmKindMenuSeparator = 57,
};

enum FmAlertKind : int32_t { FmAlertConfirm = 1, FmAlertNote = 2, FmAlertWarning = 3 };

enum FmComponentType : int32_t {
  FmComponentGroup = 2,
  FmComponentFolder = 64,
  FmComponentFile = 512,
};

// Host error codes, as the editor hands them back through a call's error
// out-parameter.
enum FmError : int32_t {
  FmOk = 0,
  FmErrBadDocument = -2,    // unknown or closed document or book id
  FmErrBadObject = -3,      // unknown object id, or one of another document
  FmErrNotFound = -6,       // a named object that does not exist
  FmErrSystemFormat = -7,   // a system variable format cannot be deleted
  FmErrBadName = -8,        // an empty format name
  FmErrDuplicateName = -9,  // a name another format already has
  FmErrNoFile = -10,        // a path that names no document or book
  FmErrBadArgument = -11,   // a null pointer, a bad count or an impossible request
  FmErrBadFile = -12,       // a file whose contents cannot be read
  FmErrReadOnly = -13,      // a property that cannot be written
  FmErrNotAllowed = -14,    // an operation this object does not support
  FmErrCannotWrite = -15,   // a file the disk would not take
  FmErrInjected = -99,      // the default code of an injected host error
};

// Text item types of FmGetText; a request passes an OR of them.
enum FmTextItemType : int32_t {
  FmTextItemString = 1,
  FmTextItemVariable = 2,      // payload: the variable's id
  FmTextItemTableAnchor = 4,   // payload: the table's id
  FmTextItemParagraphEnd = 8,  // between two paragraphs of a range
};

enum : int32_t { FmOffsetEnd = 0x50000000 };
