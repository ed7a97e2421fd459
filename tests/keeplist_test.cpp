#include "tools/keeplist.h"
#include "tools/toolutil.h"

#include "toolhost.h"

namespace {

using Strings = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

struct KeepList : ToolHost {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, "/t/target.fm");
  uint32_t list = FmBuildDocument(s, "/t/keep.fm");

  void Formats(const Strings &names) {
    for (const std::string &n : names) FmBuildVariableFormat(s, doc, n.c_str(), "def");
  }
  Strings Prune(const Rows &rows) {
    uint32_t table = FmBuildTable(s, list, "Format A", rows);
    RemoveNonListFormats(doc, list, table);
    return FormatNames(doc);
  }
};

TEST_F(KeepList, OnlyFormatsNamedExactlyInAFirstCellStay) {
  struct Case {
    Strings formats;
    Rows rows;
    Strings kept;
  } cases[] = {
      {{"A", "B", "C"}, {{"Formats to Keep"}, {"A"}, {"C"}}, {"A", "C"}},
      // The heading row counts too.
      {{"Formats to Keep", "X"}, {{"Formats to Keep"}, {"Y"}}, {"Formats to Keep"}},
      // Whole text, no trimming, case counts.
      {{"A", "a", "B"}, {{"Formats to Keep"}, {"A "}, {"b"}, {"a"}}, {"a"}},
      // Only the first cell of a row counts; empty cells keep nothing.
      {{"A", "B", "C"}, {{"Formats to Keep", "B"}, {"", "A"}, {"C", "B"}}, {"C"}},
      {{"A"}, {{"Formats to Keep"}, {""}}, {}},
  };
  for (const Case &c : cases) {
    for (const std::string &n : FormatNames(doc)) {
      uint32_t f;
      FmGetNamedObject(s, doc, FmKindVariableFormat, n.c_str(), &f);
      FmDeleteObject(s, doc, f);
    }
    Formats(c.formats);
    EXPECT_EQ(Prune(c.rows), c.kept);
  }
}

TEST_F(KeepList, OnlyTheFirstParagraphOfACellCounts) {
  Formats({"A", "B"});
  uint32_t table = FmBuildTable(s, list, "Format A", {{"Formats to Keep"}, {"A"}});
  uint32_t cell = FmTableCell(s, table, -1, 0);
  uint32_t second = FmAddParagraph(s, cell, "CellBody");
  FmTextLoc after;
  FmAddText(s, list, FmTextLoc{second, 0}, "B", &after);
  RemoveNonListFormats(doc, list, table);
  EXPECT_EQ(FormatNames(doc), Strings{"A"});
}

TEST_F(KeepList, SystemFormatsAreSubmittedToo) {
  FmBuildVariableFormat(s, doc, "Page Count", "<$lastpagenum>", true);
  Formats({"A"});
  FmHostRecordCalls(host, true);
  Prune({{"Formats to Keep"}, {"A"}});
  EXPECT_EQ(FmHostCallCount(host, HostSlot::DeleteObject::number), 1u);  // the host refuses it
  EXPECT_EQ(FormatNames(doc), (Strings{"Page Count", "A"}));
}

// A keep table in the pruned document itself, with a variable in a cell:
// deleting that variable's format turns it into text inside the cell, but
// the names the user listed are what they were when the command began.
TEST_F(KeepList, PruningDoesNotChangeTheListItPrunesBy) {
  Formats({"Gone", "Product"});
  uint32_t table = FmBuildTable(s, doc, "Format A", {{"Formats to Keep"}, {"Product{Gone}"}});
  RemoveNonListFormats(doc, doc, table);
  EXPECT_EQ(FormatNames(doc), Strings{"Product"});
  EXPECT_NE(Describe(doc).find("| Productdef "), std::string::npos) << Describe(doc);
}

// Out of memory, nothing is deleted on a guess: not without the whole list
// (a console line says so), and not a format whose name could not be read.
TEST_F(KeepList, WithoutMemoryNothingIsDeletedOnAGuess) {
  Utf8Console console;
  uint32_t table = FmBuildTable(s, list, "Format A", {{"Formats to Keep"}, {"A"}, {""}});
  for (int failAfter = 0; failAfter < 20; failAfter++) {
    if (failAfter == 1) continue;  // a new list's item array: fatal by the list's own rule
    Formats({"A", "B", "C"});
    FmClearConsole(s);
    MemFailAfter(failAfter);
    RemoveNonListFormats(doc, list, table);
    MemFailAfter(-1);
    Strings left = FormatNames(doc);
    if (FmConsole(s).empty()) {
      for (const std::string &n : left) EXPECT_TRUE(n == "A" || n == "B" || n == "C");
      EXPECT_EQ(left.front(), "A") << failAfter;
    } else {
      EXPECT_EQ(left, (Strings{"A", "B", "C"})) << failAfter;
    }
    for (const std::string &n : left) {
      uint32_t f;
      FmGetNamedObject(s, doc, FmKindVariableFormat, n.c_str(), &f);
      FmDeleteObject(s, doc, f);
    }
  }
}

// A table read only in part (a row or a cell's text lost to a failed host
// call) keeps nothing on a guess: the command deletes nothing then, and says
// so, whichever read fails.
TEST_F(KeepList, AListReadOnlyInPartDeletesNothing) {
  Utf8Console console;
  uint32_t table = FmBuildTable(s, list, "Format A", {{"Formats to Keep"}, {"A"}, {"C"}});
  Formats({"A", "B", "C"});
  FmHostRecordCalls(host, true);
  StrList *column = ReadTableColumn(list, table, 0);
  uint32_t reads = (uint32_t)FmHostCalls(host).size();
  StrListFree(column);
  for (uint32_t failing = 0; failing < reads; failing++) {
    FmClearConsole(s);
    FmHostResetCalls(host);
    FmHostFailCall(host, failing, FailHostError, FmErrBadObject);
    RemoveNonListFormats(doc, list, table);
    FmHostClearFailures(host);
    EXPECT_EQ(FormatNames(doc), (Strings{"A", "B", "C"})) << failing;
    EXPECT_EQ(FmConsole(s), ListUnreadMessage) << failing;
  }
}

}  // namespace
