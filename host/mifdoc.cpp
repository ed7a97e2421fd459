// MIF documents into the model: catalogs, variable formats, tables, flows,
// paragraphs and variables, each object remembering the statement it came
// from (host/mifsource.h) so that writing can tell what changed.
#include "host/mifdoc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/mifdocint.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/str.h"

// The statements the reader looks at; the tree keeps nodes for them and
// their containers only. The order is that of MifTok.
const char *const kMifDocKept[] = {
    "MIFFile",        "PgfCatalog", "Pgf",         "PgfTag",    "PgfFont",   "FSize",
    "PgfSpAfter",     "TblCatalog", "TblFormat",   "TblTag",    "TblColumnWidth",
    "VariableFormats", "VariableFormat", "VariableName", "VariableDef", "Tbls",
    "Tbl",            "TblID",      "TblTitle",    "TblTitleContent", "TblH", "TblBody",
    "TblF",           "Row",        "Cell",        "CellContent", "TextFlow", "TFTag",
    "TFAutoConnect",  "Notes",      "FNote",       "Para",      "ParaLine",  "String",
    "Char",           "Variable",   "ATbl",        "TextRectID", "Page",     "PageType",
    "TextRect",       "ID",
};
const size_t kMifDocKeptCount = sizeof kMifDocKept / sizeof kMifDocKept[0];
static_assert(sizeof kMifDocKept / sizeof kMifDocKept[0] == TokID,
              "one kept token per MifTok");

namespace {

// FrameMaker's predefined variable formats, in every version's union.
const char *const kSystemNames[] = {
    "Page Count",          "Current Page #",         "Current Date (Long)",
    "Current Date (Short)", "Modification Date (Long)", "Modification Date (Short)",
    "Creation Date (Long)", "Creation Date (Short)",  "Filename (Long)",
    "Filename (Short)",    "Running H/F 1",          "Running H/F 2",
    "Running H/F 3",       "Running H/F 4",          "Table Continuation",
    "Table Sheet",         "Volume Number",          "Chapter Number",
    "Section Number",      "Sub Section Number",     "Chapter Title Name",
    "FM User Directory",   "Running H/F 5",          "Running H/F 6",
    "Running H/F 7",       "Running H/F 8",          "Running H/F 9",
    "Running H/F 10",      "Running H/F 11",         "Running H/F 12",
    "Running H/F 13",      "Running H/F 14",         "Running H/F 15",
    "Running H/F 16",      "Running H/F 17",         "Running H/F 18",
};

// <Char X> keywords to the characters they stand for (UTF-8; FrameMaker's
// control codes below 0x20 as themselves).
const struct {
  const char *name, *text;
} kChars[] = {
    {"Tab", "\x08"},          {"HardSpace", "\x11"},    {"SoftHyphen", "\x04"},
    {"DiscHyphen", "\x04"},   {"NoHyphen", "\x05"},     {"HardReturn", "\x09"},
    {"NumberSpace", "\x10"},  {"ThinSpace", "\x12"},    {"EnSpace", "\x13"},
    {"EmSpace", "\x14"},      {"HardHyphen", "\x15"},   {"EnDash", "\xE2\x80\x93"},
    {"EmDash", "\xE2\x80\x94"}, {"Cent", "\xC2\xA2"},   {"Pound", "\xC2\xA3"},
    {"Yen", "\xC2\xA5"},      {"Bullet", "\xE2\x80\xA2"}, {"Dagger", "\xE2\x80\xA0"},
    {"DoubleDagger", "\xE2\x80\xA1"},
};

const int32_t kPoint = 0x10000;

struct Reader {
  FmSession *s;
  uint32_t doc;
  FmMifSource *src;
  const MifFile *file;
  MifError *error;
  bool failed;
  std::string tag;                               // the paragraph format in force, in file order
  std::unordered_map<int32_t, uint32_t> tables;  // TblID -> table
  uint32_t flow, frame;                          // the flow being read and its current frame
  int32_t rect;                                  // the TextRectID of the current frame
  bool frameEnded;                               // the next paragraph starts a new frame
  uint32_t extraFlow;  // footnotes, table titles and loose variables: a frame each
  uint32_t looseParagraph;
};

// A paragraph being read: made at its first content.
struct ParaState {
  uint32_t container;   // a frame or cell; 0: the current frame of the flow
  FmObject *paragraph;  // null until made
  std::string run;      // UTF-8 text not yet in the paragraph
};

bool Fail(Reader &r, uint32_t node, const std::string &message) {
  if (r.failed) return false;
  r.failed = true;
  r.error->code = MifBadValue;
  r.error->line = MifNodeLine(r.file, node);
  r.error->message = message;
  return false;
}

uint16_t Tok(const Reader &r, uint32_t node) { return r.file->nodes[node].token; }

uint32_t Child(const Reader &r, uint32_t node, uint16_t token) {
  for (uint32_t c = MifFirstChild(r.file, node); c; c = MifNextSibling(r.file, c))
    if (Tok(r, c) == token) return c;
  return 0;
}

// The statement's string, or a failure naming what it was for.
bool StringOf(Reader &r, uint32_t node, const char *what, std::string *text) {
  if (MifNodeString(r.file, node, text)) return true;
  return Fail(r, node, "<" + std::string(MifNodeToken(r.file, node)) + "> needs " + what +
                           " as a string");
}

bool NumberOf(Reader &r, uint32_t node, int32_t *number) {
  std::string_view word;
  char *end = nullptr;
  std::string text;
  if (MifNodeWord(r.file, node, &word)) text.assign(word);
  long value = text.empty() ? 0 : strtol(text.c_str(), &end, 10);
  if (!text.empty() && *end == 0 && value >= INT32_MIN && value <= INT32_MAX) {
    *number = (int32_t)value;
    return true;
  }
  return Fail(r, node, "<" + std::string(MifNodeToken(r.file, node)) + "> needs a number");
}

bool MetricOf(Reader &r, uint32_t node, int32_t *metric) {
  double points;
  if (MifNodePoints(r.file, node, &points) && std::fabs(points) < 30000) {
    *metric = (int32_t)std::lround(points * kPoint);
    return true;
  }
  return Fail(r, node, "<" + std::string(MifNodeToken(r.file, node)) + "> needs a dimension");
}

uint32_t NewFrame(Reader &r, uint32_t flow) {
  return FmNewChild(r.s, ObjTextFrame, FmFind(r.s, flow))->id;
}

uint32_t ExtraFrame(Reader &r) {
  if (!r.extraFlow) r.extraFlow = FmNewObject(r.s, ObjFlow, r.doc);
  return NewFrame(r, r.extraFlow);
}

// ---- Paragraphs ------------------------------------------------------------------------

void Flush(ParaState &ps) {
  if (ps.run.empty()) return;
  std::string text = FmMifToModel(ps.run);
  ps.run.clear();
  FmContent &content = ps.paragraph->content;
  FmInsertText(content, content.text.size(), text.data(), text.size());
}

// The paragraph, made when its first content comes.
FmObject *Ensure(Reader &r, ParaState &ps) {
  if (!ps.paragraph) {
    uint32_t container = ps.container;
    if (!container) {
      FmObject *frame = FmFind(r.s, r.frame);
      if (!frame || (r.frameEnded && frame->children.first)) r.frame = NewFrame(r, r.flow);
      r.frameEnded = false;
      container = r.frame;
    }
    ps.paragraph = FmFind(r.s, FmAddParagraph(r.s, container, r.tag.c_str()));
  }
  Flush(ps);
  return ps.paragraph;
}

// A format of the document by its name as the model holds it; a name no
// VariableFormat defines gets a user format of its own with no definition.
uint32_t FormatNamed(Reader &r, const std::string &name, uint32_t node) {
  uint32_t format;
  if (!FmGetNamedObject(r.s, r.doc, FmKindVariableFormat, name.c_str(), &format)) return format;
  if (FmAddVariableFormat(r.s, r.doc, name.c_str(), "", 0, &format)) {
    Fail(r, node, "a Variable with an empty format name");
    return 0;
  }
  r.src->formats[format] = FmMifFormat{0, 0, 0, name, std::string()};
  return format;
}

void ReadVariable(Reader &r, uint32_t node, FmObject *paragraph) {
  uint32_t nameNode = Child(r, node, TokVariableName);
  std::string name;
  if (!nameNode) return (void)Fail(r, node, "a Variable without a VariableName");
  if (!StringOf(r, nameNode, "the variable format's name", &name)) return;
  name = FmMifToModel(name);
  uint32_t format = FormatNamed(r, name, nameNode), variable;
  if (!format) return;
  FmAddVariable(r.s, paragraph->id, paragraph->content.text.size(), format, &variable);
  r.src->variables.emplace(variable, FmMifVariable{node, nameNode, std::move(name)});
}

void AnchorTable(Reader &r, uint32_t node, FmObject *paragraph) {
  int32_t id;
  if (!NumberOf(r, node, &id)) return;
  auto found = r.tables.find(id);
  FmObject *t = found == r.tables.end() ? nullptr : FmFind(r.s, found->second);
  if (!t) return (void)Fail(r, node, "ATbl " + std::to_string(id) + " names no table");
  if (t->parent) return (void)Fail(r, node, "table " + std::to_string(id) + " anchored twice");
  t->parent = paragraph->id;
  FmInsertAnchor(paragraph->content, paragraph->content.text.size(), t->id);
}

// A TextRectID: the flow enters a text frame. Before any content of the
// paragraph it starts the paragraph's frame; later it ends the frame.
void EnterRect(Reader &r, uint32_t node, ParaState &ps) {
  int32_t rect;
  if (ps.container || !NumberOf(r, node, &rect) || rect == r.rect) return;
  r.rect = rect;
  FmObject *frame = FmFind(r.s, r.frame);
  if (ps.paragraph)
    r.frameEnded = true;
  else if (!frame || frame->children.first)
    r.frame = NewFrame(r, r.flow);
}

void ReadLoose(Reader &r, uint32_t node);

// The items of a ParaLine, or of any statement inside one.
void ReadItems(Reader &r, uint32_t node, ParaState &ps) {
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    std::string text;
    std::string_view word;
    switch (Tok(r, c)) {
      case TokString:
        if (!StringOf(r, c, "its text", &text)) return;
        Ensure(r, ps);
        ps.run += text;
        break;
      case TokChar:
        Ensure(r, ps);
        if (MifNodeWord(r.file, c, &word))
          for (const auto &ch : kChars)
            if (word == ch.name) ps.run += ch.text;
        break;
      case TokVariable:
        ReadVariable(r, c, Ensure(r, ps));
        break;
      case TokATbl:
        AnchorTable(r, c, Ensure(r, ps));
        break;
      case TokTextRectID:
        EnterRect(r, c, ps);
        break;
      case TokPara:  // a paragraph inside a line (an inset's text): its variables count
        ReadLoose(r, c);
        break;
      default:
        ReadItems(r, c, ps);
    }
  }
}

void ReadPara(Reader &r, uint32_t node, uint32_t container) {
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    uint32_t tag = Tok(r, c) == TokPgfTag ? c : Tok(r, c) == TokPgf ? Child(r, c, TokPgfTag) : 0;
    std::string text;
    if (tag && StringOf(r, tag, "the paragraph format's name", &text)) r.tag = FmMifToModel(text);
  }
  ParaState ps{container, nullptr, std::string()};
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c))
    if (Tok(r, c) != TokPgfTag && Tok(r, c) != TokPgf) ReadItems(r, c, ps);
  if (r.failed) return;
  FmObject *p = Ensure(r, ps);
  p->mifNode = node;
  p->content.text.shrink_to_fit();  // read in pieces: what it holds for good
}

void ReadNotes(Reader &r, uint32_t node) {
  for (uint32_t n = MifFirstChild(r.file, node); n && !r.failed; n = MifNextSibling(r.file, n)) {
    if (Tok(r, n) != TokFNote) {
      ReadLoose(r, n);
      continue;
    }
    uint32_t frame = 0;
    for (uint32_t c = MifFirstChild(r.file, n); c && !r.failed; c = MifNextSibling(r.file, c)) {
      if (Tok(r, c) != TokPara) {
        ReadLoose(r, c);
        continue;
      }
      if (!frame) frame = ExtraFrame(r);
      ReadPara(r, c, frame);
    }
  }
}

// Paragraphs and notes of a cell or a table title.
void ReadContent(Reader &r, uint32_t node, uint32_t container) {
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    if (Tok(r, c) == TokPara)
      ReadPara(r, c, container ? container : ExtraFrame(r));
    else if (Tok(r, c) == TokNotes)
      ReadNotes(r, c);
    else
      ReadLoose(r, c);
  }
}

// Variables outside the text the model holds (an unknown container, an
// element, a stray paragraph) still belong to the document: they go into a
// paragraph of their own.
void ReadLoose(Reader &r, uint32_t node) {
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    if (Tok(r, c) != TokVariable) {
      ReadLoose(r, c);
      continue;
    }
    if (!r.looseParagraph) r.looseParagraph = FmAddParagraph(r.s, ExtraFrame(r), "");
    ReadVariable(r, c, FmFind(r.s, r.looseParagraph));
  }
}

void ReadFlow(Reader &r, uint32_t node, uint32_t flow) {
  r.flow = flow;
  r.frame = FmFind(r.s, flow)->children.last;
  r.rect = -1;
  r.frameEnded = false;
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    if (Tok(r, c) == TokPara)
      ReadPara(r, c, 0);
    else if (Tok(r, c) == TokNotes)
      ReadNotes(r, c);
    else
      ReadLoose(r, c);
  }
}

// ---- Tables -----------------------------------------------------------------------------

void ReadRows(Reader &r, uint32_t node, FmObject *table, FmRowKind kind) {
  for (uint32_t n = MifFirstChild(r.file, node); n && !r.failed; n = MifNextSibling(r.file, n)) {
    if (Tok(r, n) != TokRow) {
      ReadLoose(r, n);
      continue;
    }
    FmObject *row = FmNewChild(r.s, ObjRow, table);
    row->rowKind = kind;
    int32_t column = 0;
    for (uint32_t c = MifFirstChild(r.file, n); c && !r.failed; c = MifNextSibling(r.file, c)) {
      if (Tok(r, c) != TokCell) {
        ReadLoose(r, c);
        continue;
      }
      FmObject *cell = FmNewChild(r.s, ObjCell, row);
      cell->column = column++;
      uint32_t content = Child(r, c, TokCellContent);
      if (content) ReadContent(r, content, cell->id);
    }
  }
}

void ReadTable(Reader &r, uint32_t node) {
  FmObject *t = FmFind(r.s, FmNewObject(r.s, ObjTable, r.doc));
  FmDocData *d = FmFindDoc(r.s, r.doc)->data.get();
  FmChainInsertAfter(r.s, d->tables, d->tables.last, t);
  t->mifNode = node;
  std::string text;
  int32_t number;
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    switch (Tok(r, c)) {
      case TokTblID:
        if (!NumberOf(r, c, &number)) return;
        if (!r.tables.emplace(number, t->id).second)
          return (void)Fail(r, c, "two tables with TblID " + std::to_string(number));
        r.src->tableIds[t->id] = number;
        break;
      case TokTblTag:
        if (StringOf(r, c, "the table format's name", &text)) t->name = FmMifToModel(text);
        break;
      case TokTblFormat:
        if (uint32_t tag = Child(r, c, TokTblTag))
          if (StringOf(r, tag, "the table format's name", &text)) t->name = FmMifToModel(text);
        break;
      case TokTblColumnWidth:
        if (MetricOf(r, c, &number)) t->more->columnWidths.push_back(number);
        break;
      case TokTblTitle:
        if (uint32_t content = Child(r, c, TokTblTitleContent)) ReadContent(r, content, 0);
        break;
      case TokTblH:
      case TokTblBody:
      case TokTblF:
        ReadRows(r, c, t,
                 Tok(r, c) == TokTblH ? RowHeading : Tok(r, c) == TokTblBody ? RowBody : RowFooting);
        break;
      default:
        ReadLoose(r, c);
    }
  }
  // Every column has a width, as in FrameMaker: the format's for columns the
  // file does not size.
  size_t columns = 0;
  for (uint32_t row = t->children.first; row; row = FmFind(r.s, row)->next) {
    size_t cells = 0;
    for (uint32_t c = FmFind(r.s, row)->children.first; c; c = FmFind(r.s, c)->next) cells++;
    columns = std::max(columns, cells);
  }
  FmFillColumnWidths(r.s, t, columns);
}

// ---- Catalogs and formats ------------------------------------------------------------------

void ReadParagraphFormats(Reader &r, uint32_t node) {
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    uint32_t tag = Tok(r, c) == TokPgf ? Child(r, c, TokPgfTag) : 0, id;
    std::string name;
    if (!tag || !StringOf(r, tag, "the paragraph format's name", &name)) continue;
    if (FmAddParagraphFormat(r.s, r.doc, FmMifToModel(name).c_str(), &id)) continue;
    int32_t metric;
    uint32_t font = Child(r, c, TokPgfFont), size = font ? Child(r, font, TokFSize) : 0;
    uint32_t below = Child(r, c, TokPgfSpAfter);
    if (size && MetricOf(r, size, &metric))
      FmSetValue(r.s, r.doc, id, FmPropFontSize, FmMetricValue(metric));
    if (below && MetricOf(r, below, &metric))
      FmSetValue(r.s, r.doc, id, FmPropSpaceBelow, FmMetricValue(metric));
  }
}

// The first TblColumnWidth anywhere in a statement, depth first.
uint32_t FirstWidth(const Reader &r, uint32_t node) {
  for (uint32_t c = MifFirstChild(r.file, node); c; c = MifNextSibling(r.file, c)) {
    uint32_t found = Tok(r, c) == TokTblColumnWidth ? c : FirstWidth(r, c);
    if (found) return found;
  }
  return 0;
}

void ReadTableFormats(Reader &r, uint32_t node) {
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    uint32_t tag = Tok(r, c) == TokTblFormat ? Child(r, c, TokTblTag) : 0, id;
    std::string name;
    if (!tag || !StringOf(r, tag, "the table format's name", &name)) continue;
    uint32_t width = FirstWidth(r, c);
    int32_t metric = 0;
    if (width && !MetricOf(r, width, &metric)) return;
    if (FmAddTableFormat(r.s, r.doc, FmMifToModel(name).c_str(), metric, &id)) continue;
    if (!width) FmFind(r.s, id)->more->columnWidths.clear();
  }
}

void ReadVariableFormats(Reader &r, uint32_t node) {
  for (uint32_t c = MifFirstChild(r.file, node); c && !r.failed; c = MifNextSibling(r.file, c)) {
    if (Tok(r, c) != TokVariableFormat) continue;
    uint32_t nameNode = Child(r, c, TokVariableName), defNode = Child(r, c, TokVariableDef), id;
    std::string name, definition;
    if (!nameNode) return (void)Fail(r, c, "a VariableFormat without a VariableName");
    if (!StringOf(r, nameNode, "the format's name", &name)) return;
    if (defNode && !StringOf(r, defNode, "the format's definition", &definition)) return;
    bool system = FmMifIsSystemFormatName(name);
    std::string modelName = FmMifToModel(name), modelDef = FmMifToModel(definition);
    int error = FmAddVariableFormat(r.s, r.doc, modelName.c_str(), modelDef.c_str(), system, &id);
    if (error == FmErrBadName) return (void)Fail(r, nameNode, "a variable format without a name");
    if (error) {
      // Names the plug-in's encoding cannot hold may meet in it: say so.
      std::string shown = FmMifToUtf8(modelName);
      return (void)Fail(r, nameNode,
                        shown == name ? "a second variable format named `" + name + "'"
                                      : "the variable format `" + name + "' reads `" + shown +
                                            "' in the plug-in's text encoding, as another does");
    }
    r.src->formats[id] = FmMifFormat{c, nameNode, defNode, modelName, modelDef};
  }
}

// The text frames of body pages (a Page without PageType is one).
std::unordered_map<int32_t, bool> BodyRects(const Reader &r) {
  std::unordered_map<int32_t, bool> rects;
  for (uint32_t page = MifFirstChild(r.file, 0); page; page = MifNextSibling(r.file, page)) {
    uint32_t type = Tok(r, page) == TokPage ? Child(r, page, TokPageType) : 0;
    std::string_view word;
    if (Tok(r, page) != TokPage || (type && MifNodeWord(r.file, type, &word) && word != "BodyPage"))
      continue;
    for (uint32_t c = MifFirstChild(r.file, page); c; c = MifNextSibling(r.file, c)) {
      uint32_t id = Tok(r, c) == TokTextRect ? Child(r, c, TokID) : 0;
      if (id && MifNodeWord(r.file, id, &word)) rects[atoi(std::string(word).c_str())] = true;
    }
  }
  return rects;
}

// The first TextRectID in a statement, depth first; -1 when none.
int32_t FirstRect(const Reader &r, uint32_t node) {
  for (uint32_t c = MifFirstChild(r.file, node); c; c = MifNextSibling(r.file, c)) {
    std::string_view word;
    if (Tok(r, c) == TokTextRectID && MifNodeWord(r.file, c, &word))
      return atoi(std::string(word).c_str());
    int32_t found = Tok(r, c) == TokPara || Tok(r, c) == TokParaLine ? FirstRect(r, c) : -1;
    if (found >= 0) return found;
  }
  return -1;
}

// The flow that is the document's main one: tagged A, on a body page when
// master and reference pages have flows tagged A too; else one on a body
// page; else the first that FrameMaker grows (TFAutoConnect Yes); else the
// first tagged one.
uint32_t MainFlowNode(const Reader &r) {
  std::unordered_map<int32_t, bool> body = BodyRects(r);
  uint32_t best[5] = {0, 0, 0, 0, 0};  // A on a body page, A, on a body page, grows, tagged
  for (uint32_t c = MifFirstChild(r.file, 0); c; c = MifNextSibling(r.file, c)) {
    if (Tok(r, c) != TokTextFlow) continue;
    uint32_t tag = Child(r, c, TokTFTag), grows = Child(r, c, TokTFAutoConnect);
    std::string name;
    std::string_view word;
    bool a = tag && MifNodeString(r.file, tag, &name) && name == "A";
    bool onBody = body.count(FirstRect(r, c)) > 0;
    bool candidates[5] = {a && onBody, a, onBody,
                          grows && MifNodeWord(r.file, grows, &word) && word == "Yes", tag != 0};
    for (int i = 0; i < 5; i++)
      if (candidates[i] && !best[i]) best[i] = c;
  }
  for (uint32_t node : best)
    if (node) return node;
  return 0;
}

void ReadDocument(Reader &r) {
  for (uint32_t c = MifFirstChild(r.file, 0); c && !r.failed; c = MifNextSibling(r.file, c))
    if (Tok(r, c) == TokVariableFormats) ReadVariableFormats(r, c);
  uint32_t main = MainFlowNode(r);
  for (uint32_t c = MifFirstChild(r.file, 0); c && !r.failed; c = MifNextSibling(r.file, c)) {
    switch (Tok(r, c)) {
      case TokVariableFormats:
        break;
      case TokPgfCatalog:
        ReadParagraphFormats(r, c);
        break;
      case TokTblCatalog:
        ReadTableFormats(r, c);
        break;
      case TokTbls:
        for (uint32_t t = MifFirstChild(r.file, c); t && !r.failed; t = MifNextSibling(r.file, t))
          Tok(r, t) == TokTbl ? ReadTable(r, t) : ReadLoose(r, t);
        break;
      case TokTextFlow:
        ReadFlow(r, c,
                 c == main ? FmFindDoc(r.s, r.doc)->data->mainFlow
                           : FmNewObject(r.s, ObjFlow, r.doc));
        break;
      default:
        ReadLoose(r, c);
    }
  }
}

}  // namespace

// ---- Shared with the writer ------------------------------------------------------------------

// FrameRoman, the process encoding the plug-in sets, needs no converter: the
// host's text stays whole where FrameMaker's converter data cannot be found.
// The model's texts are C strings: a zero byte (raw, or written \x00 ) ends
// one in every encoding, so that what the source records is what the model
// holds and an unchanged name is never taken for a renamed one.
std::string FmMifToModel(const std::string &utf8) {
  if (ProcessEncodingId() == EncodingFrameRoman) {
    std::string text;
    MifUtf8ToFrameRoman(std::string_view(utf8.c_str()), &text);
    return text;
  }
  char *converted = Utf8ToProcessEncoding(utf8.c_str());
  std::string text = converted ? converted : "";
  MemFree(converted);
  return text;
}

std::string FmMifToUtf8(const std::string &model) {
  if (ProcessEncodingId() == EncodingFrameRoman) return MifFrameRomanToUtf8(model);
  char *converted = ProcessEncodingToUtf8(model.c_str());
  std::string text = converted ? converted : "";
  MemFree(converted);
  return text;
}

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
  for (int i = 0; i < 4; i++, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
  return h;
}

}  // namespace

FmMifDigest FmMifDigestOf(const FmObject *p, uint32_t replaced, const std::string &text) {
  const uint32_t anchorBit = 0x80000000u;  // an anchor mixes apart from any character
  uint64_t content = 14695981039346656037ull, format = content;
  size_t anchor = 0;
  for (unsigned char c : p->content.text) {
    uint32_t id = c ? 0 : p->content.anchors[anchor++];
    if (c || !replaced || id != replaced) {
      content = Mix(content, c ? c : anchorBit | id);
      continue;
    }
    for (unsigned char t : text)
      if (t) content = Mix(content, t);  // as FmInsertText puts it in
  }
  for (unsigned char c : p->name) format = Mix(format, c);
  return FmMifDigest{content, format};
}

bool FmMifIsSystemFormatName(const std::string &name) {
  for (const char *system : kSystemNames)
    if (name == system) return true;
  return false;
}

int FmMifReadDocument(FmSession *s, const char *path, std::string bytes, uint32_t *out,
                      MifError *error) {
  *out = 0;
  *error = MifError();
  std::unique_ptr<FmMifSource> src(new FmMifSource);
  MifError read = MifRead(&src->file, std::move(bytes), kMifDocKept, kMifDocKeptCount);
  if (read.code == MifOk && src->file.book) {
    read.code = MifNotMif;
    read.line = 1;
    read.message = "a book, not a document";
  }
  if (read.code != MifOk) {
    *error = read;
    return FmErrBadFile;
  }
  uint32_t doc = FmNewEmptyDocument(s, path);
  FmObject *d = FmFind(s, doc);
  size_t variables = 0;  // known before they are read: the table is sized once
  for (const MifNode &node : src->file.nodes) variables += node.token == TokVariable;
  src->variables.reserve(variables);
  Reader r{s, doc, src.get(), &src->file, error, false, std::string(), {}, 0, 0, -1, false, 0, 0};
  ReadDocument(r);
  if (r.failed) {
    FmClose(s, doc);
    return FmErrBadFile;
  }
  FmObject *flow = FmFind(s, d->data->mainFlow);
  uint32_t first = flow->children.first ? FmFind(s, flow->children.first)->children.first : 0;
  d->data->selection = FmTextRange{{first, 0}, {first, 0}};
  d->data->mif = std::move(src);
  d->data->variableDeleted = FmMifVariableDeleted;
  d->data->paragraphChanging = FmMifParagraphChanging;
  d->data->modified = false;
  *out = doc;
  return FmOk;
}
