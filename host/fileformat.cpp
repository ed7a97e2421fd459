// The offline host's own file form for documents and books: plain text, one
// record a line, words and quoted strings ("\"", "\\", "\n", "\t" and "\xHH"
// escapes, so any byte can be written). Lines starting with "#" are comments.
//
//   quillon-document 1
//   variable-format "Product" user "Quillon"
//   variable-format "Page Count" system "<$lastpagenum>"
//   paragraph-format "Body" 3004 metric 12pt
//   table-format "Format A" 108pt
//   paragraph "Body" "Made with " var "Product" "."
//   paragraph "Body" keep table
//   table "Format A" 144pt 144pt option 0
//   heading-row
//   cell
//   paragraph "CellHeading" "Formats to Keep"
//   body-row
//   cell
//   end-table
//   frame                         (a further text frame of the main flow)
//   selection none                (no insertion point)
//
//   quillon-book 1
//   file "ch1.fm"                 (relative to the book's folder)
//   group 2 "Part One"            (a component of type 2 or 64 with children)
//   file "part1\ch2.fm"
//   end-group
//   component 1024 "notes"        (a component of any other type)
//
// A `table` word in a paragraph anchors a table there; its block follows the
// paragraph (blocks of a paragraph's tables in order, nested blocks inside).
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "host/model.h"
#include "host/paths.h"

namespace {

// The metric value of one point: a file word such as "12pt" reads as 12 * 0x10000 = 786432, and
// Metric writes whole multiples of it back in that form.
const int32_t kPoint = 0x10000;

// ---- Writing ------------------------------------------------------------------

void Quote(std::string &out, const std::string &text) {
  // The leading space separates the string from the word before it, so callers append quoted
  // strings straight after a word.
  out += " \"";
  // Quotes and backslashes get a backslash, and every byte below 0x20 or from 0x7F up is written
  // as "\xHH". Newlines and tabs therefore also go out as hex escapes, which Tokenize reads back
  // like its "\n" and "\t".
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += (char)c;
    }
  }
  out += '"';
}

void Metric(std::string &out, int32_t m) {
  char text[32];
  // A value that is not a whole number of points is written in hex, which strtoll with base 0 in
  // Number reads back. For example, 1.5pt is 0x18000 and is written as " 0x18000", while 0x30000
  // is written as " 3pt".
  if (m % kPoint == 0)
    snprintf(text, sizeof text, " %dpt", m / kPoint);
  else
    snprintf(text, sizeof text, " 0x%X", (unsigned)m);
  out += text;
}

void WriteValue(std::string &out, const FmValue &v) {
  if (v.type == FmValueString) {
    out += " string";
    Quote(out, v.text);
  } else if (v.type == FmValueMetric) {
    out += " metric";
    Metric(out, v.number);
  } else {
    out += " int " + std::to_string(v.number);
  }
}

// Declared ahead because table cells hold paragraphs, which may anchor further tables:
// WriteContainer, WriteParagraph and WriteTable recurse through each other to any nesting depth.
void WriteContainer(FmSession *s, std::string &out, uint32_t container);

void WriteTable(FmSession *s, std::string &out, FmObject *t) {
  out += "table";
  Quote(out, t->format);
  for (int32_t width : t->columnWidths) Metric(out, width);
  out += " option " + std::to_string(t->newTableOption) + "\n";
  // rowKind indexes this array directly, so it must be 0, 1 or 2 in the order heading, body,
  // footing, which is the order ReadDocumentLine maps these words back to.
  static const char *const kRows[] = {"heading-row\n", "body-row\n", "footing-row\n"};
  for (uint32_t r = t->children.first; r; r = FmFind(s, r)->next) {
    out += kRows[FmFind(s, r)->rowKind];
    for (uint32_t c = FmFind(s, r)->children.first; c; c = FmFind(s, c)->next) {
      out += "cell\n";
      WriteContainer(s, out, c);
    }
  }
  out += "end-table\n";
}

// Writes the paragraph line, then its style lines, then the blocks of the tables it anchors, in
// anchor order. ReadTable takes the tables of the latest paragraph from the front of its queue, so
// this order is what pairs each block with its anchor.
void WriteParagraph(FmSession *s, std::string &out, FmObject *p) {
  out += "paragraph";
  Quote(out, p->format);
  if (p->keepFormat) out += " keep";
  std::vector<FmObject *> tables;
  std::string run;
  for (uint32_t cell : p->cells) {
    // A cell without FmAnchorBit is one character byte. Consecutive characters gather into one
    // quoted run, so "Made with " stays a single string rather than ten.
    if (!(cell & FmAnchorBit)) {
      run += (char)cell;
      continue;
    }
    // The pending text goes out before the anchor word, so the anchor's position among the
    // characters is kept. The reader anchors at the number of character cells read so far.
    if (!run.empty()) Quote(out, run);
    run.clear();
    FmObject *o = FmFind(s, cell & ~FmAnchorBit);
    if (o->type == ObjVariable) {
      out += " var";
      // A variable is written by the name of its format, which the reader looks up; that is why
      // WriteDocument writes the variable formats before any paragraph.
      Quote(out, FmFind(s, o->variableFormat)->name);
    } else {
      out += " table";
      tables.push_back(o);
    }
  }
  if (!run.empty()) Quote(out, run);
  out += "\n";
  // Style lines follow the paragraph line and come before its tables, because a style line applies
  // to the paragraph read last, and the tables' own paragraphs would otherwise take them.
  for (FmProperty &style : p->style) {
    out += "style " + std::to_string(style.number);
    WriteValue(out, style.value);
    out += "\n";
  }
  for (FmObject *t : tables) WriteTable(s, out, t);
}

void WriteContainer(FmSession *s, std::string &out, uint32_t container) {
  for (uint32_t p = FmFind(s, container)->children.first; p; p = FmFind(s, p)->next)
    WriteParagraph(s, out, FmFind(s, p));
}

// The header line comes first, then all three kinds of formats, then the text, since reading
// resolves format names as it meets them.
std::string WriteDocument(FmSession *s, FmObject *d) {
  FmDocData *data = d->data.get();
  std::string out = "quillon-document 1\n";
  for (uint32_t id = data->variableFormats.first; id; id = FmFind(s, id)->next) {
    FmObject *f = FmFind(s, id);
    out += "variable-format";
    Quote(out, f->name);
    out += f->isSystem ? " system" : " user";
    Quote(out, f->definition);
    out += "\n";
  }
  for (uint32_t id = data->paragraphFormats.first; id; id = FmFind(s, id)->next) {
    FmObject *f = FmFind(s, id);
    out += "paragraph-format";
    Quote(out, f->name);
    for (FmProperty &style : f->style) {
      out += " " + std::to_string(style.number);
      WriteValue(out, style.value);
    }
    out += "\n";
  }
  for (uint32_t id = data->tableFormats.first; id; id = FmFind(s, id)->next) {
    FmObject *f = FmFind(s, id);
    out += "table-format";
    Quote(out, f->name);
    for (int32_t width : f->columnWidths) Metric(out, width);
    out += "\n";
  }
  // The reader starts in the main flow's first frame, which a new document already has. A "frame"
  // line is written only before the second and later frames, each of which adds a frame.
  bool firstFrame = true;
  for (uint32_t frame = FmFind(s, data->mainFlow)->children.first; frame;
       frame = FmFind(s, frame)->next) {
    if (!firstFrame) out += "frame\n";
    firstFrame = false;
    WriteContainer(s, out, frame);
  }
  // A document with a selection writes nothing here. Reading then puts the insertion point at the
  // start of the first paragraph, so only the absence of a selection survives a round trip.
  if (!data->selection.start.object) out += "selection none\n";
  return out;
}

// When the path begins with the folder plus a backslash (compared in FmFoldPath form), that prefix
// is cut. For example, folder C:\books and path C:\books\part1\ch2.fm give part1\ch2.fm. An empty
// folder, or a path outside the folder, is returned unchanged.
std::string RelativeTo(const std::string &folder, const std::string &path) {
  std::string prefix = FmFoldPath((folder + "\\").c_str());
  if (!folder.empty() && FmFoldPath(path.c_str()).compare(0, prefix.size(), prefix) == 0)
    return path.substr(prefix.size());
  return path;
}

void WriteComponents(FmSession *s, std::string &out, uint32_t first, const std::string &folder) {
  for (uint32_t id = first; id; id = FmFind(s, id)->next) {
    FmObject *c = FmFind(s, id);
    // A plain file component without children takes the short "file" form, which the reader turns
    // back into FmComponentFile.
    if (c->componentType == FmComponentFile && !c->children.first) {
      out += "file";
      Quote(out, RelativeTo(folder, c->name));
      out += "\n";
      continue;
    }
    // Group and folder types, and any component that has children, become a group block closed by
    // end-group. Only "group" opens a level when read, so a component with children must take this
    // form to keep them.
    bool group = c->children.first || c->componentType == FmComponentGroup ||
                 c->componentType == FmComponentFolder;
    out += (group ? "group " : "component ") + std::to_string(c->componentType);
    // File-typed components written in the long form still get relative names, matching Resolve on
    // reading.
    Quote(out, c->componentType == FmComponentFile ? RelativeTo(folder, c->name) : c->name);
    out += "\n";
    if (!group) continue;
    WriteComponents(s, out, c->children.first, folder);
    out += "end-group\n";
  }
}

// ---- Reading ------------------------------------------------------------------

struct Token {
  bool quoted;
  std::string text;
};

// Splits a line into words and quoted strings; false for a broken string.
bool Tokenize(const std::string &line, std::vector<Token> *out) {
  out->clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      i++;
      continue;
    }
    // A token is quoted only when it starts with a double quote. A bare word runs to the next
    // blank, so a quote inside a word stays part of it.
    Token token{c == '"', std::string()};
    if (!token.quoted) {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        token.text += line[i++];
      out->push_back(token);
      continue;
    }
    for (i++;; i++) {
      // Reaching the line end inside a string, or after a lone trailing backslash, makes the line
      // broken. FmParse then rejects the whole file.
      if (i >= line.size()) return false;
      c = line[i];
      if (c == '"') break;
      if (c != '\\') {
        token.text += c;
        continue;
      }
      if (++i >= line.size()) return false;
      c = line[i];
      // Besides "\n", "\t" and "\xHH", a backslash keeps the next character as it is, which covers
      // "\"" and "\\". A "\x" not followed by two hex digits yields a plain "x".
      if (c == 'n')
        token.text += '\n';
      else if (c == 't')
        token.text += '\t';
      else if (c == 'x' && i + 2 < line.size() && isxdigit((unsigned char)line[i + 1]) &&
               isxdigit((unsigned char)line[i + 2])) {
        token.text += (char)strtol(line.substr(i + 1, 2).c_str(), nullptr, 16);
        i += 2;
      } else
        token.text += c;
    }
    // Steps past the closing quote, so the next token starts after it.
    i++;
    out->push_back(token);
  }
  return true;
}

bool Number(const Token &t, int32_t *out) {
  if (t.quoted || t.text.empty()) return false;
  char *end;
  // Base 0 accepts decimal, "0x" hex and leading-zero octal. Only the exact suffix "pt" is allowed
  // after the digits; for example, "12pt" becomes 786432, while "12px" is rejected.
  long long value = strtoll(t.text.c_str(), &end, 0);
  if (*end == 'p' && end[1] == 't' && !end[2])
    value *= kPoint;
  else if (*end)
    return false;
  // The range is checked after scaling, so a point count whose metric exceeds 32 bits fails even
  // when the count itself fits.
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = (int32_t)value;
  return true;
}

// Reads a type word at `at` and its value at at + 1. The number and type may already be stored in
// out when false comes back for an unknown type word; each caller then fails its whole line.
bool ReadValue(const std::vector<Token> &t, size_t at, FmValue *out) {
  if (at + 1 >= t.size()) return false;
  const std::string &type = t[at].text;
  if (type == "string" && t[at + 1].quoted) {
    *out = FmStringValue(t[at + 1].text.c_str());
    return true;
  }
  if (!Number(t[at + 1], &out->number)) return false;
  out->type = type == "metric" ? FmValueMetric : FmValueInt;
  return type == "metric" || type == "int";
}

struct TableLevel {
  uint32_t table = 0, row = 0, cell = 0;
};

// The reading state for one file. frame is 0 for a book; lastParagraph is the target of style
// lines; anchors holds one queue per paragraph that anchors tables, with the latest paragraph at
// the back.
struct Reader {
  FmSession *s;
  uint32_t doc;
  uint32_t frame = 0;
  uint32_t lastParagraph = 0;
  std::vector<TableLevel> tables;             // open table blocks
  std::vector<std::deque<uint32_t>> anchors;  // tables awaiting their block
  std::vector<uint32_t> groups;               // open book groups
  std::string folder;
  bool noSelection = false;
};

// A cell the file left without paragraphs still holds an empty one.
void CloseCell(Reader &r) {
  // Runs before a row, a further cell, or end-table leaves the current cell, since ReadRow strips
  // the default paragraphs from every new cell.
  if (r.tables.empty() || !r.tables.back().cell) return;
  FmObject *cell = FmFind(r.s, r.tables.back().cell);
  if (!cell->children.first) FmAddParagraph(r.s, cell->id, "CellBody");
}

uint32_t Container(Reader &r) {
  // Inside a table, paragraphs go to the current cell. It is 0 before the first "cell" line of a
  // row, and for a book, so ReadParagraph then fails.
  if (r.tables.empty()) return r.frame;
  return r.tables.back().cell;
}

bool ReadParagraph(Reader &r, const std::vector<Token> &t) {
  uint32_t container = Container(r);
  if (!container || t.size() < 2 || !t[1].quoted) return false;
  uint32_t p = FmAddParagraph(r.s, container, t[1].text.c_str());
  r.lastParagraph = p;
  std::deque<uint32_t> tables;
  for (size_t i = 2; i < t.size(); i++) {
    FmObject *para = FmFind(r.s, p);
    if (t[i].quoted) {
      for (unsigned char c : t[i].text) para->cells.push_back(c);
    } else if (t[i].text == "keep") {
      para->keepFormat = 1;
    } else if (t[i].text == "var" && i + 1 < t.size() && t[i + 1].quoted) {
      uint32_t format, variable;
      // The variable format must already exist, meaning it appeared on an earlier line. An unknown
      // name fails the line.
      if (FmGetNamedObject(r.s, r.doc, FmKindVariableFormat, t[++i].text.c_str(), &format))
        return false;
      // Each anchor sits at the count of cells so far. For example, in "Made with " var "Product"
      // ".", the variable sits at 10, between the space and the dot.
      FmAddVariable(r.s, p, para->cells.size(), format, &variable);
    } else if (t[i].text == "table") {
      tables.push_back(FmNewTableObject(r.s, r.doc, p, para->cells.size()));
    } else {
      return false;
    }
  }
  // Only paragraphs with tables push a queue. A paragraph inside a table's cell pushes its own
  // queue above the outer one, so nested blocks are served before the outer paragraph's later
  // tables.
  if (!tables.empty()) r.anchors.push_back(tables);
  return true;
}

bool ReadTable(Reader &r, const std::vector<Token> &t) {
  while (!r.anchors.empty() && r.anchors.back().empty()) r.anchors.pop_back();
  if (r.anchors.empty() || t.size() < 2 || !t[1].quoted) return false;
  FmObject *table = FmFind(r.s, r.anchors.back().front());
  r.anchors.back().pop_front();
  table->format = t[1].text;
  for (size_t i = 2; i < t.size(); i++) {
    int32_t value;
    if (t[i].text == "option" && i + 1 < t.size() && Number(t[i + 1], &value)) {
      table->newTableOption = value;
      i++;
    } else if (Number(t[i], &value)) {
      table->columnWidths.push_back(value);
    } else {
      return false;
    }
  }
  // A table needs at least one column width. The new level has no row yet, so a "cell" line fails
  // until a row line comes.
  if (table->columnWidths.empty()) return false;
  TableLevel level;
  level.table = table->id;
  r.tables.push_back(level);
  return true;
}

bool ReadRow(Reader &r, int32_t kind) {
  if (r.tables.empty()) return false;
  // Finishes the last cell of the previous row, if any, before the new row is added.
  CloseCell(r);
  TableLevel &level = r.tables.back();
  FmObject *table = FmFind(r.s, level.table);
  FmAddTableRows(r.s, level.table, 1, kind);
  level.row = table->children.last;
  // Rows come with their cells; the file's cells fill them in order.
  for (uint32_t c = FmFind(r.s, level.row)->children.first; c; c = FmFind(r.s, c)->next) {
    FmObject *cell = FmFind(r.s, c);
    // FmAddTableRows gives each new cell paragraphs of its own. These are unlinked and their
    // objects freed, so only the file's paragraphs fill the cells, with CloseCell restoring a
    // single empty one where the file gives none.
    for (uint32_t p = cell->children.first; p;) {
      uint32_t next = FmFind(r.s, p)->next;
      FmChainRemove(r.s, cell->children, FmFind(r.s, p));
      r.s->objects[p].reset();
      p = next;
    }
  }
  // With no current cell, the next "cell" line takes the row's first cell.
  level.cell = 0;
  return true;
}

bool ReadCell(Reader &r) {
  if (r.tables.empty() || !r.tables.back().row) return false;
  CloseCell(r);
  TableLevel &level = r.tables.back();
  uint32_t next =
      level.cell ? FmFind(r.s, level.cell)->next : FmFind(r.s, level.row)->children.first;
  if (!next) return false;  // more cells than the table has columns
  level.cell = next;
  return true;
}

bool ReadDocumentLine(Reader &r, const std::vector<Token> &t) {
  const std::string &word = t[0].text;
  uint32_t id;
  // The format is added before the kind word is checked, so a word other than "system" or "user"
  // fails the line after the add. The file then closes with nothing opened.
  if (word == "variable-format" && t.size() == 4 && t[1].quoted && t[3].quoted)
    return !FmAddVariableFormat(r.s, r.doc, t[1].text.c_str(), t[3].text.c_str(),
                                t[2].text == "system", &id) &&
           (t[2].text == "system" || t[2].text == "user");
  if (word == "paragraph-format" && t.size() >= 2 && t[1].quoted) {
    if (FmAddParagraphFormat(r.s, r.doc, t[1].text.c_str(), &id)) return false;
    // Properties come in triples of number, type word and value. For example, 3004 metric 12pt
    // stores (3004, metric, 786432). A leftover word or two fails the check that follows.
    for (size_t i = 2; i + 2 < t.size(); i += 3) {
      int32_t number;
      FmValue value;
      if (!Number(t[i], &number) || !ReadValue(t, i + 1, &value)) return false;
      FmFind(r.s, id)->style.push_back({number, value});
    }
    return (t.size() - 2) % 3 == 0;
  }
  if (word == "table-format" && t.size() >= 3 && t[1].quoted) {
    int32_t width;
    if (!Number(t[2], &width) || FmAddTableFormat(r.s, r.doc, t[1].text.c_str(), width, &id))
      return false;
    for (size_t i = 3; i < t.size(); i++) {
      if (!Number(t[i], &width)) return false;
      FmFind(r.s, id)->columnWidths.push_back(width);
    }
    return true;
  }
  if (word == "paragraph") return ReadParagraph(r, t);
  // Applies to the paragraph read most recently, which may be one inside a table cell.
  if (word == "style" && t.size() == 4 && r.lastParagraph) {
    int32_t number;
    FmValue value;
    if (!Number(t[1], &number) || !ReadValue(t, 2, &value)) return false;
    FmFind(r.s, r.lastParagraph)->style.push_back({number, value});
    return true;
  }
  if (word == "table") return ReadTable(r, t);
  if (word == "heading-row") return ReadRow(r, RowHeading);
  if (word == "body-row") return ReadRow(r, RowBody);
  if (word == "footing-row") return ReadRow(r, RowFooting);
  if (word == "cell") return ReadCell(r);
  if (word == "end-table" && !r.tables.empty()) {
    CloseCell(r);
    r.tables.pop_back();
    return true;
  }
  // Only outside tables: it adds a text frame to the document, and later paragraphs go into it.
  if (word == "frame" && r.tables.empty()) {
    r.frame = FmAddTextFrame(r.s, r.doc);
    return true;
  }
  if (word == "selection" && t.size() == 2 && t[1].text == "none") {
    r.noSelection = true;
    return true;
  }
  return false;
}

std::string Resolve(const Reader &r, const std::string &name) {
  // A drive letter followed by a colon, or a leading backslash, counts as absolute. Anything else
  // is joined to the book's folder; for example, "part1\ch2.fm" with folder C:\books gives
  // C:\books\part1\ch2.fm.
  bool absolute = (name.size() > 1 && name[1] == ':') || (!name.empty() && name[0] == '\\');
  return absolute || r.folder.empty() ? name : r.folder + "\\" + name;
}

bool ReadBookLine(Reader &r, const std::vector<Token> &t) {
  const std::string &word = t[0].text;
  // Components go under the innermost open group, or at the book's top level when no group is
  // open.
  uint32_t parent = r.groups.empty() ? 0 : r.groups.back(), id;
  int32_t type;
  if (word == "file" && t.size() == 2 && t[1].quoted)
    return !FmAddComponent(r.s, r.doc, parent, FmComponentFile, Resolve(r, t[1].text).c_str(), &id);
  if ((word == "group" || word == "component") && t.size() == 3 && Number(t[1], &type) &&
      t[2].quoted) {
    std::string name = type == FmComponentFile ? Resolve(r, t[2].text) : t[2].text;
    if (FmAddComponent(r.s, r.doc, parent, type, name.c_str(), &id)) return false;
    // A "group" opens a level that end-group closes; a "component" never does.
    if (word == "group") r.groups.push_back(id);
    return true;
  }
  if (word == "end-group" && !r.groups.empty()) {
    r.groups.pop_back();
    return true;
  }
  return false;
}

}  // namespace

std::string FmSerialize(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  // Anything not found as an open document or book gives an empty string. Any found object other
  // than a document is written as a book, with names relative to the book's own folder.
  if (!d) return std::string();
  if (d->type == ObjDocument) return WriteDocument(s, d);
  std::string out = "quillon-book 1\n";
  WriteComponents(s, out, d->children.first, FmPathDirectory(d->name));
  return out;
}

// Makes an open document or book of the file's contents; a file that is not
// in this form, or that breaks it anywhere, opens nothing.
int FmParse(FmSession *s, const char *path, const std::string &contents, uint32_t *out) {
  *out = 0;
  size_t end = contents.find('\n');
  std::string header = contents.substr(0, end);
  while (!header.empty() && header.back() == '\r') header.pop_back();
  bool book = header == "quillon-book 1";
  if (!book && header != "quillon-document 1") return FmErrBadFile;
  Reader r;
  r.s = s;
  // The document is made before any line is read. Every failure below closes it again, so a bad
  // file opens nothing.
  r.doc = book ? FmNewBook(s, path) : FmNewEmptyDocument(s, path);
  r.frame = book ? 0 : FmFind(s, FmFind(s, r.doc)->data->mainFlow)->children.first;
  r.folder = FmPathDirectory(path ? path : "");
  std::vector<Token> tokens;
  bool ok = true;
  while (ok && end != std::string::npos) {
    size_t start = end + 1;
    end = contents.find('\n', start);
    std::string line = contents.substr(start, end == std::string::npos ? end : end - start);
    ok = Tokenize(line, &tokens);
    // A broken string stops the loop with ok false. Blank lines are skipped, and so are lines
    // whose first token is a word starting with "#".
    if (!ok || tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#')) continue;
    // A line must start with an unquoted word.
    ok = !tokens[0].quoted && (book ? ReadBookLine(r, tokens) : ReadDocumentLine(r, tokens));
  }
  // A table or group still open at the end of the file fails it, just as a bad line does.
  ok = ok && r.tables.empty() && r.groups.empty();
  if (!ok) {
    FmClose(s, r.doc);
    return FmErrBadFile;
  }
  FmObject *d = FmFind(s, r.doc);
  if (!book) {
    FmObject *frame = FmFind(s, FmFind(s, d->data->mainFlow)->children.first);
    // A document whose first frame got no paragraph still gets an empty "Body" one. The default
    // insertion point at its start also needs a paragraph to point at.
    if (!frame->children.first) FmAddParagraph(s, frame->id, "Body");
    if (!r.noSelection)
      d->data->selection = FmTextRange{{frame->children.first, 0}, {frame->children.first, 0}};
  }
  // Cleared after all the building above, so a freshly read file opens as unmodified.
  d->data->modified = false;
  assert(FmDocumentIsSound(s, r.doc));
  *out = r.doc;
  return FmOk;
}
