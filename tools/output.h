// The output document: where the commands write what they report. It is the
// template "KWOutput.fm" from the host's directory, opened itself, or a new
// 8 by 11 inch document when there is none. The writer only appends
// paragraphs and inserts tables; the document is left open and unsaved for
// the user.
#pragma once

#include <cstdint>

enum : int32_t {
  OutputColumnWidth = 0x900000,  // 144 pt, every column of an output table
};

// The template, or a new document; 0 only when the host made neither.
uint32_t OpenOutputDocument(void);
// Appends one paragraph at the end of the main flow, in the named paragraph
// format when the document has it (null: the format the paragraph had). A
// null text writes an empty paragraph.
void WriteParagraph(uint32_t document, const char *text, const char *format);
// "label: value " in "Body".
void WriteLabelledLine(uint32_t document, const char *label, const char *value);
// Gives the paragraph the named format, unless the document lacks it or
// the paragraph keeps its own.
void ApplyParagraphFormat(uint32_t document, uint32_t paragraph, const char *format);
// A "Format A" table of `columns` (1 or 2) columns, each 144 pt wide, with
// one heading row and `bodyRows` body rows, at the insertion point, in
// *table. -1 when there is no insertion point: the calling command then ends
// at once, without its closing step. Otherwise 0; *table is 0 when the host
// made no table, a failure the command ends on like any other.
int CreateOutputTable(uint32_t document, int32_t columns, int32_t bodyRows, uint32_t *table);
// Puts text at the start of the first paragraph of a cell.
void WriteCellText(uint32_t document, uint32_t cell, const char *text);
