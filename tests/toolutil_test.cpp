/*
 * Tests the tools' utility layer: growing and trimming strings, byte-wise name ordering, joining
 * host text items, and readers of what an offline host holds (paragraph text, file names, list
 * tables and table columns). Plain TESTs call the string helpers directly. The ToolUtil tests
 * first build documents through the ToolHost fixture's session, then call the utilities, which
 * reach that host through the connected interface. The memory tests call MemFailAfter with a count
 * of allocations to let through before failing. They reset it to -1 before checking, because the
 * checks allocate too.
 */
#include "tools/toolutil.h"
#include "util/str.h"

#include <cstring>

#include "toolhost.h"

namespace {

using Strings = std::vector<std::string>;

// ---- Strings -----------------------------------------------------------------------

TEST(StrAppendGrow, AppendsInPlaceOfTheOldBlock) {
  char *s = StrDuplicate("Examining: ");
  StrAppendGrow(&s, "ch1.fm");
  // A null piece and an empty piece each leave the string as it was.
  StrAppendGrow(&s, nullptr);
  StrAppendGrow(&s, "");
  EXPECT_STREQ(s, "Examining: ch1.fm");
  MemFree(s);
}

TEST(StrAppendGrow, AFailedGrowthFreesTheStringAndTheChainStaysNull) {
  char *s = StrDuplicate("a");
  // With a count of 0 the very next allocation fails, which here is the growth of "a".
  MemFailAfter(0);
  StrAppendGrow(&s, "b");  // the old block is freed, not lost (the leak check sees it)
  MemFailAfter(-1);
  EXPECT_EQ(s, nullptr);
  StrAppendGrow(&s, "c");  // a later piece does not start a new, partial string
  EXPECT_EQ(s, nullptr);
  // A null address for the string pointer is accepted and does nothing.
  StrAppendGrow(nullptr, "d");
}

TEST(StrDropPrefix, RemovesLeadingBytes) {
  struct Case {
    const char *text;
    uint32_t n;
    const char *expected;
  } cases[] = {
      {"SetDocId    42  ", 8, "    42  "},
      {"abc", 0, "abc"},
      {"abc", 3, ""},
      {"abc", 4, "abc"},  // beyond the length: unchanged
      {"", 0, ""},
  };
  // StrDropPrefix shifts the string down in place. Dropping exactly the length leaves "", and
  // asking for more than the length changes nothing.
  for (const Case &c : cases) {
    char buffer[32];
    strcpy(buffer, c.text);
    StrDropPrefix(buffer, c.n);
    EXPECT_STREQ(buffer, c.expected) << c.text << " " << c.n;
  }
  StrDropPrefix(nullptr, 1);
}

// ---- Name lists ----------------------------------------------------------------------

TEST(CompareNames, SortsByteWiseCapitalsFirst) {
  struct Case {
    Strings names, sorted;
  } cases[] = {
      {{"beta", "Alpha", "alpha", "Beta"}, {"Alpha", "Beta", "alpha", "beta"}},
      {{"zeta", "Alpha", "beta"}, {"Alpha", "beta", "zeta"}},
      {{"beta", "Zeta"}, {"Zeta", "beta"}},
      {{"Name2", "Name", "Name 1"}, {"Name", "Name 1", "Name2"}},
      {{"\xE9t\xE9", "zeta", "\x80"}, {"zeta", "\x80", "\xE9t\xE9"}},  // high bytes unsigned
  };
  for (const Case &c : cases) {
    StrList *list = MakeList(c.names);
    StrListSort(list, CompareNames);
    EXPECT_EQ(Items(list), c.sorted);
    StrListFree(list);
  }
  char *a = nullptr, *b = StrDuplicate("");
  // CompareNames takes pointers to the list's item pointers, the form StrListSort passes to it.
  EXPECT_EQ(CompareNames(&a, &b), 0);  // a missing item counts as empty
  MemFree(b);
}

// ---- Host text and names -----------------------------------------------------------------

TEST(TextItemsToString, JoinsTheStringItemsOnly) {
  char a[] = "Made with ", b[] = ".";
  // Only TextItemString items add text. The middle item, of another type, is skipped, which joins
  // "Made with " and "." into "Made with .".
  TextItem items[] = {{0, TextItemString, {a}}, {10, 2, {nullptr}}, {11, TextItemString, {b}}};
  TextItemList list = {3, 0, items};
  char *joined = TextItemsToString(&list);
  EXPECT_STREQ(joined, "Made with .");
  MemFree(joined);
  TextItemList anchors = {1, 0, items + 1};
  // A list with no string items gives null, not an empty string; so do an empty list and a null
  // list.
  EXPECT_EQ(TextItemsToString(&anchors), nullptr);
  TextItemList empty = {};
  EXPECT_EQ(TextItemsToString(&empty), nullptr);
  EXPECT_EQ(TextItemsToString(nullptr), nullptr);
}

// No members of its own: it gives the document-building tests the ToolHost setup under their own
// suite name.
struct ToolUtil : ToolHost {};

TEST_F(ToolUtil, ParagraphTextLeavesVariablesOut) {
  uint32_t doc = FmBuildDocument(s, "/t/a.fm");
  FmBuildVariableFormat(s, doc, "Product", "Quillon");
  // A variable in braces adds no text, so "Made with {Product} and care." reads back with two
  // spaces, and a paragraph holding only a variable gives null.
  uint32_t p = FmBuildParagraph(s, doc, "Body", "Made with {Product} and care.");
  uint32_t empty = FmBuildParagraph(s, doc, "Body", "{Product}");
  char *text = ParagraphText(doc, p);
  EXPECT_STREQ(text, "Made with  and care.");
  MemFree(text);
  EXPECT_EQ(ParagraphText(doc, empty), nullptr);
  EXPECT_EQ(ParagraphText(doc, 0), nullptr);
  EXPECT_EQ(ParagraphText(0, p), nullptr);
}

TEST_F(ToolUtil, FileNamesOfDocumentsAndBooks) {
  uint32_t doc = FmBuildDocument(s, "/books/manual/ch1.intro.fm");
  uint32_t untitled = FmBuildDocument(s, nullptr);
  uint32_t book = FmBuildBook(s, "/books/manual/Manual.book");
  struct Case {
    char *name;
    const char *expected;
  } cases[] = {
      {DocumentFileName(doc), "ch1.intro.fm"},
      {DocumentFileName(untitled), "Untitled"},
      {DocumentFileName(0), "Untitled"},
      {DocumentFileName(9999), "Untitled"},
      {BookFileName(book), "Manual.book"},
      {BookFileName(0), nullptr},
      {PathFileName("C:\\a\\b\\c.fm"), "c.fm"},
      {PathFileName(""), nullptr},
  };
  for (const Case &c : cases) {
    if (c.expected)
      EXPECT_STREQ(c.name, c.expected);
    else
      EXPECT_EQ(c.name, nullptr);
    MemFree(c.name);
  }
}

TEST_F(ToolUtil, ListTablesAreFoundByTheFirstHeadingCell) {
  uint32_t plain = FmBuildDocument(s, "/t/plain.fm");
  // The heading sits in the second cell, and only the first heading cell is matched, so this
  // document never counts as a list document.
  FmBuildTable(s, plain, "Format A", {{"Name", "Original Name"}, {"x", "y"}});  // second cell
  uint32_t lists = FmBuildDocument(s, "/t/lists.fm");
  FmBuildTable(s, lists, "Format A", {{"Other"}, {"x"}});
  uint32_t rename =
      FmBuildTable(s, lists, "Format A", {{"Original Name list", "New Name"}, {"a", "b"}});
  uint32_t keep = FmBuildTable(s, lists, "Format A", {{"Formats to Keep"}, {"a"}});
  uint32_t later = FmBuildDocument(s, "/t/later.fm");
  FmBuildTable(s, later, "Format A", {{"Formats to Keep"}, {"b"}});

  // The match is a prefix of the first heading cell: "Original Name list" begins with "Original
  // Name".
  EXPECT_EQ(FindListDocument("Original Name"), lists);  // its second table, a prefix
  EXPECT_EQ(FindListTable(lists, "Original Name"), rename);
  EXPECT_EQ(FindListDocument("Formats to Keep"), lists);  // the first in the open order
  EXPECT_EQ(FindListTable(lists, "Formats to Keep"), keep);
  EXPECT_EQ(FindListTable(plain, "Original Name"), 0u);
  // Matching is case-sensitive, so the lowercase heading finds nothing.
  EXPECT_EQ(FindListDocument("formats to keep"), 0u);  // case counts
  EXPECT_EQ(FindListTable(0, "Formats to Keep"), 0u);
  EXPECT_TRUE(IsOpenDocument(later));
  // A table id is not an open document, even though it is a live object.
  EXPECT_FALSE(IsOpenDocument(keep));
  EXPECT_FALSE(IsOpenDocument(0));
}

TEST_F(ToolUtil, ATableColumnIsReadRowByRowFirstParagraphOnly) {
  uint32_t doc = FmBuildDocument(s, "/t/a.fm");
  // Rows have different widths, and a missing cell reads as "": row {"D"} gives "" in column 1. An
  // empty first cell also reads as "".
  uint32_t table = FmBuildTable(
      s, doc, "Format A", {{"Original Name", "New Name", "Notes"}, {"A", "B", "x"}, {"", "C"}, {"D"}});
  // A second paragraph in the first body cell does not count.
  FmAddParagraph(s, FmTableCell(s, table, 1, 0), "CellBody");
  StrList *first = ReadTableColumn(doc, table, 0);
  StrList *second = ReadTableColumn(doc, table, 1);
  EXPECT_EQ(Items(first), (Strings{"Original Name", "A", "", "D"}));
  EXPECT_EQ(Items(second), (Strings{"New Name", "B", "C", ""}));
  StrListFree(first);
  StrListFree(second);
}

// A column read in part is no column: all of it, or nothing and a console line.
TEST_F(ToolUtil, AColumnThatCannotBeReadWholeIsNone) {
  Utf8Console console;
  uint32_t doc = FmBuildDocument(s, "/t/a.fm");
  uint32_t table = FmBuildTable(s, doc, "Format A", {{"Formats to Keep"}, {"A"}, {"B"}, {"C"}});
  // Each count lets a few more allocations through before the failure, walking it across the whole
  // read. Every round must end with either the full column and a silent console, or null and one
  // report line.
  for (int failAfter = 0; failAfter < 40; failAfter++) {
    if (failAfter == 1) continue;  // a new list's item array: fatal by the list's own rule
    // The console is cleared each round, so the check sees only this round's report.
    FmClearConsole(s);
    MemFailAfter(failAfter);
    StrList *column = ReadTableColumn(doc, table, 0);
    // Failing is turned off before Items and the expectations run, because they allocate.
    MemFailAfter(-1);
    if (column) {
      EXPECT_EQ(Items(column), (Strings{"Formats to Keep", "A", "B", "C"})) << failAfter;
      EXPECT_EQ(FmConsole(s), "");
    } else {
      EXPECT_EQ(FmConsole(s), "Couldn't allocate string list memory\n") << failAfter;
    }
    // Also called when the column is null.
    StrListFree(column);
  }
}

}  // namespace
