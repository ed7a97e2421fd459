// Builders and readable descriptions of the offline host's model.
#include "host/builder.h"

#include <algorithm>
#include <cstdio>

#include "host/paths.h"

namespace {

// Answers the last text frame of the document's main flow; a book id, or an id that finds nothing,
// gives 0, which makes the paragraph and table builders answer 0.
uint32_t LastFrame(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  if (!d || d->type != ObjDocument) return 0;
  return FmFind(s, d->data->mainFlow)->children.last;
}

// The converted path is passed only when a path is given, so a null path makes an untitled
// document.
uint32_t NewDocument(FmSession *s, const char *path, bool systemFormats) {
  std::string client = FmPathToClient(path);
  return FmNewDocument(s, path ? client.c_str() : nullptr, systemFormats);
}

// The document's one empty untouched paragraph, which the first built
// paragraph takes over.
uint32_t FreshParagraph(FmSession *s, uint32_t frame) {
  // Answers the frame's paragraph only when it is the frame's single paragraph and its text is
  // empty; an empty frame, a second paragraph or any text gives 0.
  FmObject *f = FmFind(s, frame);
  FmObject *p = FmFind(s, f->children.first);
  return p && p->id == f->children.last && p->content.text.empty() ? p->id : 0;
}

// Appends text to a paragraph, "{Name}" making a variable of format Name.
bool AppendMarkup(FmSession *s, uint32_t doc, uint32_t paragraph, const char *text) {
  FmObject *p = FmFind(s, paragraph);
  // Called once, before any text is added, so the paragraph's change is noted even when only its
  // format name was set beforehand.
  FmParagraphChanging(s, p);
  for (const char *c = text ? text : ""; *c; c++) {
    if (*c != '{') {
      p->content.text += *c;
      continue;
    }
    // "{{" adds one literal brace and skips the second: "a{{b" becomes "a{b". A lone "}" is
    // ordinary text.
    if (c[1] == '{') {
      p->content.text += '{';
      c++;
      continue;
    }
    const char *end = c + 1;
    while (*end && *end != '}') end++;
    uint32_t format, variable;
    std::string name(c + 1, end);
    // An unclosed brace, or a format the document does not have, stops with false; the text
    // appended so far stays in the paragraph.
    if (!*end || FmGetNamedObject(s, doc, FmKindVariableFormat, name.c_str(), &format))
      return false;
    // The variable is anchored at the current end of the text: for "Made with {Product}." that is
    // offset 10, where the brace stood.
    FmAddVariable(s, paragraph, p->content.text.size(), format, &variable);
    // The loop's c++ then steps past the closing brace.
    c = end;
  }
  return true;
}

// Metrics count 65536 per point: 12 * 65536 prints "12pt", and 98304 prints "1.50pt".
std::string Points(int32_t m) {
  char text[32];
  if (m % 0x10000)
    snprintf(text, sizeof text, "%.2fpt", m / 65536.0);
  else
    snprintf(text, sizeof text, "%dpt", m / 0x10000);
  return text;
}

// A paragraph's text with its variables shown as <Name> and tables as [table].
std::string ShownText(FmSession *s, FmObject *p) {
  std::string out;
  size_t anchor = 0;
  for (char c : p->content.text) {
    // A zero byte marks an anchored object; anchors are taken in order, so the nth zero byte
    // matches the nth entry of anchors.
    if (c) {
      out += c;
      continue;
    }
    FmObject *o = FmFind(s, p->content.anchors[anchor++]);
    if (o->type == ObjVariable)
      out += "<" + FmFind(s, o->variableFormat)->name + ">";
    else
      out += "[table]";
  }
  return out;
}

// Joins the cell's paragraphs in order with " / ".
std::string CellText(FmSession *s, FmObject *cell) {
  std::string out;
  for (uint32_t p = cell->children.first; p; p = FmFind(s, p)->next) {
    if (p != cell->children.first) out += " / ";
    out += ShownText(s, FmFind(s, p));
  }
  return out;
}

void DescribeContainer(FmSession *s, uint32_t container, const std::string &indent,
                       std::string &out);

void DescribeTable(FmSession *s, FmObject *t, const std::string &indent, std::string &out) {
  static const char *const kKinds[] = {"heading", "body", "footing"};
  int counts[3] = {0, 0, 0};
  std::vector<std::vector<std::string>> grid;
  std::vector<size_t> widths(t->more->columnWidths.size(), 0);
  for (uint32_t r = t->children.first; r; r = FmFind(s, r)->next) {
    FmObject *row = FmFind(s, r);
    // rowKind indexes kKinds, so it must be 0 (heading), 1 (body) or 2 (footing).
    counts[row->rowKind]++;
    grid.emplace_back();
    for (uint32_t c = row->children.first; c; c = FmFind(s, c)->next) {
      grid.back().push_back(CellText(s, FmFind(s, c)));
      size_t column = grid.back().size() - 1;
      // Cells past the table's column-width count are not measured and not printed.
      if (column < widths.size())
        widths[column] = std::max(widths[column], grid.back().back().size());
    }
  }
  out += indent + "table \"" + t->name + "\": " + std::to_string(counts[0]) + " " + kKinds[0] +
         ", " + std::to_string(counts[1]) + " " + kKinds[1] + ", " + std::to_string(counts[2]) +
         " " + kKinds[2] + " rows; column widths";
  for (int32_t w : t->more->columnWidths) out += " " + Points(w);
  out += "\n";
  // With no heading rows, r + 1 never equals 0, so no rule is drawn. With widths {5, 3}, the rule
  // after the last heading row is "|-------|-----|".
  size_t heading = counts[0];
  for (size_t r = 0; r < grid.size(); r++) {
    out += indent + "  |";
    for (size_t c = 0; c < grid[r].size() && c < widths.size(); c++)
      out += " " + grid[r][c] + std::string(widths[c] - grid[r][c].size(), ' ') + " |";
    out += "\n";
    if (r + 1 != heading) continue;
    out += indent + "  |";
    for (size_t w : widths) out += std::string(w + 2, '-') + "|";
    out += "\n";
  }
}

void DescribeContainer(FmSession *s, uint32_t container, const std::string &indent,
                       std::string &out) {
  for (uint32_t id = FmFind(s, container)->children.first; id; id = FmFind(s, id)->next) {
    FmObject *p = FmFind(s, id);
    // Each paragraph prints as "[Format] text"; tables anchored in it follow, indented two more
    // spaces.
    out += indent + "[" + p->name + "] " + ShownText(s, p) + "\n";
    for (uint32_t anchor : p->content.anchors) {
      FmObject *o = FmFind(s, anchor);
      if (o->type == ObjTable) DescribeTable(s, o, indent + "  ", out);
    }
  }
}

}  // namespace

uint32_t FmBuildDocument(FmSession *s, const char *path) { return NewDocument(s, path, true); }

uint32_t FmBuildDocumentWithoutSystemFormats(FmSession *s, const char *path) {
  return NewDocument(s, path, false);
}

// FmAddVariableFormat leaves id 0 on failure (unknown document, empty or duplicate name), so 0 is
// answered then.
uint32_t FmBuildVariableFormat(FmSession *s, uint32_t doc, const char *name, const char *definition,
                               bool system) {
  uint32_t id;
  FmAddVariableFormat(s, doc, name, definition, system ? 1 : 0, &id);
  return id;
}

uint32_t FmBuildParagraph(FmSession *s, uint32_t doc, const char *format, const char *text) {
  uint32_t frame = LastFrame(s, doc);
  if (!frame) return 0;
  // The first paragraph built takes over the new document's empty paragraph by renaming it; later
  // ones are appended to the last frame.
  uint32_t p = FreshParagraph(s, frame);
  if (p)
    FmFind(s, p)->name = format ? format : "";  // AppendMarkup notes the change
  else
    p = FmAddParagraph(s, frame, format);
  // A markup failure answers 0, but the paragraph stays in the document with its partial text.
  return AppendMarkup(s, doc, p, text) ? p : 0;
}

uint32_t FmBuildTable(FmSession *s, uint32_t doc, const char *format,
                      const std::vector<std::vector<std::string>> &rows, int headingRows) {
  // columns is at least 1; heading is clamped to [0, rows]. For {{"Formats to Keep"}, {"Product"}}
  // with headingRows 1: 1 column, 1 heading, 1 body row.
  size_t columns = 1;
  for (const auto &row : rows) columns = std::max(columns, row.size());
  int heading = std::min(std::max(headingRows, 0), (int)rows.size());
  int body = (int)rows.size() - heading;
  uint32_t anchor = FmBuildParagraph(s, doc, "Body", "");
  uint32_t table;
  // A table needs at least one body row. It gets no footing rows and is anchored at offset 0 of
  // the new "Body" paragraph, which stays even when the table cannot be made.
  if (!anchor || body < 1 ||
      FmNewTable(s, doc, format, (int32_t)columns, body, heading, 0, FmTextLoc{anchor, 0}, &table))
    return 0;
  size_t r = 0;
  // Rows and cells are paired with `rows` by position; a shorter entry leaves its trailing cells
  // empty, and a cell's markup failure is ignored.
  for (uint32_t row = FmFind(s, table)->children.first; row; row = FmFind(s, row)->next, r++) {
    size_t c = 0;
    for (uint32_t cell = FmFind(s, row)->children.first; cell; cell = FmFind(s, cell)->next, c++)
      if (c < rows[r].size())
        AppendMarkup(s, doc, FmFind(s, cell)->children.first, rows[r][c].c_str());
  }
  return table;
}

uint32_t FmBuildBook(FmSession *s, const char *path) {
  return FmNewBook(s, FmPathToClient(path).c_str());
}

uint32_t FmBuildGroup(FmSession *s, uint32_t book, uint32_t parent, const char *name,
                      int32_t type) {
  uint32_t id;
  // FmAddComponent sets id to 0 when the book or parent is unknown, so 0 is answered then.
  FmAddComponent(s, book, parent, type, name, &id);
  return id;
}

uint32_t FmBuildFile(FmSession *s, uint32_t book, uint32_t parent, const char *path) {
  uint32_t id;
  FmAddComponent(s, book, parent, FmComponentFile, FmPathToClient(path).c_str(), &id);
  return id;
}

void FmBuildClose(FmSession *s, uint32_t doc) {
  uint32_t saved;
  // An empty path saves under the document's own name; the document is closed only when the save
  // answers FmOk, so a failed save leaves it open.
  if (!FmSave(s, doc, "", &saved)) FmClose(s, doc);
}

void FmBuildActivate(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  if (!d) return;
  (d->type == ObjBook ? s->activeBook : s->activeDoc) = doc;
}

void FmBuildFileText(FmSession *s, const char *path, const std::string &contents) {
  FmStoreFile(s, FmPathToClient(path).c_str(), contents);
}

uint32_t FmTableCell(FmSession *s, uint32_t table, int row, int column) {
  FmObject *t = FmFind(s, table);
  if (!t || t->type != ObjTable || column < 0) return 0;
  // A negative row counts back from the last: -1 is the last row, -2 the one before it. A row or
  // column past the end answers 0.
  uint32_t r = row < 0 ? t->children.last : t->children.first;
  for (int step = row < 0 ? -row - 1 : row; r && step > 0; step--)
    r = row < 0 ? FmFind(s, r)->prev : FmFind(s, r)->next;
  uint32_t c = r ? FmFind(s, r)->children.first : 0;
  for (int step = column; c && step > 0; step--) c = FmFind(s, c)->next;
  return c;
}

std::string FmDescribeDocument(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  if (!d) return std::string();
  std::string out;
  if (d->type == ObjBook) {
    std::vector<std::pair<uint32_t, int>> stack;
    // Children are pushed last to first so they pop first to last, giving a depth-first listing in
    // book order, two spaces per level: "2 Part" then "  512 ch1.fm".
    for (uint32_t c = d->children.last; c; c = FmFind(s, c)->prev) stack.push_back({c, 0});
    while (!stack.empty()) {
      auto [id, depth] = stack.back();
      stack.pop_back();
      FmObject *c = FmFind(s, id);
      out += std::string(2 * depth, ' ') + std::to_string(c->componentType) + " " + c->name + "\n";
      for (uint32_t k = c->children.last; k; k = FmFind(s, k)->prev)
        stack.push_back({k, depth + 1});
    }
    return out;
  }
  for (uint32_t frame = FmFind(s, d->data->mainFlow)->children.first; frame;
       frame = FmFind(s, frame)->next)
    DescribeContainer(s, frame, "", out);
  return out;
}

std::string FmDescribeMenu(FmSession *s, uint32_t menu, int indent) {
  FmObject *m = FmFind(s, menu);
  // Submenus recurse one indent level deeper; past 32 levels nothing more is printed.
  if (!m || m->type != ObjMenu || indent > 32) return std::string();
  std::string out;
  for (uint32_t item : m->more->items) {
    FmObject *i = FmFind(s, item);
    out += std::string(2 * indent, ' ');
    if (i->type == ObjSeparator)
      out += "----\n";
    else if (i->type == ObjCommand)
      out += i->more->label + "  (" + i->name + ", " + std::to_string(i->commandNumber) + ")\n";
    else
      out += i->more->label + " >  (" + i->name + ")\n" + FmDescribeMenu(s, item, indent + 1);
  }
  return out;
}
