// The offline host's model: the editor-like behaviours the tools rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/builder.h"
#include "host/model.h"
#include "host/paths.h"
#include "icu_setup.h"

namespace {

// Each test gets a fresh session rooted at the install folder given here, and the destructor frees
// it, so no document, file or menu carries over from one test to the next.
struct Host : ::testing::Test {
  Host() { UseBuiltIcuData(); }  // MIF text goes through the editor's converters
  FmSession *s = FmSessionNew("/opt/editor");
  ~Host() override { FmSessionFree(s); }

  // Reads an id or number property. Document 0 addresses the session and a document's own
  // properties, while objects inside a document are read with that document's id.
  uint32_t Id(uint32_t doc, uint32_t object, int32_t prop) {
    FmValue v;
    EXPECT_EQ(FmGetValue(s, doc, object, prop, &v), 0);
    return (uint32_t)v.number;
  }
  // Same as Id but returns the text payload, used for names, directories and labels.
  std::string Text(uint32_t doc, uint32_t object, int32_t prop) {
    FmValue v;
    EXPECT_EQ(FmGetValue(s, doc, object, prop, &v), 0);
    return v.text;
  }
  std::string ParagraphText(uint32_t p) {
    std::string text;
    FmParagraphText(s, p, &text);
    return text;
  }
  // Follows the document's main flow to its last text frame and returns that frame's last
  // paragraph, which is where the output writer appends text.
  uint32_t LastParagraph(uint32_t doc) {
    return Id(doc, Id(doc, Id(0, doc, FmPropMainFlow), FmPropLastTextFrame), FmPropLastParagraph);
  }
};

TEST_F(Host, PathsAreShownInWindowsForm) {
  // Going out, native paths gain the Z: drive and backslashes; coming back, they lose both. A path
  // already in drive form is passed through unchanged.
  EXPECT_EQ(FmPathToClient("/tmp/book/a.fm"), "Z:\\tmp\\book\\a.fm");
  EXPECT_EQ(FmPathToNative("Z:\\tmp\\book\\a.fm"), "/tmp/book/a.fm");
  EXPECT_EQ(FmPathToClient("C:\\x.fm"), "C:\\x.fm");
  // In the plug-in's encoding, FrameRoman, where it holds the name; a name it
  // cannot hold, or that would read as UTF-8 again, stays UTF-8.
  EXPECT_EQ(FmPathToClient("/tmp/Caf\xC3\xA9.fm"), "Z:\\tmp\\Caf\x8e.fm");
  EXPECT_EQ(FmPathToNative("Z:\\tmp\\Caf\x8e.fm"), "/tmp/Caf\xC3\xA9.fm");
  struct {
    const char *native, *client;
  } kept[] = {{"/tmp/\xE6\x97\xA5.fm", "Z:\\tmp\\\xE6\x97\xA5.fm"},
              // Ð and Ä are C3 80 in FrameRoman, which is UTF-8 for À.
              {"/tmp/\xC3\x90\xC3\x84.fm", "Z:\\tmp\\\xC3\x90\xC3\x84.fm"}};
  // Each of these names must survive both directions byte for byte, with the client form keeping
  // the UTF-8 bytes.
  for (const auto &k : kept) {
    EXPECT_EQ(FmPathToClient(k.native), k.client);
    EXPECT_EQ(FmPathToNative(k.client), k.native);
  }
  // The session's host directory is its install folder in client form.
  EXPECT_EQ(Text(0, 0, FmPropHostDirectory), "Z:\\opt\\editor");
  // A trailing slash on the install folder is dropped, so both spellings give the same directory.
  FmSession *trailing = FmSessionNew("/opt/editor/");
  FmValue v;
  FmGetValue(trailing, 0, 0, FmPropHostDirectory, &v);
  EXPECT_EQ(v.text, "Z:\\opt\\editor");
  FmSessionFree(trailing);
  // A built document's name is reported in client form, like the other paths the host hands out.
  uint32_t doc = FmBuildDocument(s, "/tmp/a.fm");
  EXPECT_EQ(Text(0, doc, FmPropName), "Z:\\tmp\\a.fm");
}

TEST_F(Host, NewDocumentHasTheDefaultFormatsAndOneEmptyParagraph) {
  uint32_t doc;
  // Every geometry argument is nonzero and fits, so creation succeeds with status 0 and the id in
  // doc.
  ASSERT_EQ(FmNewCustomDocument(s, 0x2400000, 0x3180000, 1, 0x480000, 0x480000, 0x480000, 0x480000,
                                0x480000, 0, 1, &doc),
            0);
  uint32_t id;
  // The new document carries the default paragraph formats and one table format, each found by
  // name.
  for (const char *name : {"Body", "Heading1", "Heading2"})
    EXPECT_EQ(FmGetNamedObject(s, doc, FmKindParagraphFormat, name, &id), 0) << name;
  EXPECT_EQ(FmGetNamedObject(s, doc, FmKindTableFormat, "Format A", &id), 0);
  uint32_t p = LastParagraph(doc);
  EXPECT_NE(p, 0u);
  // The single paragraph is both the first and the last of the frame, and it is empty.
  EXPECT_EQ(Id(doc, Id(doc, Id(0, doc, FmPropMainFlow), FmPropLastTextFrame), FmPropFirstParagraph),
            p);
  EXPECT_EQ(ParagraphText(p), "");
  FmValue selection;
  // The selection starts in that paragraph, and the empty name marks a document that was never
  // saved.
  FmGetValue(s, 0, doc, FmPropTextSelection, &selection);
  EXPECT_EQ(selection.range.start.object, p);
  EXPECT_EQ(Text(0, doc, FmPropName), "");
}

TEST_F(Host, CustomDocumentRefusesImpossibleGeometry) {
  uint32_t doc;
  // A zero first dimension is refused before anything is made.
  EXPECT_EQ(FmNewCustomDocument(s, 0, 100, 1, 0, 0, 0, 0, 0, 0, 1, &doc), FmErrBadArgument);
  // Two 60s beside a size of 100 leave no room, so this call is refused too.
  EXPECT_EQ(FmNewCustomDocument(s, 100, 100, 1, 0, 60, 60, 0, 0, 0, 1, &doc), FmErrBadArgument);
  // On refusal the out id is set to 0 rather than left as it was.
  EXPECT_EQ(doc, 0u);
}

// Writing like the output writer does: text at offset 0 of the last
// paragraph, a format, then "\n" after the text.
TEST_F(Host, AddTextSplitsParagraphsKeepingTheFormat) {
  // A null path builds an untitled document that starts with one empty paragraph.
  uint32_t doc = FmBuildDocument(s, nullptr);
  const char *texts[] = {"one", "two", "three"};
  const char *formats[] = {"Heading1", "Heading2", "Body"};
  for (int i = 0; i < 3; i++) {
    uint32_t p = LastParagraph(doc);
    FmTextLoc after;
    // Inserting at offset 0 of the empty last paragraph leaves the location just after the text:
    // offset 3 for "one", 5 for "three".
    ASSERT_EQ(FmAddText(s, doc, FmTextLoc{p, 0}, texts[i], &after), 0);
    EXPECT_EQ(after.object, p);
    EXPECT_EQ(after.offset, (int32_t)strlen(texts[i]));
    std::vector<FmProperty> props;
    uint32_t format;
    FmGetNamedObject(s, doc, FmKindParagraphFormat, formats[i], &format);
    // Copying a named format's properties onto the paragraph is how the paragraph takes that
    // format.
    ASSERT_EQ(FmGetProps(s, doc, format, &props), 0);
    ASSERT_EQ(FmSetProps(s, doc, p, props), 0);
    // The newline splits the paragraph. The returned location is offset 0 of the new paragraph,
    // which takes the next format on the next pass.
    ASSERT_EQ(FmAddText(s, doc, after, "\n", &after), 0);
    EXPECT_NE(after.object, p);
    EXPECT_EQ(after.offset, 0);
  }
  // After "three\n" the final split leaves an empty paragraph that keeps Body, the format of the
  // paragraph it split from.
  EXPECT_EQ(FmDescribeDocument(s, doc), "[Heading1] one\n[Heading2] two\n[Body] three\n[Body] \n");
}

TEST_F(Host, AddTextAtTheEndAndInTheMiddle) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  uint32_t p = FmBuildParagraph(s, doc, "Body", "ac");
  FmTextLoc after;
  // FmOffsetEnd resolves to the text length, so appending "d" to "ac" ends at offset 3.
  ASSERT_EQ(FmAddText(s, doc, FmTextLoc{p, FmOffsetEnd}, "d", &after), 0);
  EXPECT_EQ(after.offset, 3);
  // At offset 1 of "acd", "b" joins "a", "x" becomes a paragraph of its own, and "y" starts the
  // last paragraph ahead of the remaining "cd".
  ASSERT_EQ(FmAddText(s, doc, FmTextLoc{p, 1}, "b\nx\ny", &after), 0);
  EXPECT_EQ(FmDescribeDocument(s, doc), "[Body] ab\n[Body] x\n[Body] ycd\n");
  // The returned location sits after the "y", at offset 1 of the paragraph "ycd".
  EXPECT_EQ(after.offset, 1);
  EXPECT_EQ(ParagraphText(after.object), "ycd");
}

TEST_F(Host, TextOperationsRefuseBadInput) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  uint32_t p = LastParagraph(doc);
  FmTextLoc after;
  // A null text and a negative offset are both argument errors.
  EXPECT_EQ(FmAddText(s, doc, FmTextLoc{p, 0}, nullptr, &after), FmErrBadArgument);
  EXPECT_EQ(FmAddText(s, doc, FmTextLoc{p, -1}, "x", &after), FmErrBadArgument);
  // An unknown paragraph is a bad object; an unknown document is a bad document.
  EXPECT_EQ(FmAddText(s, doc, FmTextLoc{999, 0}, "x", &after), FmErrBadObject);
  EXPECT_EQ(FmAddText(s, 999, FmTextLoc{p, 0}, "x", &after), FmErrBadDocument);
  uint32_t other = FmBuildDocument(s, nullptr);
  // A paragraph that exists only in another document is a bad object for this one.
  EXPECT_EQ(FmAddText(s, other, FmTextLoc{p, 0}, "x", &after), FmErrBadObject);
  std::vector<FmTextItem> items;
  // A range whose end names object 0 is refused as a bad object.
  EXPECT_EQ(FmGetText(s, doc, FmTextRange{{p, 0}, {0, 0}}, 1, &items), FmErrBadObject);
}

TEST_F(Host, GetTextGivesStringsAndVariablesAsOtherItems) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  FmBuildVariableFormat(s, doc, "Product", "Quillon");
  // The braces in the built text place a variable of the named format.
  uint32_t p = FmBuildParagraph(s, doc, "Body", "Made with {Product} here");
  std::vector<FmTextItem> items;
  FmTextRange all{{p, 0}, {p, FmOffsetEnd}};
  // When only strings are asked for, the variable is skipped, and it splits the text into two
  // items.
  ASSERT_EQ(FmGetText(s, doc, all, FmTextItemString, &items), 0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Made with ");
  EXPECT_EQ(items[1].text, " here");
  // The second string starts at 11: the ten characters of "Made with " plus one position for the
  // variable.
  EXPECT_EQ(items[1].offset, 11);
  ASSERT_EQ(FmGetText(s, doc, all, FmTextItemString | FmTextItemVariable, &items), 0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].type, FmTextItemVariable);
  EXPECT_EQ(items[1].object, Id(0, doc, FmPropFirstVariable));
  // Offsets 2 to 7 give the five characters at offsets 2 through 6, so the range end is exclusive.
  ASSERT_EQ(FmGetText(s, doc, FmTextRange{{p, 2}, {p, 7}}, 1, &items), 0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "de wi");
}

TEST_F(Host, NewTableHasItsRowsCellsAndFormatWidths) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  uint32_t p = LastParagraph(doc), table;
  // The new table is placed at offset 0 of the last paragraph and becomes the document's first
  // table.
  ASSERT_EQ(FmNewTable(s, doc, "Format A", 2, 3, 1, 0, FmTextLoc{p, 0}, &table), 0);
  EXPECT_EQ(Id(0, doc, FmPropFirstTable), table);
  FmValue widths;
  FmGetValue(s, doc, table, FmPropColumnWidths, &widths);
  // Both columns take their width from Format A, 0x6C0000 each.
  EXPECT_EQ(widths.numbers, (std::vector<int32_t>{0x6C0000, 0x6C0000}));
  int rows = 0;
  // Walks rows until the next-row id is 0. In every row the second cell is column 1, and each cell
  // starts with a paragraph.
  for (uint32_t row = Id(doc, table, FmPropFirstRow); row; row = Id(doc, row, FmPropNextRow)) {
    rows++;
    uint32_t cell = Id(doc, row, FmPropFirstCell);
    FmValue column;
    FmGetValue(s, doc, Id(doc, cell, FmPropNextCell), FmPropCellColumn, &column);
    EXPECT_EQ(column.number, 1);
    EXPECT_NE(Id(doc, cell, FmPropFirstParagraph), 0u);
  }
  // Four rows are found for the row arguments 3, 1 and 0.
  EXPECT_EQ(rows, 4);
  widths.numbers = {0x900000, 0x900000};
  // A width list replaces the widths only when it has one entry per column: the two-entry list
  // passes and the one-entry list is refused.
  EXPECT_EQ(FmSetValue(s, doc, table, FmPropColumnWidths, widths), 0);
  widths.numbers = {0x900000};
  EXPECT_EQ(FmSetValue(s, doc, table, FmPropColumnWidths, widths), FmErrBadArgument);
  // An unknown format name is reported as not found, and a zero column count as an argument error.
  EXPECT_EQ(FmNewTable(s, doc, "No Such", 1, 1, 1, 0, FmTextLoc{p, 0}, &table), FmErrNotFound);
  EXPECT_EQ(FmNewTable(s, doc, "Format A", 0, 1, 1, 0, FmTextLoc{p, 0}, &table), FmErrBadArgument);
}

TEST_F(Host, BuiltTablesReadAsTheToolsReadThem) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  uint32_t table =
      FmBuildTable(s, doc, "Format A", {{"Original Name", "New Name"}, {"Old", "New"}});
  // The first list passed to FmBuildTable becomes the first row, so the tools find the heading
  // text in its first cell.
  uint32_t heading = Id(doc, table, FmPropFirstRow);
  EXPECT_EQ(ParagraphText(Id(doc, Id(doc, heading, FmPropFirstCell), FmPropFirstParagraph)),
            "Original Name");
  uint32_t body = Id(doc, heading, FmPropNextRow);
  uint32_t second = Id(doc, Id(doc, body, FmPropFirstCell), FmPropNextCell);
  EXPECT_EQ(ParagraphText(Id(doc, second, FmPropFirstParagraph)), "New");
}

TEST_F(Host, VariableFormatRules) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  uint32_t user = FmBuildVariableFormat(s, doc, "Product", "Quillon");
  uint32_t other = FmBuildVariableFormat(s, doc, "Other", "x");
  uint32_t system = FmBuildVariableFormat(s, doc, "Chapter", "<$chapnum>", true);
  FmBuildParagraph(s, doc, "Body", "A {Product} and {Chapter}.");
  // The first variable in the document is the {Product} one, because it is placed before
  // {Chapter}.
  uint32_t variable = Id(0, doc, FmPropFirstVariable);
  // Renaming keeps the variables pointing at the format.
  EXPECT_EQ(FmSetValue(s, doc, user, FmPropName, FmStringValue("Name")), 0);
  EXPECT_EQ(Id(doc, variable, FmPropVariableFormat), user);
  uint32_t found;
  EXPECT_EQ(FmGetNamedObject(s, doc, FmKindVariableFormat, "Name", &found), 0);
  EXPECT_EQ(found, user);
  // The old name no longer finds anything, and the out id is reset to 0.
  EXPECT_EQ(FmGetNamedObject(s, doc, FmKindVariableFormat, "Product", &found), FmErrNotFound);
  EXPECT_EQ(found, 0u);
  // Empty, absent and duplicate names are refused.
  EXPECT_EQ(FmSetValue(s, doc, user, FmPropName, FmStringValue("")), FmErrBadName);
  EXPECT_EQ(FmSetValue(s, doc, user, FmPropName, FmStringValue(nullptr)), FmErrBadName);
  EXPECT_EQ(FmSetValue(s, doc, user, FmPropName, FmStringValue("Other")), FmErrDuplicateName);
  // Names here differ only by case, so "other" is not a duplicate of "Other". Giving the format
  // its own name again is also accepted.
  EXPECT_EQ(FmSetValue(s, doc, user, FmPropName, FmStringValue("other")), 0);
  EXPECT_EQ(FmSetValue(s, doc, user, FmPropName, FmStringValue("other")), 0);
  // A system format stays; a used user format leaves its text behind.
  EXPECT_EQ(FmDeleteObject(s, doc, system), FmErrSystemFormat);
  // Each {Product} variable becomes plain text holding the format's value. The system variable
  // stays and is described in angle brackets.
  EXPECT_EQ(FmDeleteObject(s, doc, user), 0);
  EXPECT_EQ(FmDescribeDocument(s, doc), "[Body] A Quillon and <Chapter>.\n");
  // With the user variable gone, the system variable is now the first one.
  EXPECT_EQ(Id(doc, Id(0, doc, FmPropFirstVariable), FmPropVariableFormat), system);
  // A deleted format's id is gone: deleting it again and reading its name both fail as a bad
  // object.
  EXPECT_EQ(FmDeleteObject(s, doc, user), FmErrBadObject);
  // An unused user format is deleted without changing the text.
  EXPECT_EQ(FmDeleteObject(s, doc, other), 0);
  FmValue v;
  EXPECT_EQ(FmGetValue(s, doc, user, FmPropName, &v), FmErrBadObject);
}

TEST_F(Host, VariablesFollowTheFormatTheyPointAt) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  uint32_t a = FmBuildVariableFormat(s, doc, "A", "alpha");
  uint32_t b = FmBuildVariableFormat(s, doc, "B", "beta");
  FmBuildParagraph(s, doc, "Body", "{A}{A}");
  FmBuildParagraph(s, doc, "Body", "{A}-{B}");
  uint32_t first = Id(0, doc, FmPropFirstVariable);
  // Pointing the first {A} at B changes only that variable. An id that is not a variable format,
  // here the document, is refused.
  EXPECT_EQ(FmSetValue(s, doc, first, FmPropVariableFormat, FmIdValue(b)), 0);
  EXPECT_EQ(FmSetValue(s, doc, first, FmPropVariableFormat, FmIdValue(doc)), FmErrBadObject);
  // Deleting A turns each variable still on A into "alpha" and leaves the retargeted variable as
  // <B>.
  EXPECT_EQ(FmDeleteObject(s, doc, a), 0);
  EXPECT_EQ(FmDescribeDocument(s, doc), "[Body] <B>alpha\n[Body] alpha-<B>\n");
  // Deleting B turns its two variables into "beta", after which no variables remain.
  EXPECT_EQ(FmDeleteObject(s, doc, b), 0);
  EXPECT_EQ(FmDescribeDocument(s, doc), "[Body] betaalpha\n[Body] alpha-beta\n");
  EXPECT_EQ(Id(0, doc, FmPropFirstVariable), 0u);
}

TEST_F(Host, UnknownIdsAndPropertiesNotCarried) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  FmValue v;
  // Through document 0, an unknown object fails as a bad object; an unknown document id fails as a
  // bad document.
  EXPECT_EQ(FmGetValue(s, 0, 12345, FmPropName, &v), FmErrBadObject);
  EXPECT_EQ(FmGetValue(s, 12345, 1, FmPropName, &v), FmErrBadDocument);
  // A property that a plain document does not carry reads as no value with status 0, and writing
  // it is accepted.
  EXPECT_EQ(FmGetValue(s, 0, doc, FmPropFirstComponent, &v), 0);
  EXPECT_EQ(v.type, FmValueNone);
  EXPECT_EQ(FmSetValue(s, 0, doc, FmPropFirstComponent, FmIdValue(5)), 0);
  // The variable list cannot be set from outside.
  EXPECT_EQ(FmSetValue(s, 0, doc, FmPropFirstVariable, FmIdValue(5)), FmErrReadOnly);
  // The session holds no formats: a walk from document 0 finds nothing.
  EXPECT_EQ(FmGetValue(s, 0, 0, FmPropFirstVariableFormat, &v), 0);
  EXPECT_EQ(v.number, 0);
  uint32_t found;
  EXPECT_EQ(FmGetNamedObject(s, 0, FmKindVariableFormat, "Body", &found), FmErrNotFound);
  // An object of one document addressed through another is refused.
  uint32_t other = FmBuildDocument(s, nullptr);
  // The main flow belongs to doc, so reading it through other is refused.
  EXPECT_EQ(FmGetValue(s, other, Id(0, doc, FmPropMainFlow), FmPropLastTextFrame, &v),
            FmErrBadObject);
}

// A style list keeps style codes only: the codes of other kinds' properties
// are not kept by a paragraph, and a format's own are read-only.
TEST_F(Host, OnlyStyleCodesJoinAStyleList) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  uint32_t p = LastParagraph(doc), heading, table;
  FmGetNamedObject(s, doc, FmKindParagraphFormat, "Heading1", &heading);
  FmGetNamedObject(s, doc, FmKindTableFormat, "Format A", &table);
  std::vector<FmProperty> props;
  ASSERT_EQ(FmGetProps(s, doc, heading, &props), 0);
  // The paragraph takes Heading1's style list.
  ASSERT_EQ(FmSetProps(s, doc, p, props), 0);
  // A table-format code is accepted on a paragraph but not kept, as the code list below shows.
  EXPECT_EQ(FmSetValue(s, doc, p, FmPropTableFormat, FmStringValue("Format A")), 0);
  // Properties of a format object itself cannot be set directly.
  EXPECT_EQ(FmSetValue(s, doc, heading, FmPropNextParagraphFormat, FmIdValue(p)), FmErrReadOnly);
  EXPECT_EQ(FmSetValue(s, doc, table, FmPropColumnWidths, FmMetricsValue({0x10000})),
            FmErrReadOnly);
  ASSERT_EQ(FmGetProps(s, doc, p, &props), 0);
  std::vector<int32_t> codes;
  for (const FmProperty &prop : props) codes.push_back(prop.number);
  // Exactly these five codes, in this order, are kept by the paragraph after the copy.
  EXPECT_EQ(codes, (std::vector<int32_t>{FmPropName, FmPropParagraphKeepFormat,
                                         FmPropNextParagraph, FmPropFontSize, FmPropSpaceBelow}));
  // A paragraph's name is the tag of the format it took.
  EXPECT_EQ(FmGetString(s, doc, p, FmPropName), "Heading1");
}

TEST_F(Host, OpenSaveAndClose) {
  uint32_t doc = FmBuildDocument(s, "/tmp/a.fm");
  FmBuildVariableFormat(s, doc, "Product", "Quillon");
  FmBuildParagraph(s, doc, "Heading1", "Title {Product}");
  // Closing a built document writes it into the session's file table as MIF and removes it from
  // the open documents.
  FmBuildClose(s, doc);
  EXPECT_TRUE(FmOpenDocuments(s).empty());
  uint32_t opened;
  // A path with no stored file fails with FmErrNoFile.
  EXPECT_EQ(FmOpen(s, "Z:\\tmp\\missing.fm", &opened), FmErrNoFile);
  ASSERT_EQ(FmOpen(s, "Z:\\tmp\\a.fm", &opened), 0);
  // After reading the document back, the variable is described by its format name in angle
  // brackets.
  EXPECT_EQ(FmDescribeDocument(s, opened), "[Heading1] Title <Product>\n");
  uint32_t again;
  // Drive letter case, folder case and slash direction are not significant: the same document id
  // comes back instead of a second copy.
  ASSERT_EQ(FmOpen(s, "z:/TMP/a.fm", &again), 0);
  EXPECT_EQ(again, opened);
  FmTextLoc after;
  FmAddText(s, opened, FmTextLoc{LastParagraph(opened), FmOffsetEnd}, "!", &after);
  uint32_t saved;
  // Saving a document under its own name keeps the same id.
  ASSERT_EQ(FmSave(s, opened, "Z:\\tmp\\a.fm", &saved), 0);
  EXPECT_EQ(saved, opened);
  ASSERT_EQ(FmClose(s, opened), 0);
  // A closed document cannot be closed again, and its id no longer names an object.
  EXPECT_EQ(FmClose(s, opened), FmErrBadDocument);
  FmValue v;
  EXPECT_EQ(FmGetValue(s, 0, opened, FmPropName, &v), FmErrBadObject);
  ASSERT_EQ(FmOpen(s, "Z:\\tmp\\a.fm", &opened), 0);
  // Reopening the file shows the "!" that the save wrote.
  EXPECT_EQ(FmDescribeDocument(s, opened), "[Heading1] Title <Product>!\n");
}

TEST_F(Host, OpenDocumentsKeepTheirOrder) {
  // Documents are linked in the order they were made.
  uint32_t a = FmBuildDocument(s, "/a.fm"), b = FmBuildDocument(s, "/b.fm"),
           c = FmBuildDocument(s, "/c.fm");
  EXPECT_EQ(Id(0, 0, FmPropFirstOpenDoc), a);
  // Closing b unlinks it, so a is followed directly by c, and c ends the list.
  FmClose(s, b);
  EXPECT_EQ(Id(0, a, FmPropNextOpenDoc), c);
  EXPECT_EQ(Id(0, c, FmPropNextOpenDoc), 0u);
  // Closing the active document leaves no active document.
  FmBuildActivate(s, c);
  FmClose(s, c);
  EXPECT_EQ(Id(0, 0, FmPropActiveDoc), 0u);
}

TEST_F(Host, BookComponentTree) {
  // A parent of 0 places a component at the top level of the book.
  uint32_t book = FmBuildBook(s, "/books/b.book");
  uint32_t a = FmBuildFile(s, book, 0, "/books/a.fm");
  uint32_t group = FmBuildGroup(s, book, 0, "Part");
  uint32_t b = FmBuildFile(s, book, group, "/books/b.fm");
  // A group made with FmComponentFolder reads back a type of 64. The group "notes" below is given
  // type 1024, which is neither a file nor a container.
  uint32_t folder = FmBuildGroup(s, book, group, "Folder", FmComponentFolder);
  FmBuildFile(s, book, folder, "/books/c.fm");
  uint32_t other = FmBuildGroup(s, book, 0, "notes", 1024);
  EXPECT_EQ(Id(0, book, FmPropFirstComponent), a);
  // Top-level components are chained in build order (a, then Part, then notes), and children hang
  // off their group.
  EXPECT_EQ(Id(book, a, FmPropNextComponent), group);
  EXPECT_EQ(Id(book, group, FmPropFirstChildComponent), b);
  EXPECT_EQ(Id(book, folder, FmPropParentComponent), group);
  EXPECT_EQ(Id(book, group, FmPropNextComponent), other);
  EXPECT_EQ(Id(book, a, FmPropParentComponent), 0u);
  FmValue type;
  FmGetValue(s, book, folder, FmPropComponentType, &type);
  EXPECT_EQ(type.number, 64);
  // Component names are paths in client form.
  EXPECT_EQ(Text(book, b, FmPropName), "Z:\\books\\b.fm");
  // Components are read with the book's id, the book's own properties with 0.
  FmValue v;
  EXPECT_EQ(FmGetValue(s, 0, a, FmPropName, &v), FmErrBadObject);
  // The status line is a property of the book itself, read with document 0, and the session also
  // records each line that is set.
  EXPECT_EQ(FmSetValue(s, 0, book, FmPropStatusLine, FmStringValue("Examining: a.fm")), 0);
  EXPECT_EQ(Text(0, book, FmPropStatusLine), "Examining: a.fm");
  EXPECT_EQ(FmStatusLines(s).back(), "Examining: a.fm");
  // Through MIF and back, paths relative to the book's folder: containers
  // come back as groups, and components that are neither files nor
  // containers are not written.
  FmBuildClose(s, book);
  // Closing the book leaves its MIF in the file table under the client path.
  const std::string *file = FmFindFile(s, "Z:\\books\\b.book");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->compare(0, 12, "<Book 2019> "), 0);
  // The FileName for a.fm is written relative to the book's folder.
  EXPECT_NE(file->find(" <FileName `<c\\>a.fm'>\n"), std::string::npos);
  uint32_t opened;
  ASSERT_EQ(FmOpen(s, "Z:\\books\\b.book", &opened), 0);
  // Each line gives a type and a name, indented two spaces per level. Files show 512, Part and
  // Folder both come back as 2, and notes is gone.
  EXPECT_EQ(FmDescribeDocument(s, opened),
            "512 Z:\\books\\a.fm\n2 Part\n  512 Z:\\books\\b.fm\n  2 Folder\n"
            "    512 Z:\\books\\c.fm\n");
  // Written again, it is the same file.
  uint32_t saved;
  std::string before = *file;
  // An empty name saves under the book's own path, and the bytes match the closed book's output
  // exactly.
  ASSERT_EQ(FmSave(s, opened, "", &saved), 0);
  EXPECT_EQ(*FmFindFile(s, "Z:\\books\\b.book"), before);
}

TEST_F(Host, DocumentsRoundTripThroughMif) {
  uint32_t doc = FmBuildDocument(s, "/t.fm");
  // The variable name holds a backquote, a quote, angle brackets, a backslash and a hash, and each
  // must survive the MIF text.
  FmBuildVariableFormat(s, doc, "Odd `quote' <a> \\ #", "d");
  FmBuildParagraph(s, doc, "Body", "x {Odd `quote' <a> \\ #} y");
  // Rows of different lengths and an empty cell are also written and read back.
  FmBuildTable(s, doc, "Format B", {{"Formats to Keep", "b"}, {"c"}, {"", "e"}});
  std::string before = FmDescribeDocument(s, doc);
  FmBuildClose(s, doc);
  std::string text = *FmFindFile(s, "Z:\\t.fm");
  // The first statement marks the file as a MIF document.
  EXPECT_EQ(text.compare(0, 15, "<MIFFile 2019> "), 0);
  uint32_t opened, saved;
  ASSERT_EQ(FmOpen(s, "Z:\\t.fm", &opened), 0);
  EXPECT_EQ(FmDescribeDocument(s, opened), before);
  ASSERT_EQ(FmSave(s, opened, "", &saved), 0);
  // Saving the reopened document writes the same bytes as the first close did.
  EXPECT_EQ(*FmFindFile(s, "Z:\\t.fm"), text);
}

// The demo book and every file it names open from the disk.
TEST_F(Host, TheSampleBookOpens) {
  // Turns on reading from the real disk for this session.
  FmSessionUseDisk(s, true, false);
  std::string folder = FmPathToClient(QUILLON_SAMPLES_DIR);
  uint32_t book;
  ASSERT_EQ(FmOpen(s, (folder + "\\Manual.book").c_str(), &book), 0) << FmLastOpenError(s);
  int files = 0;
  // Depth-first walk of the component tree. A zero id ends a branch, and the next sibling is
  // pushed before the first child, so children are visited first.
  std::vector<uint32_t> stack = {Id(0, book, FmPropFirstComponent)};
  while (!stack.empty()) {
    uint32_t c = stack.back(), doc;
    stack.pop_back();
    if (!c) continue;
    stack.push_back(Id(book, c, FmPropNextComponent));
    stack.push_back(Id(book, c, FmPropFirstChildComponent));
    // Only file components are opened; groups and folders are just walked through.
    if (FmGetInt(s, book, c, FmPropComponentType) != FmComponentFile) continue;
    std::string name = Text(book, c, FmPropName);
    EXPECT_EQ(FmOpen(s, name.c_str(), &doc), 0) << name << ": " << FmLastOpenError(s);
    files++;
  }
  // The sample book names four files.
  EXPECT_EQ(files, 4);
  uint32_t keep;
  // keep.fm is opened on its own, beside the book.
  EXPECT_EQ(FmOpen(s, (folder + "\\keep.fm").c_str(), &keep), 0) << FmLastOpenError(s);
  // Nothing read from the disk is kept beside the open documents.
  EXPECT_TRUE(s->files.empty());
}

// Files are told by their first statement; a FrameMaker file that is not
// MIF is read from the .mif beside it, and keeps the name it was asked for.
TEST_F(Host, OpeningFilesSaysWhyOneCannotBeRead) {
  const std::string doc = "<MIFFile 2019>\n<VariableFormats <VariableFormat <VariableName `A'>>>\n";
  // The length is given because the binary header holds a NUL. The 16 characters of "<MakerFile
  // 2019>" plus two bytes make 18, and 15 plus two make 17 for the book header below.
  FmStoreFile(s, "Z:\\d\\ch1.fm", std::string("<MakerFile 2019>\0\x01", 18));
  // This MIF beside ch1.fm is what gets read when ch1.fm is opened.
  FmStoreFile(s, "Z:\\d\\ch1.mif", doc);
  // This .fm file starts with a Book statement, so it opens as a book despite its extension.
  FmStoreFile(s, "Z:\\d\\book.fm", "<Book 9.00>\n<BookComponent <FileName `<c\\>ch1.fm'>>\n");
  FmStoreFile(s, "Z:\\d\\old.fm", std::string("<MakerFile 2019>\0\x01", 18));
  FmStoreFile(s, "Z:\\d\\old.book", std::string("<BookFile 2019>\0\x01", 17));
  FmStoreFile(s, "Z:\\d\\notes.txt", "notes\n");
  // The VariableFormats statement is never closed, which is the parse error expected for cut.fm.
  FmStoreFile(s, "Z:\\d\\cut.mif", "<MIFFile 2019>\n\n<VariableFormats\n");
  struct Case {
    const char *path;
    int result;
    const char *words;
  } cases[] = {
      {"Z:\\d\\old.fm", FmErrBadFile,
       "old.fm is a binary FrameMaker document; save it as MIF (File > Save As, MIF format) and "
       "run again"},
      {"Z:\\d\\old.book", FmErrBadFile,
       "old.book is a binary FrameMaker book; save it as MIF (File > Save As, MIF format) and "
       "run again"},
      {"Z:\\d\\notes.txt", FmErrBadFile, "notes.txt is not a MIF file"},
      {"Z:\\d\\cut.fm", FmErrBadFile,
       "cut.mif:3: missing '>' at end of file (statement <VariableFormats> opened at line 3)"},
      {"Z:\\d\\gone.fm", FmErrNoFile, "gone.fm: no such file"},
  };
  uint32_t id;
  // Each failure returns its status and sets the last open error to the message shown. cut.fm has
  // no file of its own, so its error names cut.mif.
  for (const Case &c : cases) {
    EXPECT_EQ(FmOpen(s, c.path, &id), c.result) << c.path;
    EXPECT_EQ(FmLastOpenError(s), c.words);
  }
  ASSERT_EQ(FmOpen(s, "Z:\\d\\ch1.fm", &id), 0) << FmLastOpenError(s);
  // The document keeps the name that was asked for, not the name of the .mif that was read.
  EXPECT_EQ(Text(0, id, FmPropName), "Z:\\d\\ch1.fm");
  EXPECT_EQ(FmVariableFormatNames(s, id), std::vector<std::string>{"A"});
  // Saved under its own name, it goes back to the file it was read from.
  uint32_t saved;
  uint32_t format;
  FmBuildVariableFormat(s, id, "B", "b");
  ASSERT_EQ(FmGetNamedObject(s, id, FmKindVariableFormat, "B", &format), 0);
  ASSERT_EQ(FmSave(s, id, "Z:\\d\\ch1.fm", &saved), 0);
  // The new format lands in ch1.mif, while ch1.fm still begins with its binary header.
  EXPECT_NE(FmFindFile(s, "Z:\\d\\ch1.mif")->find("`B'"), std::string::npos);
  EXPECT_EQ(FmFindFile(s, "Z:\\d\\ch1.fm")->compare(0, 10, "<MakerFile"), 0);
  uint32_t book;
  ASSERT_EQ(FmOpen(s, "Z:\\d\\book.fm", &book), 0);
  // FmIsBook goes by content, and book.fm holds a Book statement.
  EXPECT_TRUE(FmIsBook(s, book));
}

// Saves to the real disk go through a temporary file beside the target; a
// failed one leaves the file as it was and is reported; nothing is written
// over a file that was not read.
TEST_F(Host, SavesToDiskAreWholeOrNothing) {
  std::string dir = testing::TempDir() + "quillon-host-saves";
  // Starts from an empty folder so that files from an earlier run cannot affect the results.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string original = "<MIFFile 2019>\n<VariableFormats <VariableFormat <VariableName `A'>>>\n";
  std::ofstream(dir + "/a.mif", std::ios::binary) << original;
  std::ofstream(dir + "/other.mif", std::ios::binary) << original;
  std::string events;
  // The callback appends each event's type and text, on one line, to the string passed as context.
  FmSessionOnEvent(s, [](void *c, const FmEvent &e) {
    *static_cast<std::string *>(c) += std::to_string(e.type) + " " + *e.text + "\n";
  }, &events);
  // Here the session works on the real disk, and the saves below land there too.
  FmSessionUseDisk(s, true, true);
  uint32_t doc, saved;
  ASSERT_EQ(FmOpen(s, FmPathToClient((dir + "/a.mif").c_str()).c_str(), &doc), 0);
  EXPECT_TRUE(s->files.empty());  // the disk file is the document's, not the table's
  FmBuildVariableFormat(s, doc, "B", "b");
  // The document is marked modified so that the check after the failed save can show the flag
  // survives it.
  FmMarkModified(s, doc);
  // The temporary file cannot be made: the save fails, the file stays.
  std::filesystem::create_directories(dir + "/a.mif.saving/x");
  EXPECT_EQ(FmSave(s, doc, "", &saved), FmErrCannotWrite);
  // Event type 6 carries the reason from the system and states that the file is unchanged.
  EXPECT_EQ(events, "6 a.mif: could not be written (Is a directory); the file is unchanged\n");
  std::string contents;
  ASSERT_TRUE(FmReadNativeFile((dir + "/a.mif").c_str(), &contents));
  EXPECT_EQ(contents, original);
  EXPECT_TRUE(FmIsModified(s, doc));
  std::filesystem::remove_all(dir + "/a.mif.saving");
  // With the path cleared, the save succeeds, the new format is on disk, and no temporary file is
  // left behind.
  ASSERT_EQ(FmSave(s, doc, "", &saved), 0);
  ASSERT_TRUE(FmReadNativeFile((dir + "/a.mif").c_str(), &contents));
  EXPECT_NE(contents.find("`B'"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir + "/a.mif.saving"));
  // Save As over a file the document was not read from is refused.
  EXPECT_EQ(FmSave(s, doc, FmPathToClient((dir + "/other.mif").c_str()).c_str(), &saved),
            FmErrNotAllowed);
  ASSERT_TRUE(FmReadNativeFile((dir + "/other.mif").c_str(), &contents));
  EXPECT_EQ(contents, original);
  // Unhooks the callback before events goes out of scope, since the session was given a pointer to
  // that string.
  FmSessionOnEvent(s, nullptr, nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(Host, MenusCommandsAndSeparators) {
  uint32_t main, tools, command, separator, again;
  // The main menu and the separators exist before any plug-in defines anything.
  ASSERT_EQ(FmGetNamedObject(s, 0, FmKindMenu, "!MakerMainMenu", &main), 0);
  ASSERT_EQ(FmGetNamedObject(s, 0, FmKindMenuSeparator, "Separator6", &separator), 0);
  // KWTools is not found until it is defined.
  EXPECT_EQ(FmGetNamedObject(s, 0, FmKindMenu, "KWTools", &tools), FmErrNotFound);
  ASSERT_EQ(FmDefineMenu(s, "KWTools", "Tools", &tools), 0);
  ASSERT_EQ(FmAddToMenu(s, main, tools), 0);
  ASSERT_EQ(FmDefineCommand(s, 1000, "About", "About...", "", &command), 0);
  ASSERT_EQ(FmAddToMenu(s, tools, command), 0);
  ASSERT_EQ(FmAddToMenu(s, tools, separator), 0);
  ASSERT_EQ(FmAddToMenu(s, tools, separator), 0);  // once per menu
  // Defining a tag that already exists returns the existing menu instead of making a second one.
  EXPECT_EQ(FmDefineMenu(s, "KWTools", "Tools", &again), 0);
  EXPECT_EQ(again, tools);
  // Tools sits in main, so adding main to tools would form a cycle.
  EXPECT_EQ(FmAddToMenu(s, tools, main), FmErrBadArgument);  // no cycles
  // A command cannot hold items.
  EXPECT_EQ(FmAddToMenu(s, command, tools), FmErrBadObject);
  EXPECT_EQ(Id(0, tools, FmPropFirstMenuItem), command);
  // The second add of the separator did not repeat it, so the command is followed directly by one
  // separator.
  EXPECT_EQ(Id(0, command, FmPropNextMenuItem), separator);
  // Setting the next item moves an item just before it.
  EXPECT_EQ(FmSetValue(s, 0, separator, FmPropNextMenuItem, FmIdValue(command)), 0);
  EXPECT_EQ(Id(0, tools, FmPropFirstMenuItem), separator);
  EXPECT_EQ(Text(0, command, FmPropMenuItemLabel), "About...");
  // A submenu shows its label, ">" and its tag. Items are indented two spaces, a separator shows
  // as "----", and a command shows its label, tag and number.
  EXPECT_EQ(FmDescribeMenu(s, main), "Tools >  (KWTools)\n  ----\n  About...  (About, 1000)\n");
}

TEST_F(Host, ScriptedAnswers) {
  // Queued alert answers are used in order, and once they run out the default is returned.
  FmAnswerAlerts(s, {0, -1});
  FmSetAlertDefault(s, 7);
  EXPECT_EQ(FmAlert(s, "a", FmAlertConfirm), 0);
  EXPECT_EQ(FmAlert(s, "b", FmAlertConfirm), -1);
  // The third alert finds the queue empty and gets the default 7. Each alert is recorded with its
  // kind.
  EXPECT_EQ(FmAlert(s, "c", FmAlertNote), 7);
  ASSERT_EQ(FmAlerts(s).size(), 3u);
  EXPECT_EQ(FmAlerts(s)[2].kind, FmAlertNote);
  // The queued choices are: 2 picks "All", -1 cancels, and 5 is past the three items offered.
  FmAnswerChoices(s, {2, -1, 5});
  int32_t index;
  std::vector<std::string> items{"Empty", "In Use", "All"};
  EXPECT_EQ(FmChooseFromList(s, "Choose", items, -1, &index), 0);
  // A success sets index to the chosen position.
  EXPECT_EQ(index, 2);
  EXPECT_NE(FmChooseFromList(s, "Choose", items, -1, &index), 0);
  EXPECT_NE(FmChooseFromList(s, "Choose", items, -1, &index), 0);  // not offered: a cancel
  FmConsolePrint(s, "Could not open file:");
  FmConsolePrint(s, "Z:\\x.fm");
  FmConsolePrint(s, "\n");
  // Prints are joined with nothing between them, and the "\n" ends the line.
  EXPECT_EQ(FmConsole(s), "Could not open file:Z:\\x.fm\n");
}

}  // namespace
