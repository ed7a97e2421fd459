// The output document writer.
#include "tools/output.h"

#include "runtime/hostapi.h"
#include "runtime/propval.h"
#include "tools/hostdoc.h"
#include "tools/toolutil.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

// The template file name, looked for in the host's directory and joined to it with a backslash by
// OpenOutputDocument.
const char kTemplateName[] = "KWOutput.fm";
// The named table format that CreateOutputTable asks HostNewTable for.
const char kTableFormat[] = "Format A";

// The fallback page: 8 by 11 inches, one column, one-inch margins and gap.
const int32_t kInch = 0x480000;
// Eight and eleven times kInch, in the same units: 0x480000 * 8 = 0x2400000 and 0x480000 * 11 =
// 0x3180000.
const int32_t kPageWidth = 0x2400000, kPageHeight = 0x3180000;

// Puts the insertion point at the start of a paragraph.
void MoveInsertionPoint(uint32_t document, uint32_t paragraph) {
  // Start and end are the same place, so the selection becomes an empty range: a caret at offset
  // 0, not selected text.
  TextRange at = {{paragraph, 0}, {paragraph, 0}};
  HostSetTextRange(0, document, PropTextSelection, &at);
}

// The paragraph that ends the main flow: 0 when there is none.
uint32_t LastParagraph(uint32_t document) {
  // Each lookup runs only when the one before it gave an id, so a missing flow or frame gives 0
  // without asking the host about id 0.
  uint32_t flow = HostGetId(0, document, PropMainFlow);
  uint32_t frame = flow ? HostGetId(document, flow, PropLastTextFrame) : 0;
  return frame ? HostGetId(document, frame, PropLastParagraph) : 0;
}

// Sets the width of the column the cell stands in; a column the width list
// does not have is left alone.
void SetColumnWidth(uint32_t document, uint32_t table, uint32_t cell) {
  // The whole width list is read, changed in one slot and written back, and its items are freed at
  // the end whether or not anything was written.
  MetricList widths = HostGetMetrics(document, table, PropColumnWidths);
  int32_t column = HostGetInt(document, cell, PropCellColumn);
  // The cell's own column number picks the slot; with two widths, column 2 or -1 is left alone, as
  // is a list without items.
  if (column >= 0 && (uint32_t)column < widths.count && widths.items) {
    widths.items[column] = OutputColumnWidth;
    HostSetMetrics(document, table, PropColumnWidths, &widths);
  }
  MemFree(widths.items);
}

}  // namespace

uint32_t OpenOutputDocument(void) {
  // A missing host directory becomes "", so the path is then just "\KWOutput.fm".
  char *path = HostGetString(0, 0, PropHostDirectory);
  if (!path) path = StrDuplicate("");
  StrAppendGrow(&path, "\\");
  StrAppendGrow(&path, kTemplateName);
  // A failed StrAppendGrow leaves path null, so this one check covers a failure at either append.
  uint32_t document = path ? HostOpenFile(path, 0) : 0;
  MemFree(path);
  if (document) return document;
  // Only when the template could not be opened is a new document of the fallback page made.
  return HostNewCustomDocument(kPageWidth, kPageHeight, 1, kInch, kInch, kInch, kInch, kInch, 0, 1);
}

void WriteParagraph(uint32_t document, const char *text, const char *format) {
  // Without a document or a last paragraph in its main flow, nothing is written.
  uint32_t paragraph = document ? LastParagraph(document) : 0;
  if (!paragraph) return;
  MoveInsertionPoint(document, paragraph);
  TextLoc start = {paragraph, 0};
  // The text goes in at the start of the last paragraph, after the caret was moved there.
  TextLoc after = HostAddText(document, &start, text ? text : "");
  if (format) ApplyParagraphFormat(document, paragraph, format);
  // The newline is added right after the inserted text, and only when HostAddText reported where
  // that text ended.
  if (after.objectId) HostAddText(document, &after, "\n");
}

void WriteLabelledLine(uint32_t document, const char *label, const char *value) {
  // A null label counts as empty, and a null value appends nothing; "Type" and "User Variable"
  // give "Type: User Variable ". If an append fails, line is null and an empty paragraph is
  // written.
  char *line = StrDuplicate(label ? label : "");
  StrAppendGrow(&line, ": ");
  StrAppendGrow(&line, value);
  StrAppendGrow(&line, " ");
  WriteParagraph(document, line, "Body");
  MemFree(line);
}

void ApplyParagraphFormat(uint32_t document, uint32_t paragraph, const char *format) {
  uint32_t formatId = HostGetNamedObject(document, KindParagraphFormat, format);
  // Nothing changes when the document has no format of that name or the paragraph's keep flag is
  // set.
  if (!formatId || HostGetInt(document, paragraph, PropParagraphKeepFormat)) return;
  PropValList props = HostGetProps(document, formatId);
  // Every property of the format object is copied onto the paragraph; the list is freed even when
  // it is empty.
  if (props.count) HostSetProps(document, paragraph, &props);
  PropValListFree(&props);
}

int CreateOutputTable(uint32_t document, int32_t columns, int32_t bodyRows, uint32_t *table) {
  *table = 0;
  // *table is cleared first, so it is 0 on every early return.
  if (!document) return -1;
  TextRange selection = HostGetTextRange(0, document, PropTextSelection);
  if (!selection.start.objectId) return -1;
  *table = HostNewTable(document, kTableFormat, columns, bodyRows, 1, 0, selection.start);
  // No table: 0 is returned with *table 0, which the caller must check.
  if (!*table) return 0;
  HostSetInt(document, *table, PropNewTableOption, 0);
  uint32_t row = HostGetId(document, *table, PropFirstRow);
  uint32_t cell = row ? HostGetId(document, row, PropFirstCell) : 0;
  // The loop stops at `columns` or at the end of the first row's cells. The next cell is fetched
  // only while a column remains: with 2 columns, cell 0 is set, cell 1 is fetched and set, and
  // nothing more is asked for.
  for (int32_t column = 0; column < columns && cell; column++) {
    SetColumnWidth(document, *table, cell);
    if (column + 1 < columns) cell = HostGetId(document, cell, PropNextCell);
  }
  return 0;
}

void WriteCellText(uint32_t document, uint32_t cell, const char *text) {
  // With a zero cell or a cell without a paragraph, nothing is written.
  uint32_t paragraph = cell ? HostGetId(document, cell, PropFirstParagraph) : 0;
  if (!paragraph) return;
  MoveInsertionPoint(document, paragraph);
  TextLoc start = {paragraph, 0};
  // The text goes before any text the paragraph already holds, and no newline is added.
  HostAddText(document, &start, text ? text : "");
}
