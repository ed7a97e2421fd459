/*
 * Tests RenameFormatsFromTable, which renames the variable formats of one document from a table
 * held in a second document. The table's first column is matched against format names, and the
 * second column gives the new name. Each case builds a fresh document holding only user formats
 * and a separate list document holding the table, runs the rename, and compares the resulting
 * format names. The second test shows that system formats are renamed too, and that a paragraph's
 * variable follows its renamed format.
 */
#include "tools/rename.h"

#include "toolhost.h"

namespace {

using Strings = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// Adds nothing to ToolHost; the tests use its members, such as s.
struct Rename : ToolHost {};

TEST_F(Rename, TheUppermostRowNamingAFormatGivesItsNewName) {
  struct Case {
    Strings formats;
    Rows rows;
    Strings renamed;
  } cases[] = {
      {{"A", "B", "C"}, {{"Original Name", "New Name"}, {"A", "X"}, {"C", "Z"}}, {"X", "B", "Z"}},
      {{"A"}, {{"Original Name", "New Name"}, {"A", "First"}, {"A", "Second"}}, {"First"}},
      // The heading row takes part.
      {{"Original Name"}, {{"Original Name", "New Name"}, {"x", "y"}}, {"New Name"}},
      // Whole text, case counts; columns after the second are ignored.
      {{"A", "a"}, {{"Original Name", "New Name", "Note"}, {"A ", "X", "n"}, {"a", "b", "n"}},
       {"A", "b"}},
      // No text beside the name: no rename, and that row is still the first match.
      {{"A", "B"}, {{"Original Name", "New Name"}, {"A", ""}, {"A", "X"}, {"B"}}, {"A", "B"}},
      // One column: no rename at all.
      {{"A"}, {{"Original Name"}, {"A"}}, {"A"}},
  };
  // Every case gets new documents, so a rename from one case cannot carry into the next.
  for (const Case &c : cases) {
    uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
    for (const std::string &n : c.formats) FmBuildVariableFormat(s, doc, n.c_str(), "def");
    uint32_t list = FmBuildDocument(s, nullptr);
    // "Format A" is only the table's tag. The rename reads its rows from the table, not from the
    // list document's formats.
    RenameFormatsFromTable(doc, list, FmBuildTable(s, list, "Format A", c.rows));
    EXPECT_EQ(FormatNames(doc), c.renamed);
  }
}

TEST_F(Rename, SystemFormatsAreNotExemptAndVariablesFollow) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
  FmBuildVariableFormat(s, doc, "Page Count", "<$lastpagenum>", true);
  FmBuildVariableFormat(s, doc, "Product", "Quillon");
  FmBuildParagraph(s, doc, "Body", "{Product}");
  uint32_t list = FmBuildDocument(s, nullptr);
  uint32_t table = FmBuildTable(s, list, "Format A",
                                {{"Original Name", "New Name"}, {"Page Count", "Pages"}, {"Product", "Tool"}});
  RenameFormatsFromTable(doc, list, table);
  EXPECT_EQ(FormatNames(doc), (Strings{"Pages", "Tool"}));
  // The paragraph's variable now shows the new name Tool, so variables are retargeted along with
  // their format.
  EXPECT_EQ(Describe(doc), "[Body] <Tool>\n");
  // Nothing is checked after this call with document 0. It passes as long as the call returns.
  RenameFormatsFromTable(0, list, table);
}

}  // namespace
