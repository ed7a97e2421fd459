/*
 * Tests the report-writing helpers from tools/output.h against the simulated host of ToolHost:
 * paragraph writing and formatting, labelled lines, output tables, cell text, and opening the
 * output document. Each test builds a document with the Fm builders, calls a helper, then checks
 * the result through Describe, which prints one line per paragraph as the format in brackets
 * followed by the text, with any table laid out beneath its paragraph. Some tests make one host
 * slot fail with FmHostFail to check that a helper then returns no id and writes nothing.
 */
#include "tools/output.h"

#include "toolhost.h"

namespace {

// Fixture shortcuts: a document built with no path, and the document's current selection read as a
// text range.
struct Output : ToolHost {
  uint32_t NewOutput() { return FmBuildDocument(s, nullptr); }
  FmTextRange Selection(uint32_t doc) {
    FmValue selection;
    // Read with 0 in the document slot and doc as the object, the same way the tests read other
    // document-level properties such as FmPropMainFlow.
    FmGetValue(s, 0, doc, FmPropTextSelection, &selection);
    return selection.range;
  }
};

// A new document already holds one empty Body paragraph; each write goes in front of it, so it
// stays last.
TEST_F(Output, ParagraphsAreWrittenInReadingOrderBeforeTheLastParagraph) {
  uint32_t doc = NewOutput();
  WriteParagraph(doc, "one", "Heading1");
  WriteParagraph(doc, "two", "Heading2");
  WriteParagraph(doc, "three", "Body");
  EXPECT_EQ(Describe(doc),
            "[Heading1] one\n"
            "[Heading2] two\n"
            "[Body] three\n"
            "[Body] \n");
}

TEST_F(Output, ATemplateKeepsItsLastParagraphAtTheEnd) {
  uint32_t doc = NewOutput();
  // This paragraph is last, so every later write must land in front of it.
  FmBuildParagraph(s, doc, "Title", "Footer text");
  WriteParagraph(doc, "first", "Heading1");
  WriteParagraph(doc, nullptr, "Body");  // a missing text is an empty paragraph
  WriteParagraph(doc, "kept", nullptr);  // no format: the one the paragraph had
  EXPECT_EQ(Describe(doc),
            "[Heading1] first\n"
            "[Body] \n"
            "[Body] kept\n"
            "[Body] Footer text\n");
}

TEST_F(Output, FormatsTheDocumentLacksOrAParagraphKeepsAreNotApplied) {
  uint32_t doc = NewOutput();
  // An unknown format name is skipped, leaving the paragraph in Body.
  WriteParagraph(doc, "plain", "NoSuchFormat");
  // Main flow, then its last text frame, then that frame's last paragraph: the trailing empty one.
  uint32_t frame = FmGetId(s, doc, FmGetId(s, 0, doc, FmPropMainFlow), FmPropLastTextFrame);
  uint32_t p = FmGetId(s, doc, frame, FmPropLastParagraph);
  // With keep-format set, applying Heading1 changes nothing, as the next check shows; clearing it
  // lets the same call take effect.
  FmSetValue(s, doc, p, FmPropParagraphKeepFormat, FmIntValue(1));
  ApplyParagraphFormat(doc, p, "Heading1");
  EXPECT_EQ(Describe(doc), "[Body] plain\n[Body] \n");
  FmSetValue(s, doc, p, FmPropParagraphKeepFormat, FmIntValue(0));
  ApplyParagraphFormat(doc, p, "Heading1");
  EXPECT_EQ(Describe(doc), "[Body] plain\n[Heading1] \n");
  FmValue size;
  FmGetValue(s, doc, p, FmPropFontSize, &size);
  EXPECT_EQ(size.number, 18 * 0x10000);  // the format's properties came with it
}

TEST_F(Output, LabelledLinesEndInABlank) {
  uint32_t doc = NewOutput();
  // Each line is the label, a colon and a space, the value, then one more space; an empty or
  // missing value leaves two spaces after the colon.
  WriteLabelledLine(doc, "Type", "User Variable");
  WriteLabelledLine(doc, "Definition", "");
  WriteLabelledLine(doc, "Definition", nullptr);
  EXPECT_EQ(Describe(doc),
            "[Body] Type: User Variable \n"
            "[Body] Definition:  \n"
            "[Body] Definition:  \n"
            "[Body] \n");
}

TEST_F(Output, TablesAreTwoInchesWideWhateverTheFormatSays) {
  uint32_t doc = NewOutput();
  uint32_t table;
  // Two columns and three body rows are asked for; the table gets one heading row above them, and
  // the call returns 0.
  ASSERT_EQ(CreateOutputTable(doc, 2, 3, &table), 0);
  ASSERT_NE(table, 0u);
  // Row 0 is the heading row, so the text lands in its first cell.
  WriteCellText(doc, FmTableCell(s, table, 0, 0), "Original Name");
  EXPECT_EQ(Describe(doc),
            "[Body] [table]\n"
            "  table \"Format A\": 1 heading, 3 body, 0 footing rows; column widths 144pt 144pt\n"
            "    | Original Name |  |\n"
            "    |---------------|--|\n"
            "    |               |  |\n"
            "    |               |  |\n"
            "    |               |  |\n");
  EXPECT_EQ(FmGetInt(s, doc, table, FmPropNewTableOption), 0);
  uint32_t one;
  CreateOutputTable(doc, 1, 10, &one);
  FmValue widths;
  FmGetValue(s, doc, one, FmPropColumnWidths, &widths);
  // 144pt is two inches at 72 points to the inch; a single-column table gets that width too.
  EXPECT_EQ(widths.numbers, std::vector<int32_t>{OutputColumnWidth});
}

TEST_F(Output, WithoutAnInsertionPointThereIsNoTable) {
  uint32_t doc = NewOutput();
  // An empty range leaves the document without an insertion point.
  ASSERT_EQ(FmSetValue(s, 0, doc, FmPropTextSelection, FmRangeValue(FmTextRange{})), 0);
  uint32_t table = 99;
  // With no insertion point the result is -1, the out id is cleared from 99, and no table is made.
  EXPECT_EQ(CreateOutputTable(doc, 1, 10, &table), -1);
  EXPECT_EQ(table, 0u);
  EXPECT_EQ(FmGetId(s, 0, doc, FmPropFirstTable), 0u);
  // A zero document is refused the same way.
  EXPECT_EQ(CreateOutputTable(0, 1, 10, &table), -1);
}

// A table the host does not make is a failure, not a missing insertion point.
TEST_F(Output, ATableTheHostDoesNotMakeIsNoTable) {
  uint32_t doc = NewOutput();
  // The host's NewTable slot is set to fail.
  FmHostFail(host, HostSlot::NewTable::number, FailHostError, -99, 1);
  uint32_t table = 99;
  // Here the result stays 0; only the zeroed id tells the caller no table was made.
  EXPECT_EQ(CreateOutputTable(doc, 1, 10, &table), 0);
  EXPECT_EQ(table, 0u);
  EXPECT_EQ(FmGetId(s, 0, doc, FmPropFirstTable), 0u);
}

TEST_F(Output, CellTextGoesToTheStartOfTheFirstParagraph) {
  uint32_t doc = NewOutput();
  // One column: "Formats to Keep" in the heading row, "tail" in the body row.
  uint32_t table = FmBuildTable(s, doc, "Format A", {{"Formats to Keep"}, {"tail"}});
  uint32_t cell = FmTableCell(s, table, 1, 0);
  // The text goes before what the cell already holds, so "Head " and "tail" run together.
  WriteCellText(doc, cell, "Head ");
  // A zero cell is ignored.
  WriteCellText(doc, 0, "nowhere");
  EXPECT_NE(Describe(doc).find("| Head tail       |"), std::string::npos) << Describe(doc);
  // The write leaves the selection in the cell's first paragraph.
  EXPECT_EQ(Selection(doc).start.object, FmGetId(s, doc, cell, FmPropFirstParagraph));
}

TEST_F(Output, TheTemplateIsOpenedItselfElseANewDocumentIsMade) {
  // With no template file in the host directory, a new untitled document is made.
  uint32_t made = OpenOutputDocument();
  ASSERT_NE(made, 0u);
  EXPECT_EQ(FmGetString(s, 0, made, FmPropName), "");  // untitled
  // OpenOutputDocument looks for KWOutput.fm in the host directory.
  std::string path = FmHostDirectory(s) + "/KWOutput.fm";
  uint32_t layout = FmBuildDocument(s, path.c_str());
  FmBuildParagraph(s, layout, "Title", "Report");
  // Closed, so the next call has to open it from the file.
  FmBuildClose(s, layout);
  uint32_t opened = OpenOutputDocument();
  ASSERT_NE(opened, 0u);
  EXPECT_EQ(FmGetString(s, 0, opened, FmPropName), Client(path.c_str()));
  EXPECT_EQ(OpenOutputDocument(), opened);  // already open: the host hands it back
  WriteParagraph(opened, "x", "Body");
  // The template's last paragraph stays last, in the format last applied.
  EXPECT_EQ(Describe(opened), "[Body] x\n[Body] Report\n");
}

TEST_F(Output, AHostThatMakesNoDocumentGetsNothingWritten) {
  // Making any new document fails from here on.
  FmHostFail(host, HostSlot::NewCustomDocument::number, FailHostError, -99, -1);
  EXPECT_EQ(OpenOutputDocument(), 0u);
  // The writers take document 0 and do nothing with it, so no document comes into being.
  WriteParagraph(0, "x", "Body");
  WriteLabelledLine(0, "Type", "x");
  EXPECT_TRUE(OpenDocuments().empty());
}

}  // namespace
