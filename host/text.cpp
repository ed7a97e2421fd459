// Text operations of the offline host: inserting text, reading text items,
// inserting tables.
#include <algorithm>

#include "host/model.h"

namespace {

const int32_t kMaxTableCells = 1000000;        // more is a caller's mistake, not a table
const int32_t kDefaultColumnWidth = 0x6C0000;  // 108 pt, when a format gives none

FmObject *DocumentOf(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  return d && d->type == ObjDocument ? d : nullptr;
}

FmObject *ParagraphOf(FmSession *s, uint32_t doc, uint32_t id) {
  FmObject *p = FmFindIn(s, doc, id);
  return p && p->type == ObjParagraph ? p : nullptr;
}

// An offset inside a paragraph; FmOffsetEnd and anything past the end are
// the end, a negative one is refused.
bool Clamp(const FmObject *p, int32_t offset, size_t *out) {
  if (offset < 0) return false;
  *out = std::min((size_t)offset, p->content.text.size());
  return true;
}

FmObject *ContainerOf(FmSession *s, FmObject *p) { return FmFind(s, p->parent); }

// A new paragraph after `p` in the same frame or cell, with its format.
FmObject *NewParagraphAfter(FmSession *s, FmObject *p) {
  FmObject *q = FmFind(s, FmNewObject(s, ObjParagraph, p->doc));
  q->parent = p->parent;
  q->name = p->name;
  if (p->more) q->more.reset(new FmObjectMore(*p->more));  // its style list
  q->keepFormat = p->keepFormat;
  FmInsertChild(s, ContainerOf(s, p), p->id, q);
  return q;
}

// Ends paragraph `p` at `at`: what follows goes into a new paragraph after it.
FmObject *SplitParagraph(FmSession *s, FmObject *p, size_t at) {
  FmObject *q = NewParagraphAfter(s, p);
  FmParagraphChanging(s, p);
  FmContent &from = p->content, &to = q->content;
  size_t anchors = FmAnchorsBefore(from, at);
  to.text.assign(from.text, at, std::string::npos);
  to.anchors.assign(from.anchors.begin() + anchors, from.anchors.end());
  from.text.resize(at);
  from.anchors.resize(anchors);
  for (uint32_t anchor : to.anchors) FmFind(s, anchor)->parent = q->id;
  return q;
}

void InsertBytes(FmSession *s, FmObject *p, size_t at, const char *bytes, size_t length) {
  FmParagraphChanging(s, p);
  FmInsertText(p->content, at, bytes, length);
}

}  // namespace

// Inserts text; every "\n" ends the paragraph there, the rest going into a
// new paragraph after it that keeps the paragraph's format. The answer is
// the location just after the inserted text.
int FmAddText(FmSession *s, uint32_t doc, FmTextLoc where, const char *text, FmTextLoc *after) {
  *after = FmTextLoc{0, 0};
  if (!DocumentOf(s, doc)) return FmErrBadDocument;
  FmObject *p = ParagraphOf(s, doc, where.object);
  size_t at;
  if (!p) return FmErrBadObject;
  if (!text || !Clamp(p, where.offset, &at)) return FmErrBadArgument;
  for (const char *piece = text;;) {
    const char *end = piece;
    while (*end && *end != '\n') end++;
    InsertBytes(s, p, at, piece, end - piece);
    at += end - piece;
    if (!*end) break;
    p = SplitParagraph(s, p, at);
    at = 0;
    piece = end + 1;
  }
  *after = FmTextLoc{p->id, (int32_t)at};
  FmMarkModified(s, doc);
  return FmOk;
}

namespace {

void AddItem(std::vector<FmTextItem> *out, int32_t offset, int32_t type, uint32_t object,
             std::string text) {
  out->push_back(FmTextItem{offset, type, object, std::move(text)});
}

// The items of one paragraph between two offsets.
void ParagraphItems(FmSession *s, FmObject *p, size_t from, size_t to, int32_t types,
                    std::vector<FmTextItem> *out) {
  const FmContent &content = p->content;
  std::string run;
  size_t runStart = from, next = FmAnchorsBefore(content, from);
  for (size_t i = from; i <= to; i++) {
    bool anchor = i < to && !content.text[i];
    if ((i == to || anchor) && !run.empty() && (types & FmTextItemString))
      AddItem(out, (int32_t)runStart, FmTextItemString, 0, run);
    if (i == to) break;
    if (!anchor) {
      if (run.empty()) runStart = i;
      run += content.text[i];
      continue;
    }
    run.clear();
    uint32_t id = content.anchors[next++];
    FmObject *o = FmFind(s, id);
    int32_t type = o && o->type == ObjVariable ? FmTextItemVariable : FmTextItemTableAnchor;
    if (types & type) AddItem(out, (int32_t)i, type, id, std::string());
  }
}

}  // namespace

// The items of a range, paragraph by paragraph along the frame or cell of
// its start until the end paragraph.
int FmGetText(FmSession *s, uint32_t doc, const FmTextRange &range, int32_t types,
              std::vector<FmTextItem> *out) {
  out->clear();
  if (!DocumentOf(s, doc)) return FmErrBadDocument;
  FmObject *p = ParagraphOf(s, doc, range.start.object);
  FmObject *last = ParagraphOf(s, doc, range.end.object);
  size_t from, to;
  if (!p || !last) return FmErrBadObject;
  if (!Clamp(p, range.start.offset, &from) || range.end.offset < 0) return FmErrBadArgument;
  for (;;) {
    bool final = p == last;
    if (!final || !Clamp(p, range.end.offset, &to)) to = p->content.text.size();
    if (from < to) ParagraphItems(s, p, from, to, types, out);
    if (final || !p->next) break;
    if (types & FmTextItemParagraphEnd)
      AddItem(out, (int32_t)p->content.text.size(), FmTextItemParagraphEnd, p->id, std::string());
    p = FmFind(s, p->next);
    from = 0;
  }
  return FmOk;
}

int FmParagraphText(FmSession *s, uint32_t paragraph, std::string *out) {
  out->clear();
  FmObject *p = FmFind(s, paragraph);
  if (!p || p->type != ObjParagraph) return FmErrBadObject;
  for (char c : p->content.text)
    if (c) *out += c;
  return FmOk;
}

namespace {

void AddRows(FmSession *s, FmObject *table, int32_t count, int32_t kind, int32_t columns) {
  const char *tag = kind == RowHeading ? "CellHeading" : "CellBody";
  for (int32_t r = 0; r < count; r++) {
    FmObject *row = FmNewChild(s, ObjRow, table);
    row->rowKind = (FmRowKind)kind;
    for (int32_t c = 0; c < columns; c++) {
      FmObject *cell = FmNewChild(s, ObjCell, row);
      cell->column = c;
      FmNewChild(s, ObjParagraph, cell)->name = tag;
    }
  }
}

}  // namespace

uint32_t FmNewTableObject(FmSession *s, uint32_t doc, uint32_t paragraph, size_t at) {
  FmObject *t = FmFind(s, FmNewObject(s, ObjTable, doc));
  FmObject *p = FmFind(s, paragraph);
  t->parent = paragraph;
  FmParagraphChanging(s, p);
  FmInsertAnchor(p->content, at, t->id);
  FmDocData *d = FmFindDoc(s, doc)->data.get();
  FmChainInsertAfter(s, d->tables, d->tables.last, t);
  return t->id;
}

void FmAddTableRows(FmSession *s, uint32_t table, int32_t rows, int32_t kind) {
  FmObject *t = FmFind(s, table);
  AddRows(s, t, rows, kind, (int32_t)t->more->columnWidths.size());
}

// Columns without a width take their format's (its last one for columns
// beyond its own), or a default when the format gives none or is missing.
void FmFillColumnWidths(FmSession *s, FmObject *table, size_t columns) {
  uint32_t formatId = 0;
  FmGetNamedObject(s, table->doc, FmKindTableFormat, table->name.c_str(), &formatId);
  FmObject *format = FmFind(s, formatId);
  const std::vector<int32_t> none, &defaults = format ? format->more->columnWidths : none;
  std::vector<int32_t> &widths = table->more->columnWidths;
  for (size_t c = widths.size(); c < columns; c++)
    widths.push_back(defaults.empty() ? kDefaultColumnWidth
                                      : defaults[std::min(c, defaults.size() - 1)]);
}

// A table of the named format anchored at `where`: heading, body and footing
// rows of `columns` cells, each cell holding one empty paragraph, and the
// format's column widths.
int FmNewTable(FmSession *s, uint32_t doc, const char *format, int32_t columns, int32_t bodyRows,
               int32_t headingRows, int32_t footingRows, FmTextLoc where, uint32_t *out) {
  *out = 0;
  if (!DocumentOf(s, doc)) return FmErrBadDocument;
  FmObject *p = ParagraphOf(s, doc, where.object);
  size_t at;
  if (!p) return FmErrBadObject;
  if (!format || !Clamp(p, where.offset, &at) || columns < 1 || bodyRows < 1 || headingRows < 0 ||
      footingRows < 0)
    return FmErrBadArgument;
  int64_t rows = (int64_t)bodyRows + headingRows + footingRows;
  if (rows * columns > kMaxTableCells) return FmErrBadArgument;
  uint32_t formatId;
  if (FmGetNamedObject(s, doc, FmKindTableFormat, format, &formatId)) return FmErrNotFound;
  uint32_t table = FmNewTableObject(s, doc, p->id, at);
  FmObject *t = FmFind(s, table);
  t->name = format;
  FmFillColumnWidths(s, t, columns);
  FmAddTableRows(s, table, headingRows, RowHeading);
  FmAddTableRows(s, table, bodyRows, RowBody);
  FmAddTableRows(s, table, footingRows, RowFooting);
  FmMarkModified(s, doc);
  *out = table;
  return FmOk;
}
