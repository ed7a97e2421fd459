// The model to MIF: a document read from MIF gets only the statements its
// changes touched edited in its tree; any other is made as a new MIF 2019
// document, laid out by the tree's own edits.
#include <algorithm>
#include <cstdio>

#include "host/mifdoc.h"
#include "host/mifdocint.h"

namespace {

const int32_t kPoint = 0x10000;
// The version value of "2019" (major times 100 plus minor), the version named by the header
// WriteNew reads.
const uint32_t kNewVersion = 201900;

// Statement text is built compact; the tree lays it out as FrameMaker does.
struct Text {
  // The version each string is encoded for, which decides how characters past ASCII are written.
  uint32_t version;
  std::string out;
  // Cleared by the first string the version cannot encode; building goes on, so callers check it
  // before using out.
  bool ok;
};

// On an encoding failure MifQuote leaves quoted empty, so the statement is still appended as
// "<token >" and only ok tells it apart.
void Str(Text &t, const char *token, const std::string &model) {
  std::string quoted;
  MifError error = MifQuote(FmMifToUtf8(model), t.version, &quoted);
  if (error.code != MifOk) t.ok = false;
  t.out += "<" + std::string(token) + " " + quoted + ">";
}

void Points(Text &t, const char *token, int32_t metric) {
  char text[64];
  if (metric % kPoint == 0)
    snprintf(text, sizeof text, "<%s %d.0 pt>", token, metric / kPoint);
  else
    snprintf(text, sizeof text, "<%s %.5f pt>", token, metric / (double)kPoint);
  t.out += text;
}

// The TblID of a table: the one read or given, else a new one.
int32_t TableId(FmMifSource *src, uint32_t table) {
  // An id once handed out is stored, so the Tbl statement and every ATbl naming the table agree. A
  // new id is one past the largest in use, at least 1: with 3 and 7 taken, the next is 8.
  auto found = src->tableIds.find(table);
  if (found != src->tableIds.end()) return found->second;
  int32_t next = 1;
  for (auto &entry : src->tableIds) next = std::max(next, entry.second + 1);
  return src->tableIds[table] = next;
}

// A ParaLine with the paragraph's content, between `before` and `after`
// items kept from the statement it replaces.
void Line(FmSession *s, FmMifSource *src, Text &t, const FmObject *p, const std::string &before,
          const std::string &after) {
  // The text holds a NUL byte where each anchor stands; the Nth NUL takes the Nth entry of
  // content.anchors, and the characters between anchors go out as one String each.
  t.out += "<ParaLine" + before;
  std::string run;
  auto flush = [&] {
    if (!run.empty()) Str(t, "String", run);
    run.clear();
  };
  size_t anchor = 0;
  for (char c : p->content.text) {
    if (c) {
      run += c;
      continue;
    }
    flush();
    // Assumes one anchor per NUL; an anchor of any kind but a variable is written as a table
    // reference.
    FmObject *o = FmFind(s, p->content.anchors[anchor++]);
    if (o->type == ObjVariable) {
      t.out += "<Variable ";
      Str(t, "VariableName", FmFind(s, o->variableFormat)->name);
      t.out += ">";
    } else {
      t.out += "<ATbl " + std::to_string(TableId(src, o->id)) + ">";
    }
  }
  flush();
  t.out += after + ">";
}

// PgfTag carries the paragraph's name, and the whole content becomes a single ParaLine.
void Para(FmSession *s, FmMifSource *src, Text &t, const FmObject *p) {
  t.out += "<Para ";
  Str(t, "PgfTag", p->name);
  Line(s, src, t, p, "", "");
  t.out += ">";
}

void Table(FmSession *s, FmMifSource *src, Text &t, const FmObject *table) {
  t.out += "<Tbl <TblID " + std::to_string(TableId(src, table->id)) + ">";
  Str(t, "TblTag", table->name);
  t.out += "<TblNumColumns " + std::to_string(table->more->columnWidths.size()) + ">";
  for (int32_t width : table->more->columnWidths) Points(t, "TblColumnWidth", width);
  static const char *const kKinds[] = {"TblH", "TblBody", "TblF"};
  // Rows are scanned once per kind, indexing kKinds by the kind, so heading rows come out first,
  // then body, then footing, whatever their order among the children.
  for (int kind = RowHeading; kind <= RowFooting; kind++) {
    bool open = false;
    for (uint32_t r = table->children.first; r; r = FmFind(s, r)->next) {
      FmObject *row = FmFind(s, r);
      if (row->rowKind != kind) continue;
      // A part is opened only at its first row, so a kind with no rows writes no TblH, TblBody or
      // TblF.
      if (!open) t.out += "<" + std::string(kKinds[kind]);
      open = true;
      t.out += "<Row";
      for (uint32_t c = row->children.first; c; c = FmFind(s, c)->next) {
        t.out += "<Cell <CellContent";
        for (uint32_t p = FmFind(s, c)->children.first; p; p = FmFind(s, p)->next)
          Para(s, src, t, FmFind(s, p));
        t.out += ">>";
      }
      t.out += ">";
    }
    if (open) t.out += ">";
  }
  t.out += ">";
}

// ---- Binding written statements to the model ------------------------------------------------

uint16_t Tok(const MifFile *f, uint32_t node) { return f->nodes[node].token; }

// The variables of a paragraph now stand in the ParaLines of its statement.
void AdoptVariables(FmSession *s, FmMifSource *src, FmObject *p, uint32_t paraNode) {
  // Pairs each Variable statement, in file order across the ParaLines, with the paragraph's next
  // variable anchor, skipping anchors of other kinds, and stops when the anchors run out.
  const MifFile *f = &src->file;
  const std::vector<uint32_t> &anchors = p->content.anchors;
  size_t at = 0;
  for (uint32_t line = MifFirstChild(f, paraNode); line; line = MifNextSibling(f, line)) {
    if (Tok(f, line) != TokParaLine) continue;
    for (uint32_t c = MifFirstChild(f, line); c; c = MifNextSibling(f, c)) {
      if (Tok(f, c) != TokVariable) continue;
      while (at < anchors.size() && FmFind(s, anchors[at])->type != ObjVariable) at++;
      if (at == anchors.size()) return;
      FmObject *v = FmFind(s, anchors[at++]);
      uint32_t nameNode = 0;
      for (uint32_t n = MifFirstChild(f, c); n; n = MifNextSibling(f, n))
        if (Tok(f, n) == TokVariableName) nameNode = n;
      // The recorded name is the format's current one, so the next EditVariables finds nothing
      // renamed; when a Variable has several VariableName children the last one wins.
      src->variables[v->id] = FmMifVariable{c, nameNode, FmFind(s, v->variableFormat)->name};
    }
  }
}

void AdoptParagraph(FmSession *s, FmMifSource *src, FmObject *p, uint32_t node) {
  // Once bound, the paragraph leaves the changed set, and later writes pass it by until a hook
  // notes it again.
  p->mifNode = node;
  src->changed.erase(p->id);
  AdoptVariables(s, src, p, node);
}

// A table written anew: its cell paragraphs are those of the statement.
void AdoptTable(FmSession *s, FmMifSource *src, FmObject *table, uint32_t node) {
  // Rows of the TblH, TblBody and TblF parts are paired in turn with the table's row children,
  // cells with cells and paragraphs with paragraphs; each pairing stops when either side runs out,
  // and a cell's first child is taken as its CellContent.
  const MifFile *f = &src->file;
  table->mifNode = node;
  uint32_t r = table->children.first;
  for (uint32_t part = MifFirstChild(f, node); part; part = MifNextSibling(f, part)) {
    uint16_t kind = Tok(f, part);
    if (kind != TokTblH && kind != TokTblBody && kind != TokTblF) continue;
    for (uint32_t row = MifFirstChild(f, part); row && r; row = MifNextSibling(f, row)) {
      uint32_t c = FmFind(s, r)->children.first;
      for (uint32_t cell = MifFirstChild(f, row); cell && c; cell = MifNextSibling(f, cell)) {
        uint32_t content = MifFirstChild(f, cell), p = FmFind(s, c)->children.first;
        for (uint32_t para = content ? MifFirstChild(f, content) : 0; para && p;
             para = MifNextSibling(f, para), p = FmFind(s, p)->next)
          AdoptParagraph(s, src, FmFind(s, p), para);
        c = FmFind(s, c)->next;
      }
      r = FmFind(s, r)->next;
    }
  }
}

// ---- Edits of a document read from MIF --------------------------------------------------------

struct Editor {
  FmSession *s;
  FmObject *d;
  FmMifSource *src;
  MifFile *f;
  // Cleared when a checked edit fails or a string cannot be encoded; the write then streams
  // nothing and returns 0.
  bool ok;
};

// Strings are encoded for the version the file was read as, so an edit keeps the file's text
// family.
Text NewText(const Editor &e) { return Text{e.f->version, std::string(), true}; }

void Check(Editor &e, const MifError &error) {
  if (error.code != MifOk) e.ok = false;
}

// The top-level statement of a kind, made before the first TextFlow (or at
// the end) when the file has none.
uint32_t TopLevel(Editor &e, uint16_t token, const char *name) {
  // before ends as the last statement ahead of the first TextFlow, or the last of all when there
  // is none, so a new statement lands ahead of the flow.
  uint32_t before = 0;
  for (uint32_t c = MifFirstChild(e.f, 0); c; c = MifNextSibling(e.f, c)) {
    if (Tok(e.f, c) == token) return c;
    if (Tok(e.f, c) == TokTextFlow) break;
    before = c;
  }
  uint32_t made = 0;
  Check(e, MifInsert(e.f, 0, before, "<" + std::string(name) + ">", &made));
  return made;
}

void EditVariables(Editor &e) {
  // A variable still in the document only needs a renamed format carried into its VariableName;
  // any other recorded variable is gone and its statement is removed or replaced.
  for (auto it = e.src->variables.begin(); it != e.src->variables.end();) {
    FmMifVariable &rec = it->second;
    FmObject *v = FmFindIn(e.s, e.d->id, it->first);
    if (v && v->type == ObjVariable) {
      const std::string &name = FmFind(e.s, v->variableFormat)->name;
      if (name != rec.name && rec.nameNode)
        Check(e, MifSetNodeString(e.f, rec.nameNode, FmMifToUtf8(name)));
      rec.name = name;
      ++it;
      continue;
    }
    // A deletion the hook saw leaves its replacement text here; a variable gone without it, or
    // replaced by an empty text, has its statement removed.
    auto gone = e.src->deleted.find(it->first);
    std::string text = gone == e.src->deleted.end() ? std::string() : gone->second;
    if (text.empty()) {
      MifRemove(e.f, rec.node);  // fails only inside a paragraph rewritten already
    } else {
      Text t = NewText(e);
      Str(t, "String", text);
      e.ok = e.ok && t.ok;
      MifReplace(e.f, rec.node, t.out, nullptr);
    }
    // Both records go, so each deletion is applied to the tree once.
    if (gone != e.src->deleted.end()) e.src->deleted.erase(gone);
    it = e.src->variables.erase(it);
  }
}

void EditFormats(Editor &e) {
  for (auto it = e.src->formats.begin(); it != e.src->formats.end();) {
    FmMifFormat &rec = it->second;
    FmObject *f = FmFindIn(e.s, e.d->id, it->first);
    // A format no longer in the document takes its VariableFormat statement with it, when it has
    // one.
    if (!f || f->type != ObjVariableFormat) {
      if (rec.node) Check(e, MifRemove(e.f, rec.node));
      it = e.src->formats.erase(it);
      continue;
    }
    // A format known only from variables' names has no statement to edit, so once changed it is
    // dropped here and the loop below writes it as a new VariableFormat.
    if (!rec.node && (f->name != rec.name || f->more->definition != rec.definition)) {
      it = e.src->formats.erase(it);  // named by variables only: written as a new format
      continue;
    }
    if (f->name != rec.name) Check(e, MifSetNodeString(e.f, rec.nameNode, FmMifToUtf8(f->name)));
    if (f->more->definition != rec.definition) {
      if (rec.defNode) {
        Check(e, MifSetNodeString(e.f, rec.defNode, FmMifToUtf8(f->more->definition)));
      } else {
        Text t = NewText(e);
        Str(t, "VariableDef", f->more->definition);
        // With no VariableDef yet, one is inserted after the name node and recorded for the next
        // write.
        Check(e, MifInsert(e.f, rec.node, rec.nameNode, t.out, &rec.defNode));
      }
    }
    rec.name = f->name;
    rec.definition = f->more->definition;
    ++it;
  }
  uint32_t holder = 0;
  // Each format without a record is new to the file; the VariableFormats holder is found or made
  // once, at the first of them.
  for (uint32_t id = e.d->data->variableFormats.first; id; id = FmFind(e.s, id)->next) {
    FmObject *f = FmFind(e.s, id);
    if (e.src->formats.count(id)) continue;
    if (!holder) holder = TopLevel(e, TokVariableFormats, "VariableFormats");
    Text t = NewText(e);
    t.out += "<VariableFormat ";
    Str(t, "VariableName", f->name);
    Str(t, "VariableDef", f->more->definition);
    t.out += ">";
    e.ok = e.ok && t.ok;
    uint32_t node = 0;
    Check(e, MifInsert(e.f, holder, 0, t.out, &node));
    if (!node) continue;
    // The name and definition nodes are the two children just written, in the order the text lists
    // them.
    FmMifFormat rec{node, MifFirstChild(e.f, node), 0, f->name, f->more->definition};
    rec.defNode = MifNextSibling(e.f, rec.nameNode);
    e.src->formats[id] = rec;
  }
}

void EditTables(Editor &e) {
  uint32_t holder = 0;
  // Only tables never bound to a statement are written, each whole into Tbls.
  for (uint32_t id = e.d->data->tables.first; id; id = FmFind(e.s, id)->next) {
    FmObject *table = FmFind(e.s, id);
    if (table->mifNode) continue;
    if (!holder) holder = TopLevel(e, TokTbls, "Tbls");
    Text t = NewText(e);
    Table(e.s, e.src, t, table);
    e.ok = e.ok && t.ok;
    uint32_t node = 0;
    Check(e, MifInsert(e.f, holder, 0, t.out, &node));
    // Binding the cell paragraphs drops them from the changed set, so EditParagraphs, which runs
    // after, does not insert them again.
    if (node) AdoptTable(e.s, e.src, table, node);
  }
}

// A changed paragraph: its lines give way to one line with its content,
// which keeps the frame it enters and its footnote anchors.
void RewriteParagraph(Editor &e, FmObject *p, const FmMifDigest &now, FmMifDigest &was) {
  uint32_t node = p->mifNode, tag = 0;
  std::string before, after;
  bool firstLine = true;
  for (uint32_t c = MifFirstChild(e.f, node); c; c = MifNextSibling(e.f, c)) {
    if (Tok(e.f, c) == TokPgfTag) tag = c;
    if (Tok(e.f, c) != TokParaLine) continue;
    for (uint32_t item = MifFirstChild(e.f, c); item; item = MifNextSibling(e.f, item)) {
      std::string_view word;
      uint16_t kind = Tok(e.f, item);
      // Each FNote, from any line, is kept after the text; a TextRectID only when it opens the
      // first ParaLine, and it goes before. Lines [TextRectID 12, String a] and [String b, FNote
      // 3] become "<ParaLine <TextRectID 12><String `ab'> <FNote 3>>".
      if ((kind != TokFNote && (kind != TokTextRectID || !firstLine || item != MifFirstChild(e.f, c))) ||
          !MifNodeWord(e.f, item, &word))
        continue;
      (kind == TokFNote ? after : before) +=
          " <" + std::string(MifNodeToken(e.f, item)) + " " + std::string(word) + ">";
    }
    firstLine = false;
  }
  Text t = NewText(e);
  // A format change edits the existing PgfTag in place or, with none, adds one to the text
  // inserted below.
  if (now.format != was.format && tag)
    Check(e, MifSetNodeString(e.f, tag, FmMifToUtf8(p->name)));
  else if (now.format != was.format)
    Str(t, "PgfTag", p->name);
  if (now.content != was.content) {
    // All old ParaLines go and Line builds their single replacement; a format-only change keeps
    // the lines as read.
    for (uint32_t c = MifFirstChild(e.f, node); c; c = MifNextSibling(e.f, c))
      if (Tok(e.f, c) == TokParaLine) Check(e, MifRemove(e.f, c));
    Line(e.s, e.src, t, p, before, after);
  }
  e.ok = e.ok && t.ok;
  if (!t.out.empty()) Check(e, MifInsert(e.f, node, 0, t.out, nullptr));
  // The old Variable statements are gone, so the variable records are bound to the new line's
  // statements.
  if (now.content != was.content) AdoptVariables(e.s, e.src, p, node);
  was = now;
}

// A new paragraph goes after the one before it in its frame or cell.
void InsertParagraph(Editor &e, FmObject *p) {
  FmObject *prev = FmFind(e.s, p->prev);
  if (!prev) return;  // the first of a frame or cell: nothing in the file to follow
  // A run of new paragraphs is placed front to back: each first inserts the one before it,
  // recursing once per paragraph of the run.
  if (!prev->mifNode) InsertParagraph(e, prev);
  if (!prev->mifNode) return;
  Text t = NewText(e);
  Para(e.s, e.src, t, p);
  e.ok = e.ok && t.ok;
  uint32_t node = 0;
  // The new Para goes into the previous paragraph's parent, right after it.
  Check(e, MifInsert(e.f, MifParent(e.f, prev->mifNode), prev->mifNode, t.out, &node));
  if (node) AdoptParagraph(e.s, e.src, p, node);
}

// Only the paragraphs noted as changed: one that holds what the file holds
// after all (changed back, or only variables turned into their text) stays
// as read. New ones are placed in the order they were made.
void EditParagraphs(Editor &e) {
  std::vector<uint32_t> made;
  // Paragraphs still without a statement are set aside and keep their entries; every other entry
  // is compared and then erased.
  for (auto it = e.src->changed.begin(); it != e.src->changed.end();) {
    FmObject *p = FmFindIn(e.s, e.d->id, it->first);
    if (p && !p->mifNode) {
      made.push_back(p->id);
      ++it;
      continue;
    }
    FmMifDigest was = it->second.was, now = was;
    // A paragraph gone from the document, or one that only lost variables to their text, keeps now
    // equal to was and is not rewritten; those variables' statements were edited by EditVariables.
    if (p && !it->second.onlyTexts) now = FmMifDigestOf(p, 0, std::string());
    if (now.content != was.content || now.format != was.format) RewriteParagraph(e, p, now, was);
    it = e.src->changed.erase(it);
  }
  // New paragraphs are taken in ascending id order; one already bound by an earlier recursive
  // InsertParagraph is skipped, and one that cannot be placed keeps its entry for the next write.
  std::sort(made.begin(), made.end());
  for (uint32_t id : made)
    if (!FmFind(e.s, id)->mifNode) InsertParagraph(e, FmFind(e.s, id));
}

// ---- A new document ------------------------------------------------------------------------

int WriteNew(FmSession *s, FmObject *d, MifSink sink, void *context) {
  // The tree starts with only the MIFFile header, and the document does not keep this source after
  // the write.
  FmMifSource src;
  MifFile *f = &src.file;
  if (MifRead(f, "<MIFFile 2019> # Generated by the offline host\n", kMifDocKept,
              kMifDocKeptCount).code != MifOk)
    return 0;
  // Each top-level statement is built as text and taken in file order; nothing reaches the tree
  // unless every string encodes.
  Text t{kNewVersion, std::string(), true};
  std::vector<std::string> statements;
  auto take = [&] {
    statements.push_back(t.out);
    t.out.clear();
  };
  t.out = "<Units Upt>";
  take();
  FmDocData *data = d->data.get();
  t.out += "<PgfCatalog";
  // Of each paragraph format's style, only font size and space below are written.
  for (uint32_t id = data->paragraphFormats.first; id; id = FmFind(s, id)->next) {
    FmObject *format = FmFind(s, id);
    t.out += "<Pgf ";
    Str(t, "PgfTag", format->name);
    for (const FmProperty &style : format->more->style) {
      if (style.number == FmPropFontSize) {
        t.out += "<PgfFont ";
        Points(t, "FSize", style.value.number);
        t.out += ">";
      } else if (style.number == FmPropSpaceBelow) {
        Points(t, "PgfSpAfter", style.value.number);
      }
    }
    t.out += ">";
  }
  t.out += ">";
  take();
  t.out += "<TblCatalog";
  for (uint32_t id = data->tableFormats.first; id; id = FmFind(s, id)->next) {
    FmObject *format = FmFind(s, id);
    t.out += "<TblFormat ";
    Str(t, "TblTag", format->name);
    // Only a table format's first column width is written, as column 0.
    if (!format->more->columnWidths.empty()) {
      t.out += "<TblColumn <TblColumnNum 0>";
      Points(t, "TblColumnWidth", format->more->columnWidths[0]);
      t.out += ">";
    }
    t.out += ">";
  }
  t.out += ">";
  take();
  t.out += "<VariableFormats";
  for (uint32_t id = data->variableFormats.first; id; id = FmFind(s, id)->next) {
    t.out += "<VariableFormat ";
    Str(t, "VariableName", FmFind(s, id)->name);
    Str(t, "VariableDef", FmFind(s, id)->more->definition);
    t.out += ">";
  }
  t.out += ">";
  take();
  // Tbls precedes the TextFlow, so TableId numbers the tables from 1 here, and the ATbl references
  // in the flow's paragraphs find the same ids through the shared source.
  if (data->tables.first) {
    t.out += "<Tbls";
    for (uint32_t id = data->tables.first; id; id = FmFind(s, id)->next)
      Table(s, &src, t, FmFind(s, id));
    t.out += ">";
    take();
  }
  // The paragraphs of every frame of the main flow go, in order, into one TextFlow.
  t.out += "<TextFlow <TFTag `A'> <TFAutoConnect Yes>";
  for (uint32_t frame = FmFind(s, data->mainFlow)->children.first; frame;
       frame = FmFind(s, frame)->next)
    for (uint32_t p = FmFind(s, frame)->children.first; p; p = FmFind(s, p)->next)
      Para(s, &src, t, FmFind(s, p));
  t.out += ">";
  take();
  if (!t.ok) return 0;
  for (const std::string &statement : statements)
    if (MifInsert(f, 0, 0, statement, nullptr).code != MifOk) return 0;
  return MifWrite(f, sink, context);
}

}  // namespace

int FmMifWriteDocument(FmSession *s, uint32_t doc, MifSink sink, void *context) {
  FmObject *d = FmFindDoc(s, doc);
  if (!d || d->type != ObjDocument) return 0;
  // Only a document read from MIF has a source; any other is written anew each time.
  FmMifSource *src = d->data->mif.get();
  if (!src) return WriteNew(s, d, sink, context);
  // Tables are bound before paragraphs, so their cell paragraphs are not inserted a second time.
  Editor e{s, d, src, &src->file, true};
  EditVariables(e);
  EditFormats(e);
  EditTables(e);
  EditParagraphs(e);
  return e.ok && MifWrite(e.f, sink, context);
}

void FmMifVariableDeleted(FmSession *s, FmObject *v, const std::string &replacement) {
  FmObject *d = FmFindDoc(s, v->doc);
  FmMifSource *src = d ? d->data->mif.get() : nullptr;
  if (!src) return;
  // Only variables with a recorded statement need their replacement kept for EditVariables.
  bool inFile = src->variables.count(v->id) > 0;
  if (inFile) src->deleted[v->id] = replacement;
  FmObject *p = FmFind(s, v->parent);
  if (!p) return;
  // A variable without a statement, or a paragraph not yet in the file, counts as an ordinary
  // change of the paragraph.
  if (!inFile || !p->mifNode) return FmMifParagraphChanging(s, p);
  // A paragraph that only loses variables to their text stays as read: the
  // variables' statements are edited one by one.
  auto was = src->changed.find(p->id);
  // With no entry, the paragraph is marked as losing only variables and the digest goes unused. A
  // full-change entry whose content still matches the file's gets its old digest recomputed as if
  // this variable were already text, since EditVariables makes the file's statement that text;
  // otherwise the paragraph is rewritten anyway.
  if (was == src->changed.end())
    src->changed[p->id] = FmMifChange{true, FmMifDigest()};
  else if (!was->second.onlyTexts &&
           FmMifDigestOf(p, 0, std::string()).content == was->second.was.content)
    was->second.was = FmMifDigestOf(p, v->id, replacement);
}

void FmMifParagraphChanging(FmSession *s, FmObject *p) {
  FmMifSource *src = FmFindDoc(s, p->doc)->data->mif.get();
  if (!src) return;
  // What it holds now is what the file holds, but for variables turned into text.
  auto was = src->changed.find(p->id);
  // A full entry already present keeps its digest, the one matching the file; with an onlyTexts
  // entry or none, the digest from before this change is taken.
  if (was == src->changed.end() || was->second.onlyTexts)
    src->changed[p->id] = FmMifChange{false, FmMifDigestOf(p, 0, std::string())};
}
