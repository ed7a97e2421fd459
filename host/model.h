// The offline host's model: an in-memory stand-in for the editor's session,
// documents, books and menus, with the editor's rules.
//
// Everything the editor holds is an object with a 32-bit id; 0 is "none".
// Ids are never reused, so a stale id is answered with a host error just like
// an id that never existed. Objects live in one table indexed by id, so every
// lookup is constant time, and sibling objects are chained through their ids
// (prev/next), so walks and removals never scan.
//
// Each object is a heap record of its own: a pointer to it stays valid until
// the object is deleted, however many objects are made meanwhile.
//
// Functions answer 0 or one of the host error codes below; the values they
// produce go through out-parameters. Strings are byte strings in the
// process encoding; paths are shown in Windows form (see host/paths.h).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
  // This host's own codes: the open books, which the tools read to know an
  // open book; the others for what the tools never read.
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

// ---- Values -----------------------------------------------------------

struct FmTextLoc {
  uint32_t object;
  int32_t offset;
};

struct FmTextRange {
  FmTextLoc start, end;
};

enum FmValueType : int32_t {
  FmValueNone = 0,
  FmValueInt = 1,
  FmValueMetric = 2,
  FmValueString = 3,
  FmValueId = 4,
  FmValueInts = 5,
  FmValueStrings = 6,
  FmValueRange = 10,
  FmValueMetrics = 13,
};

// One property value as the model keeps and hands it out.
struct FmValue {
  FmValueType type = FmValueNone;
  int32_t number = 0;  // int, metric and id values
  std::string text;
  bool nullText = false;  // a string value that is absent rather than empty
  FmTextRange range = {};
  std::vector<int32_t> numbers;  // ints and metrics lists
  std::vector<std::string> strings;
};

struct FmProperty {
  int32_t number;
  FmValue value;
};

struct FmTextItem {
  int32_t offset;
  int32_t type;
  uint32_t object;   // variable or table id of non-string items
  std::string text;  // string items
};

// ---- Objects -----------------------------------------------------------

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
  std::vector<uint32_t> items;       // menu entries; the variables of a variable format
  std::unique_ptr<FmDocData> data;  // documents and books
};

// ---- Session -----------------------------------------------------------

struct FmAlertRecord {
  int32_t kind;
  std::string text;
  int32_t answer;
};

struct FmChoiceRecord {
  std::string title;
  std::vector<std::string> items;
  int32_t defaultIndex;
  int32_t answer;  // 0 chosen, non-zero cancelled
  int32_t index;
};

// Something the user would see, reported as it happens (alerts, list boxes,
// status lines, console lines, files written); the runner prints them.
enum FmEventType { EventAlert, EventChoice, EventStatusLine, EventConsole, EventSaved };

struct FmEvent {
  FmEventType type;
  int32_t kind;  // alert kind; chosen index
  int32_t answer;
  uint32_t object;  // the book of a status line, the document saved
  const std::string *text;
};

typedef void (*FmEventFn)(void *context, const FmEvent &event);

struct FmSession {
  std::vector<std::unique_ptr<FmObject>> objects;  // index = id
  uint32_t activeDoc = 0, activeBook = 0;
  uint32_t firstOpenDoc = 0, lastOpenDoc = 0;
  uint32_t firstOpenBook = 0, lastOpenBook = 0;
  int32_t displaying = 1;
  std::string hostDirectory;                               // native path
  std::unordered_map<std::string, uint32_t> openByPath;    // folded path -> id
  std::unordered_map<std::string, std::string> files;      // folded path -> contents
  std::unordered_map<std::string, std::string> filePaths;  // folded path -> path as given
  bool readDisk = false;   // paths missing from the file table are read from disk
  bool writeDisk = false;  // saves are also written to disk
  std::unordered_map<std::string, uint32_t> menuNames, separatorNames, commandNames;
  std::unordered_map<int32_t, int32_t> notifications;  // code -> on
  // Scripted answers: a queue, then the default.
  std::deque<int32_t> alertAnswers;
  int32_t alertDefault = 0;
  std::deque<int32_t> choiceAnswers;  // an index, or -1 for cancel
  int32_t choiceDefault = 0;
  std::vector<FmAlertRecord> alerts;
  std::vector<FmChoiceRecord> choices;
  std::string console;                   // everything printed, pieces joined
  std::vector<std::string> statusLines;  // every status line set, in order
  FmEventFn onEvent = nullptr;
  void *eventContext = nullptr;
};

// The main menus and separators every session starts with.
extern const char
    *const FmMainMenus[3];  // "!MakerMainMenu", "!BookMainMenu", "!QuickMakerMainMenu"

// The host directory is a native folder; null is the build's default, which
// holds the stand-in converters in icu_data.
FmSession *FmSessionNew(const char *hostDirectory);
void FmSessionFree(FmSession *session);

FmObject *FmFind(FmSession *session, uint32_t id);
FmObject *FmFindIn(FmSession *session, uint32_t doc, uint32_t id);  // an object of that document
FmObject *FmFindDoc(FmSession *session, uint32_t doc);              // an open document or book
uint32_t FmNewObject(FmSession *session, FmObjectType type, uint32_t doc);
void FmChainInsertAfter(FmSession *session, FmChain &chain, uint32_t after, FmObject *object);
void FmChainRemove(FmSession *session, FmChain &chain, FmObject *object);
void FmMarkModified(FmSession *session, uint32_t doc);
// Points a variable at a format, keeping each format's list of its variables.
void FmLinkVariable(FmSession *session, FmObject *variable, uint32_t format);

// ---- Properties ----------------------------------------------------------

// doc 0 and object 0 address the session; documents, books and menu objects
// are addressed with doc 0 (or their own id); other objects with their doc.
int FmGetValue(FmSession *session, uint32_t doc, uint32_t object, int32_t prop, FmValue *out);
int FmSetValue(FmSession *session, uint32_t doc, uint32_t object, int32_t prop,
               const FmValue &value);
int FmGetProps(FmSession *session, uint32_t doc, uint32_t object, std::vector<FmProperty> *out);
int FmSetProps(FmSession *session, uint32_t doc, uint32_t object,
               const std::vector<FmProperty> &props);

FmValue FmIntValue(int32_t number);
FmValue FmIdValue(uint32_t id);
FmValue FmMetricValue(int32_t metric);
FmValue FmStringValue(const char *text);  // null gives an absent text

int FmGetNamedObject(FmSession *session, uint32_t doc, int32_t kind, const char *name,
                     uint32_t *out);
int FmDeleteObject(FmSession *session, uint32_t doc, uint32_t object);

// ---- Text ----------------------------------------------------------------

int FmAddText(FmSession *session, uint32_t doc, FmTextLoc where, const char *text,
              FmTextLoc *after);
int FmGetText(FmSession *session, uint32_t doc, const FmTextRange &range, int32_t itemTypes,
              std::vector<FmTextItem> *out);
int FmNewTable(FmSession *session, uint32_t doc, const char *format, int32_t columns,
               int32_t bodyRows, int32_t headingRows, int32_t footingRows, FmTextLoc where,
               uint32_t *out);
int FmParagraphText(FmSession *session, uint32_t paragraph, std::string *out);  // strings only
// Pieces for readers of files and builders: a table without rows anchored at
// a paragraph offset, and rows of its width (one cell per column width).
uint32_t FmNewTableObject(FmSession *session, uint32_t doc, uint32_t paragraph, size_t at);
void FmAddTableRows(FmSession *session, uint32_t table, int32_t rows, int32_t kind);

// ---- Documents, books and files -----------------------------------------

int FmNewCustomDocument(FmSession *session, int32_t width, int32_t height, int32_t columns,
                        int32_t gap, int32_t top, int32_t bottom, int32_t inside, int32_t outside,
                        int32_t sidedness, int32_t visible, uint32_t *out);
uint32_t FmNewDocument(FmSession *session, const char *path);       // the default formats, open
uint32_t FmNewEmptyDocument(FmSession *session, const char *path);  // one empty frame, no formats
uint32_t FmNewBook(FmSession *session, const char *path);           // open, empty
int FmAddVariableFormat(FmSession *session, uint32_t doc, const char *name, const char *definition,
                        int32_t system, uint32_t *out);
int FmAddParagraphFormat(FmSession *session, uint32_t doc, const char *name, uint32_t *out);
int FmAddTableFormat(FmSession *session, uint32_t doc, const char *name, int32_t columnWidth,
                     uint32_t *out);
uint32_t FmAddTextFrame(FmSession *session, uint32_t doc);
uint32_t FmAddParagraph(FmSession *session, uint32_t container, const char *tag);
int FmAddVariable(FmSession *session, uint32_t paragraph, size_t at, uint32_t format,
                  uint32_t *out);
int FmAddComponent(FmSession *session, uint32_t book, uint32_t parent, int32_t type,
                   const char *name, uint32_t *out);
int FmOpen(FmSession *session, const char *path, uint32_t *out);
int FmSave(FmSession *session, uint32_t doc, const char *path, uint32_t *out);
int FmClose(FmSession *session, uint32_t doc);
void FmStoreFile(FmSession *session, const char *path, const std::string &contents);
const std::string *FmFindFile(FmSession *session, const char *path);
std::string FmFoldPath(const char *path);

// The on-disk text form (host/fileformat.cpp).
std::string FmSerialize(FmSession *session, uint32_t doc);
int FmParse(FmSession *session, const char *path, const std::string &contents, uint32_t *out);

// ---- Menus and commands --------------------------------------------------

int FmDefineMenu(FmSession *session, const char *tag, const char *label, uint32_t *out);
int FmAddToMenu(FmSession *session, uint32_t menu, uint32_t item);
int FmDefineCommand(FmSession *session, int32_t number, const char *tag, const char *label,
                    const char *shortcut, uint32_t *out);

// ---- The user ------------------------------------------------------------

int32_t FmAlert(FmSession *session, const char *text, int32_t kind);
int32_t FmChooseFromList(FmSession *session, const char *title,
                         const std::vector<std::string> &items, int32_t defaultIndex,
                         int32_t *index);
void FmConsolePrint(FmSession *session, const char *text);
void FmReport(FmSession *session, FmEventType type, int32_t kind, int32_t answer, uint32_t object,
              const std::string *text);
