// The offline host's property table (see host/props.h) and the editor's rules
// for writing each property.
#include "host/props.h"

#include <algorithm>
#include <array>

#include "host/codes.h"
#include "host/paths.h"
#include "host/session.h"

namespace {

// ---- Readers shared by rows -------------------------------------------------------

template <uint32_t FmObject::*F>
FmValue GetId(FmSession *, FmObject *o) {
  // The pointer-to-member F lets one reader serve next, parent and variableFormat alike; each row
  // picks the field that its kind carries.
  return FmIdValue(o->*F);
}

// Reads a 32-bit int field, including the union members, which each row reads only for the kind
// that owns that member.
template <int32_t FmObject::*F>
FmValue GetInt(FmSession *, FmObject *o) {
  return FmIntValue(o->*F);
}

template <std::string FmObject::*F>
FmValue GetString(FmSession *, FmObject *o) {
  return FmTextValue(o->*F);
}

template <std::string FmObjectMore::*F>
FmValue GetMoreString(FmSession *, FmObject *o) {
  // Dereferences `more`, which the rows use only for kinds that FmNewObject gives one: variable
  // formats (definition), and menus, commands and separators (label).
  return FmTextValue(o->more.get()->*F);
}

// Used for tables and table formats, which both get `more` when made.
FmValue GetColumnWidths(FmSession *, FmObject *o) { return FmMetricsValue(o->more->columnWidths); }

// Gives the ends of the holder's children chain; an empty chain gives 0.
FmValue GetFirstChild(FmSession *, FmObject *o) { return FmIdValue(o->children.first); }
FmValue GetLastChild(FmSession *, FmObject *o) { return FmIdValue(o->children.last); }

template <FmChain FmDocData::*C>
FmValue GetFirstOf(FmSession *, FmObject *o) {
  // Reads one of a document's own chains, so it is used only on document rows, where `data`
  // exists.
  return FmIdValue((o->data.get()->*C).first);
}

template <uint32_t FmDocData::*F>
FmValue GetDocId(FmSession *, FmObject *o) {
  return FmIdValue(o->data.get()->*F);
}

template <uint32_t FmSession::*F>
FmValue GetSessionId(FmSession *s, FmObject *) {
  // Session rows have no object, so only the session field is read.
  return FmIdValue(s->*F);
}

// ---- Writers shared by rows -------------------------------------------------------

template <int32_t FmObject::*F>
int SetInt(FmSession *, FmObject *o, const FmValue &v) {
  // The number is stored as given, with no range applied.
  o->*F = v.number;
  return FmOk;
}

template <std::string FmObjectMore::*F>
int SetMoreString(FmSession *, FmObject *o, const FmValue &v) {
  // The text is copied as given, empty included.
  o->more.get()->*F = v.text;
  return FmOk;
}

// ---- The session ------------------------------------------------------------------------

// The host's folder keeps the disk's bytes: the plug-in points ICU at the
// icu_data in it, and ICU takes a path as it is given.
FmValue GetHostDirectory(FmSession *s, FmObject *) {
  return FmTextValue(FmTextFromClient(FmPathToClient(s->hostDirectory.c_str())));
}

FmValue GetDisplaying(FmSession *s, FmObject *) { return FmIntValue(s->displaying); }

// The active document or book: 0, or an open one of that sort.
int SetActive(FmSession *s, uint32_t id, bool book) {
  // An id of 0 clears the active document or book. A nonzero id must be an open one of the
  // matching sort, so a book's id given as the active document is refused.
  FmObject *d = id ? FmFindDoc(s, id) : nullptr;
  if (id && (!d || d->data->isBook != book)) return FmErrBadDocument;
  (book ? s->activeBook : s->activeDoc) = id;
  return FmOk;
}

int SetActiveDoc(FmSession *s, FmObject *, const FmValue &v) {
  return SetActive(s, (uint32_t)v.number, false);
}

int SetActiveBook(FmSession *s, FmObject *, const FmValue &v) {
  return SetActive(s, (uint32_t)v.number, true);
}

int SetDisplaying(FmSession *s, FmObject *, const FmValue &v) {
  // Any nonzero number is stored as 1; 5 gives 1.
  s->displaying = v.number ? 1 : 0;
  return FmOk;
}

// ---- Documents and books -------------------------------------------------------------

FmValue GetSelection(FmSession *, FmObject *o) { return FmRangeValue(o->data->selection); }
FmValue GetScanSetting(FmSession *, FmObject *o) { return FmIntValue(o->data->scanSetting); }
FmValue GetStatusLine(FmSession *, FmObject *o) { return FmTextValue(o->data->statusLine); }

// A location inside a document: 0, or a paragraph of it with an offset that
// is in range or FmOffsetEnd.
bool ValidLoc(FmSession *s, uint32_t doc, const FmTextLoc &loc) {
  // A location with no object counts as valid.
  if (!loc.object) return true;
  // FmFindIn confines the paragraph to this document.
  FmObject *p = FmFindIn(s, doc, loc.object);
  if (!p || p->type != ObjParagraph) return false;
  // The text length itself is allowed as the end position. Example: for "abc", offsets 0 to 3 pass
  // and 4 fails, and a negative offset fails unless it is FmOffsetEnd.
  return loc.offset == FmOffsetEnd ||
         (loc.offset >= 0 && (size_t)loc.offset <= p->content.text.size());
}

int SetSelection(FmSession *s, FmObject *o, const FmValue &v) {
  // Both ends are checked before anything is stored, so a refused range leaves the old selection
  // intact.
  if (!ValidLoc(s, o->id, v.range.start) || !ValidLoc(s, o->id, v.range.end))
    return FmErrBadArgument;
  o->data->selection = v.range;
  return FmOk;
}

int SetScanSetting(FmSession *, FmObject *o, const FmValue &v) {
  o->data->scanSetting = v.number;
  return FmOk;
}

// Every status line set is recorded and shown, an unchanged one too.
int SetStatusLine(FmSession *s, FmObject *o, const FmValue &v) {
  o->data->statusLine = v.text;
  // The line is appended even when it equals the current one, and the report carries a pointer to
  // the stored copy.
  s->statusLines.push_back(v.text);
  FmReport(s, EventStatusLine, 0, 0, o->id, &o->data->statusLine);
  return FmOk;
}

// ---- Paragraphs --------------------------------------------------------------------------

int SetParagraphFormat(FmSession *s, FmObject *p, const FmValue &v) {
  // The hook is told first so that it sees the paragraph before its format tag changes.
  FmParagraphChanging(s, p);
  p->name = v.text;
  return FmOk;
}

// ---- Formats and variables -----------------------------------------------------------

// A format's new name: refused when empty (or absent) or when another format
// of the same kind already has it; the map follows the rename, so variables
// keep pointing at the format by id.
int RenameFormat(FmSession *s, FmObject *format, const FmValue &value) {
  if (value.nullText || value.text.empty()) return FmErrBadName;
  // The lookup goes through the format's document to reach the name map of its kind.
  auto *names = FmFormatNames(FmFindDoc(s, format->doc)->data.get(), format->type);
  auto found = names->find(value.text);
  // Giving a format its own current name succeeds without change; a name held by another format of
  // the kind is refused.
  if (found != names->end()) return found->second == format->id ? FmOk : FmErrDuplicateName;
  // Example: renaming "Body" to "Heading", a free name, drops the "Body" key and adds "Heading"
  // with the same id.
  names->erase(format->name);
  format->name = value.text;
  (*names)[format->name] = format->id;
  return FmOk;
}

// A variable is pointed at another format of its own document.
int SetFormatOfVariable(FmSession *s, FmObject *o, const FmValue &v) {
  // The number is taken as an id and must name a variable format of the variable's own document.
  FmObject *format = FmFindIn(s, o->doc, (uint32_t)v.number);
  if (!format || format->type != ObjVariableFormat) return FmErrBadObject;
  // FmLinkVariable moves the variable from its old format's users list to the new one's.
  FmLinkVariable(s, o, format->id);
  return FmOk;
}

// The editor keeps one width per column: a list of another length is refused.
int SetColumnWidths(FmSession *, FmObject *o, const FmValue &v) {
  // Example: a table of 3 columns refuses a list of 2 widths. FmPropAccepts also lets an int list
  // reach here.
  if (v.numbers.size() != o->more->columnWidths.size()) return FmErrBadArgument;
  o->more->columnWidths = v.numbers;
  return FmOk;
}

// ---- Menus ---------------------------------------------------------------------------------

// The item after this one in the menu it was last added to.
FmValue GetNextMenuItem(FmSession *s, FmObject *o) {
  FmObject *menu = FmFind(s, o->parent);
  if (!menu) return FmIdValue(0);
  const std::vector<uint32_t> &items = menu->more->items;
  auto at = std::find(items.begin(), items.end(), o->id);
  // The last item, or one not found in the menu's list, gives 0.
  return FmIdValue(at != items.end() && at + 1 != items.end() ? *(at + 1) : 0);
}

FmValue GetFirstMenuItem(FmSession *, FmObject *o) {
  // A menu with no items gives 0.
  return FmIdValue(o->more->items.empty() ? 0 : o->more->items.front());
}

// Moves a menu item just before `before` in the menu it was last added to;
// before 0 moves it to the end.
int MoveMenuItem(FmSession *s, FmObject *o, const FmValue &v) {
  FmObject *menu = FmFind(s, o->parent);
  // An item that was never added to a menu cannot be moved.
  if (!menu) return FmErrNotAllowed;
  uint32_t before = (uint32_t)v.number;
  if (before == o->id) return FmOk;
  auto &items = menu->more->items;
  // `before` is checked before the erase, so a refused move leaves the list unchanged.
  if (before && std::find(items.begin(), items.end(), before) == items.end())
    return FmErrBadArgument;
  items.erase(std::find(items.begin(), items.end(), o->id));
  // `before` is searched again after the erase, because the erase shifts positions. Example:
  // moving C before A in [A,B,C] gives [A,B], then [C,A,B].
  items.insert(before ? std::find(items.begin(), items.end(), before) : items.end(), o->id);
  return FmOk;
}

// ---- The table ---------------------------------------------------------------------------
// Rows of a kind stand together, kinds in the order of FmObjectType, and
// within a kind in the order an object's property list gives them.

constexpr FmPropRow kRows[] = {
    {ObjDocument, FmPropName, FmValueString, GetString<&FmObject::name>, nullptr},
    {ObjDocument, FmPropNextOpenDoc, FmValueId, GetDocId<&FmDocData::nextOpen>, nullptr},
    {ObjDocument, FmPropFirstVariable, FmValueId, GetFirstOf<&FmDocData::variables>, nullptr},
    {ObjDocument, FmPropFirstVariableFormat, FmValueId, GetFirstOf<&FmDocData::variableFormats>,
     nullptr},
    {ObjDocument, FmPropFirstTable, FmValueId, GetFirstOf<&FmDocData::tables>, nullptr},
    {ObjDocument, FmPropFirstParagraphFormat, FmValueId, GetFirstOf<&FmDocData::paragraphFormats>,
     nullptr},
    {ObjDocument, FmPropMainFlow, FmValueId, GetDocId<&FmDocData::mainFlow>, nullptr},
    {ObjDocument, FmPropTextSelection, FmValueRange, GetSelection, SetSelection},
    {ObjDocument, FmPropDocScanSetting, FmValueInt, GetScanSetting, SetScanSetting},

    {ObjBook, FmPropName, FmValueString, GetString<&FmObject::name>, nullptr},
    {ObjBook, FmPropFirstComponent, FmValueId, GetFirstChild, nullptr},
    {ObjBook, FmPropStatusLine, FmValueString, GetStatusLine, SetStatusLine},
    {ObjBook, FmPropNextOpenBook, FmValueId, GetDocId<&FmDocData::nextOpen>, nullptr},

    {ObjVariableFormat, FmPropName, FmValueString, GetString<&FmObject::name>, RenameFormat},
    {ObjVariableFormat, FmPropNextVariableFormat, FmValueId, GetId<&FmObject::next>, nullptr},
    {ObjVariableFormat, FmPropVariableFormatIsSystem, FmValueInt, GetInt<&FmObject::isSystem>,
     nullptr},
    {ObjVariableFormat, FmPropVariableFormatDefinition, FmValueString,
     GetMoreString<&FmObjectMore::definition>, SetMoreString<&FmObjectMore::definition>},

    {ObjVariable, FmPropNextVariable, FmValueId, GetId<&FmObject::next>, nullptr},
    {ObjVariable, FmPropVariableFormat, FmValueId, GetId<&FmObject::variableFormat>,
     SetFormatOfVariable},

    {ObjParagraphFormat, FmPropName, FmValueString, GetString<&FmObject::name>, RenameFormat},
    {ObjParagraphFormat, FmPropNextParagraphFormat, FmValueId, GetId<&FmObject::next>, nullptr},

    {ObjTableFormat, FmPropName, FmValueString, GetString<&FmObject::name>, RenameFormat},
    {ObjTableFormat, FmPropColumnWidths, FmValueMetrics, GetColumnWidths, nullptr},

    {ObjFlow, FmPropFirstTextFrame, FmValueId, GetFirstChild, nullptr},
    {ObjFlow, FmPropLastTextFrame, FmValueId, GetLastChild, nullptr},

    {ObjTextFrame, FmPropFirstParagraph, FmValueId, GetFirstChild, nullptr},
    {ObjTextFrame, FmPropLastParagraph, FmValueId, GetLastChild, nullptr},

    {ObjParagraph, FmPropName, FmValueString, GetString<&FmObject::name>, SetParagraphFormat},
    {ObjParagraph, FmPropParagraphKeepFormat, FmValueInt, GetInt<&FmObject::keepFormat>,
     SetInt<&FmObject::keepFormat>},
    {ObjParagraph, FmPropNextParagraph, FmValueId, GetId<&FmObject::next>, nullptr},

    {ObjTable, FmPropNextTable, FmValueId, GetId<&FmObject::next>, nullptr},
    {ObjTable, FmPropFirstRow, FmValueId, GetFirstChild, nullptr},
    {ObjTable, FmPropColumnWidths, FmValueMetrics, GetColumnWidths, SetColumnWidths},
    {ObjTable, FmPropNewTableOption, FmValueInt, GetInt<&FmObject::newTableOption>,
     SetInt<&FmObject::newTableOption>},
    {ObjTable, FmPropTableFormat, FmValueString, GetString<&FmObject::name>, nullptr},

    {ObjRow, FmPropNextRow, FmValueId, GetId<&FmObject::next>, nullptr},
    {ObjRow, FmPropFirstCell, FmValueId, GetFirstChild, nullptr},

    {ObjCell, FmPropNextCell, FmValueId, GetId<&FmObject::next>, nullptr},
    {ObjCell, FmPropFirstParagraph, FmValueId, GetFirstChild, nullptr},
    {ObjCell, FmPropLastParagraph, FmValueId, GetLastChild, nullptr},
    {ObjCell, FmPropCellColumn, FmValueInt, GetInt<&FmObject::column>, nullptr},

    {ObjComponent, FmPropName, FmValueString, GetString<&FmObject::name>, nullptr},
    {ObjComponent, FmPropNextComponent, FmValueId, GetId<&FmObject::next>, nullptr},
    {ObjComponent, FmPropFirstChildComponent, FmValueId, GetFirstChild, nullptr},
    {ObjComponent, FmPropParentComponent, FmValueId, GetId<&FmObject::parent>, nullptr},
    {ObjComponent, FmPropComponentType, FmValueInt, GetInt<&FmObject::componentType>, nullptr},

    {ObjMenu, FmPropName, FmValueString, GetString<&FmObject::name>, nullptr},
    {ObjMenu, FmPropMenuItemLabel, FmValueString, GetMoreString<&FmObjectMore::label>,
     SetMoreString<&FmObjectMore::label>},
    {ObjMenu, FmPropNextMenuItem, FmValueId, GetNextMenuItem, MoveMenuItem},
    {ObjMenu, FmPropFirstMenuItem, FmValueId, GetFirstMenuItem, nullptr},

    {ObjCommand, FmPropName, FmValueString, GetString<&FmObject::name>, nullptr},
    {ObjCommand, FmPropMenuItemLabel, FmValueString, GetMoreString<&FmObjectMore::label>,
     SetMoreString<&FmObjectMore::label>},
    {ObjCommand, FmPropNextMenuItem, FmValueId, GetNextMenuItem, MoveMenuItem},
    {ObjCommand, FmPropCommandNumber, FmValueInt, GetInt<&FmObject::commandNumber>, nullptr},

    {ObjSeparator, FmPropName, FmValueString, GetString<&FmObject::name>, nullptr},
    {ObjSeparator, FmPropMenuItemLabel, FmValueString, GetMoreString<&FmObjectMore::label>,
     nullptr},
    {ObjSeparator, FmPropNextMenuItem, FmValueId, GetNextMenuItem, MoveMenuItem},

    {ObjSession, FmPropActiveDoc, FmValueId, GetSessionId<&FmSession::activeDoc>, SetActiveDoc},
    {ObjSession, FmPropActiveBook, FmValueId, GetSessionId<&FmSession::activeBook>, SetActiveBook},
    {ObjSession, FmPropFirstOpenDoc, FmValueId, GetSessionId<&FmSession::firstOpenDoc>, nullptr},
    {ObjSession, FmPropFirstOpenBook, FmValueId, GetSessionId<&FmSession::firstOpenBook>, nullptr},
    {ObjSession, FmPropHostDirectory, FmValueString, GetHostDirectory, nullptr},
    {ObjSession, FmPropSessionDisplaying, FmValueInt, GetDisplaying, SetDisplaying},
};

constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

// Where each kind's rows begin: kind k has rows kKindStarts[k] up to kKindStarts[k + 1].
constexpr std::array<size_t, ObjKindCount + 1> KindStarts() {
  // Example: documents have 9 rows and books 4, so starts[0] is 0, starts[1] is 9 and starts[2] is
  // 13. A kind with no rows gets an empty range. starts[ObjKindCount] is kRowCount, because no row
  // has that kind.
  std::array<size_t, ObjKindCount + 1> starts{};
  size_t row = 0;
  for (int kind = 0; kind <= ObjKindCount; kind++) {
    while (row < kRowCount && kRows[row].kind < kind) row++;
    starts[kind] = row;
  }
  return starts;
}

constexpr std::array<size_t, ObjKindCount + 1> kKindStarts = KindStarts();

// KindStarts is correct only if rows are sorted by kind, and this check enforces that at compile
// time.
constexpr bool RowsInKindOrder() {
  for (size_t i = 1; i < kRowCount; i++)
    if (kRows[i].kind < kRows[i - 1].kind) return false;
  return true;
}
static_assert(RowsInKindOrder(), "the rows of a kind stand together, kinds in order");

constexpr bool EachPropertyOnce() {
  // Only rows of the same kind are compared. FmPropRowOf stops at the first match, so a second row
  // would never be reached.
  for (size_t i = 0; i < kRowCount; i++)
    for (size_t j = i + 1; j < kRowCount && kRows[j].kind == kRows[i].kind; j++)
      if (kRows[j].prop == kRows[i].prop) return false;
  return true;
}
static_assert(EachPropertyOnce(), "a kind carries a property in one row");

constexpr bool RowTypesKnown() {
  // A row of FmValueNone would make FmPropAccepts compare a value's type against None.
  for (const FmPropRow &row : kRows)
    if (row.type == FmValueNone) return false;
  return true;
}
static_assert(RowTypesKnown(), "every row says what its value is");

}  // namespace

const FmPropRow *FmPropRows(FmObjectType kind, size_t *count) {
  *count = kKindStarts[kind + 1] - kKindStarts[kind];
  return kRows + kKindStarts[kind];
}

const FmPropRow *FmPropRowOf(FmObjectType kind, int32_t prop) {
  // Scans only the kind's own rows and gives null when the kind has no row for prop.
  for (size_t i = kKindStarts[kind]; i < kKindStarts[kind + 1]; i++)
    if (kRows[i].prop == prop) return &kRows[i];
  return nullptr;
}

bool FmPropAccepts(const FmPropRow *row, const FmValue &v) {
  switch (row->type) {
    case FmValueInt:
    case FmValueMetric:
    case FmValueId:
      // Every number-like row accepts any numeric value that FmValueIsNumber recognises.
      return FmValueIsNumber(v);
    case FmValueMetrics:
      return v.type == FmValueMetrics || v.type == FmValueInts;
    default:
      // Any other row needs a value of exactly its own type.
      return v.type == row->type;
  }
}

bool FmPropIsStyle(int32_t prop) {
  // Properties numbered below FmPropFontSize are never styles. One at or above it is a style
  // unless some kind has a row for it.
  if (prop < FmPropFontSize) return false;
  for (const FmPropRow &row : kRows)
    if (row.prop == prop) return false;
  return true;
}
