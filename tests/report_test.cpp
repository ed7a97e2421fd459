/*
 * Tests GenerateVariableFormatReport, which lists a document's variable formats in a newly opened
 * document. Entries are sorted by byte order, so uppercase names sort before lowercase ones. Each
 * entry is a Heading1 with the name, then Body lines for the type and the definition, then a blank
 * Body, and one further blank Body closes the report.
 */
#include "tools/report.h"

#include "toolhost.h"

namespace {

struct Report : ToolHost {
  // Takes the most recently opened document as the report's output.
  uint32_t Output() { return OpenDocuments().back(); }  // the report's document
};

TEST_F(Report, EntriesInByteOrderWithTypeAndDefinition) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, "/t/ch1.fm");
  FmBuildVariableFormat(s, doc, "beta", "None");
  FmBuildVariableFormat(s, doc, "Alpha", "");
  FmBuildVariableFormat(s, doc, "Gamma", "<$lastpagenum>", true);
  // An empty definition, as with Alpha, is reported as "None".
  ASSERT_EQ(GenerateVariableFormatReport(doc), 1);
  EXPECT_EQ(Describe(Output()),
            "[Heading1] Alpha\n"
            "[Body] Type: User Variable \n"
            "[Body] Definition: None \n"
            "[Body] \n"
            "[Heading1] Gamma\n"
            "[Body] Type: System Variable \n"
            "[Body] Definition: <$lastpagenum> \n"
            "[Body] \n"
            "[Heading1] beta\n"
            "[Body] Type: User Variable \n"
            "[Body] Definition: None \n"
            "[Body] \n"
            "[Body] \n");
}

TEST_F(Report, NoFormatsNoEntriesButTheOutputIsOpened) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
  ASSERT_EQ(GenerateVariableFormatReport(doc), 1);
  // The report opens a new document even when there is nothing to list, rather than writing into
  // the source document.
  EXPECT_NE(Output(), doc);
  EXPECT_EQ(Describe(Output()), "[Body] \n");
}

TEST_F(Report, AFormatThatCannotBeLookedUpGetsNoEntry) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
  FmBuildVariableFormat(s, doc, "A", "a");
  FmBuildVariableFormat(s, doc, "B", "b");
  // Makes one GetNamedObject lookup fail with -6. A comes first in byte order and gets no entry,
  // while B still does, so a failed lookup skips only that format.
  FmHostFail(host, HostSlot::GetNamedObject::number, FailHostError, -6, 1);
  GenerateVariableFormatReport(doc);
  EXPECT_EQ(Describe(Output()),
            "[Heading1] B\n[Body] Type: User Variable \n[Body] Definition: b \n[Body] \n[Body] \n");
}

}  // namespace
