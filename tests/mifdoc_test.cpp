#include "host/mifdoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/builder.h"
#include "icu_setup.h"

namespace {

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Fixture(const char *name) {
  return Slurp(std::filesystem::path(__FILE__).parent_path() / "mif" / name);
}

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string ReplaceAll(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

class MifDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    UseBuiltIcuData();
    s = FmSessionNew(nullptr);
  }
  void TearDown() override { FmSessionFree(s); }

  uint32_t Read(const std::string &bytes) {
    uint32_t doc = 0;
    MifError error;
    EXPECT_EQ(FmOk, FmMifReadDocument(s, "C:\\doc.mif", bytes, &doc, &error))
        << error.line << ": " << error.message;
    return doc;
  }

  std::string Write(uint32_t doc) {
    std::string out;
    EXPECT_EQ(1, FmMifWriteDocument(s, doc, [](void *context, const char *data, size_t size) {
      static_cast<std::string *>(context)->append(data, size);
      return 1;
    }, &out));
    return out;
  }

  uint32_t Format(uint32_t doc, const char *name) {
    uint32_t id = 0;
    FmGetNamedObject(s, doc, FmKindVariableFormat, name, &id);
    return id;
  }

  // Formats (name, definition, system flag) and variables (their formats'
  // names) in the document's order, then its text.
  std::string Model(uint32_t doc) {
    std::string out;
    for (uint32_t f = FmGetId(s, doc, doc, FmPropFirstVariableFormat); f;
         f = FmGetId(s, doc, f, FmPropNextVariableFormat))
      out += "format " + FmGetString(s, doc, f, FmPropName) + " = " +
             FmGetString(s, doc, f, FmPropVariableFormatDefinition) +
             (FmGetInt(s, doc, f, FmPropVariableFormatIsSystem) ? " (system)\n" : "\n");
    for (uint32_t v = FmGetId(s, doc, doc, FmPropFirstVariable); v;
         v = FmGetId(s, doc, v, FmPropNextVariable))
      out += "variable " +
             FmGetString(s, doc, FmGetId(s, doc, v, FmPropVariableFormat), FmPropName) + "\n";
    for (uint32_t f = FmGetId(s, doc, doc, FmPropFirstParagraphFormat); f;
         f = FmGetId(s, doc, f, FmPropNextParagraphFormat))
      out += "pgf " + FmGetString(s, doc, f, FmPropName) + " " +
             std::to_string(FmGetInt(s, doc, f, FmPropFontSize)) + "\n";
    return out + FmDescribeDocument(s, doc);
  }

  FmSession *s;
};

// The fixtures hold the same document, in MIF 7 (FrameRoman escapes, CR LF)
// and in MIF 9 (UTF-8, LF).
TEST_F(MifDoc, ReadsFormatsVariablesTablesAndText) {
  const char *expected =
      "format Page Count = <$lastpagenum> (system)\n"
      "format Produkt Gr\x9a\xa7" "e = X\xd0" "100\n"
      "format Current Page # = <$curpagenum> (system)\n"
      "format Unused = \n"
      "format Caf\x8e = Espresso\n"
      "variable Produkt Gr\x9a\xa7" "e\n"
      "variable Current Page #\n"
      "variable Caf\x8e\n"
      "variable Produkt Gr\x9a\xa7" "e\n"
      "pgf Body 786432\n"
      "pgf Footer 0\n"
      "[Body] Price of <Produkt Gr\x9a\xa7" "e>: 5 \xd0 6\x08" "end\n"
      "[Body] [table]\n"
      "  table \"Format A\": 1 heading, 1 body, 0 footing rows; column widths 72pt 144pt\n"
      "    | Name    | Value           |\n"
      "    |---------|-----------------|\n"
      "    | Product | <Produkt Gr\x9a\xa7" "e> |\n";
  for (const char *name : {"roman7.mif", "utf9.mif"}) {
    uint32_t doc = Read(Fixture(name));
    EXPECT_EQ(expected, Model(doc)) << name;
    uint32_t table = FmGetId(s, doc, doc, FmPropFirstTable);
    EXPECT_EQ("CellHeading", FmGetString(s, doc, FmTableCell(s, table, 0, 1), 0) +
                                 FmGetString(s, doc, FmGetId(s, doc, FmTableCell(s, table, 0, 1),
                                                             FmPropFirstParagraph),
                                             FmPropName));
    EXPECT_EQ(FmErrSystemFormat, FmDeleteObject(s, doc, Format(doc, "Page Count")));
    EXPECT_FALSE(FmIsModified(s, doc));
    FmClose(s, doc);
  }
}

TEST_F(MifDoc, UnchangedIsByteIdentical) {
  std::vector<std::string> files = {Fixture("roman7.mif"), Fixture("utf9.mif")};
  const char *samples = "/work/shared/mif-samples";
  if (std::filesystem::exists(samples))
    for (auto &entry : std::filesystem::directory_iterator(samples))
      if (entry.path().extension() == ".mif") files.push_back(Slurp(entry.path()));
  for (const std::string &bytes : files) {
    uint32_t doc = Read(bytes);
    EXPECT_TRUE(bytes == Write(doc));
    EXPECT_TRUE(bytes == Write(doc));  // writing changes nothing either
    FmClose(s, doc);
  }
}

// Text the model cannot hold whole is still written back as read, and the
// file read again gives the same model.
TEST_F(MifDoc, OddTextIsWrittenBackUnchanged) {
  const std::string head = "<MIFFile 9.00>\n<VariableFormats <VariableFormat <VariableName `";
  const std::string files[] = {
      head + "a" + std::string(1, '\0') + "b'>>>\n",   // a zero byte ends a name
      head + "a\\x00 b'> <VariableDef `c\\x00 d'>>>\n",  // as its escape does
      "<MIFFile 7.00>\n<TextFlow <Para <ParaLine <String `x\\x00 y'> <Variable <VariableName "
      "`v\\x00 w'>>>>>\n",
  };
  for (const std::string &bytes : files) {
    uint32_t doc = Read(bytes);
    EXPECT_TRUE(bytes == Write(doc)) << bytes;
    std::string model = Model(doc);
    FmClose(s, doc);
    EXPECT_EQ(model, Model(Read(bytes)));
  }
}

// Statements nested as deep as a file may nest them are walked to the
// bottom, and written back as read.
TEST_F(MifDoc, ReadsNestingToTheLimit) {
  const size_t levels = (kMifMaxDepth - 3) / 2;  // between the flow and the variable's name
  std::string bytes = "<MIFFile 9.00>\n<TextFlow <TFTag `A'>\n";
  for (size_t i = 0; i < levels; i++) bytes += " <Para <ParaLine";
  bytes += " <Variable <VariableName `Deep'>>" + std::string(2 * levels + 1, '>') + "\n";
  uint32_t doc = Read(bytes);
  uint32_t variable = FmGetId(s, doc, doc, FmPropFirstVariable);
  EXPECT_NE(0u, variable);
  EXPECT_EQ(Format(doc, "Deep"), FmGetId(s, doc, variable, FmPropVariableFormat));
  EXPECT_TRUE(bytes == Write(doc));
}

// Each edit changes only the statements it touches, in the file's encoding.
TEST_F(MifDoc, FormatEditsTouchOnlyTheirStatements) {
  struct Case {
    const char *file;
    std::string product, cafe, lineEnd;
  } cases[] = {{"roman7.mif", "Produkt Gr\\x9a \\xa7 e", "Caf\\x8e ", "\r\n"},
               {"utf9.mif", "Produkt Größe", "Café", "\n"}};
  for (const Case &c : cases) {
    std::string bytes = Fixture(c.file), n = c.lineEnd;
    auto formatLines = [&](const std::string &name, const std::string &def) {
      return " <VariableFormat " + n + "  <VariableName `" + name + "'>" + n +
             "  <VariableDef `" + def + "'>" + n + " > # end of VariableFormat" + n;
    };
    // Deleting an unused format.
    uint32_t doc = Read(bytes);
    ASSERT_EQ(FmOk, FmDeleteObject(s, doc, Format(doc, "Unused")));
    EXPECT_EQ(Replace(bytes, formatLines("Unused", ""), ""), Write(doc)) << c.file;
    FmClose(s, doc);
    // Renaming a format renames its variables too, in the file's encoding.
    doc = Read(bytes);
    uint32_t product = FmGetId(s, doc, FmGetId(s, doc, doc, FmPropFirstVariable),
                               FmPropVariableFormat);
    ASSERT_EQ(FmOk, FmSetValue(s, doc, product, FmPropName, FmStringValue("Pr\x9a" "dukt")));
    std::string renamed = c.file == std::string("roman7.mif") ? "Pr\\x9a dukt" : "Prödukt";
    EXPECT_EQ(ReplaceAll(bytes, "`" + c.product + "'", "`" + renamed + "'"), Write(doc));
    FmClose(s, doc);
    // Deleting a used format turns its variables into their text.
    doc = Read(bytes);
    ASSERT_EQ(FmOk, FmDeleteObject(s, doc, Format(doc, "Caf\x8e")));
    std::string variable = "     <Variable " + n + "      <VariableName `" + c.cafe + "'>" + n +
                           "     > # end of Variable" + n;
    EXPECT_EQ(Replace(Replace(bytes, formatLines(c.cafe, "Espresso"), ""), variable,
                      "     <String `Espresso'>" + n),
              Write(doc));
    FmClose(s, doc);
  }
}

// Text and tables inserted into a document read from MIF are written where
// they were put, and read back as they were.
TEST_F(MifDoc, InsertedTextAndTablesReadBack) {
  uint32_t doc = Read(Fixture("utf9.mif"));
  uint32_t frame = FmGetId(s, doc, FmGetId(s, doc, doc, FmPropMainFlow), FmPropFirstTextFrame);
  uint32_t first = FmGetId(s, doc, frame, FmPropFirstParagraph), table;
  FmTextLoc after;
  ASSERT_EQ(FmOk, FmAddText(s, doc, FmTextLoc{first, 0}, "New: ", &after));
  ASSERT_EQ(FmOk, FmAddText(s, doc, FmTextLoc{first, FmOffsetEnd}, "\nNext\n", &after));
  ASSERT_EQ(FmOk, FmNewTable(s, doc, "Format A", 1, 1, 1, 0, after, &table));
  std::string model = Model(doc), written = Write(doc);
  EXPECT_NE(std::string::npos, written.find("<PgfTag `Body'>\n  <ParaLine \n   <TextRectID 9>\n"
                                            "   <String `New: Price of '>"));
  EXPECT_NE(std::string::npos, written.find("<FNote 3>"));
  EXPECT_NE(std::string::npos, written.find("# a comment the file keeps"));
  uint32_t again = Read(written);
  EXPECT_EQ(model, Model(again));
  // A rename after writing reaches the rewritten paragraph's variables too.
  ASSERT_EQ(FmOk, FmSetValue(s, doc, Format(doc, "Produkt Gr\x9a\xa7" "e"), FmPropName,
                             FmStringValue("P")));
  EXPECT_EQ(std::string::npos, Write(doc).find("Gr\xC3\xB6\xC3\x9F" "e"));
}

// A table that does not size its columns gets its format's widths, or the
// default for a format the file lacks, for as many columns as its rows hold;
// it is written back as it was read.
TEST_F(MifDoc, TablesWithoutWidthsTakeTheirFormats) {
  const std::string text =
      "<MIFFile 9.00>\n"
      "<TblCatalog <TblFormat <TblTag `Narrow'> <TblColumn <TblColumnWidth 1.0\">>>>\n"
      "<Tbls\n <Tbl <TblID 1> <TblTag `Narrow'> <TblNumColumns 2>\n"
      "  <TblBody <Row <Cell <CellContent <Para <ParaLine <String `a'>>>>>\n"
      "                <Cell <CellContent <Para <ParaLine <String `b'>>>>>>>>\n"
      " <Tbl <TblID 2> <TblTag `Nowhere'> <TblNumColumns 1>\n"
      "  <TblBody <Row <Cell <CellContent <Para <ParaLine <String `c'>>>>>>>>\n"
      ">\n<TextFlow <TFTag `A'> <Para <ParaLine <ATbl 1> <ATbl 2>>>>\n";
  uint32_t doc = Read(text);
  EXPECT_EQ(FmDescribeDocument(s, doc),
            "[] [table][table]\n"
            "  table \"Narrow\": 0 heading, 1 body, 0 footing rows; column widths 72pt 72pt\n"
            "    | a | b |\n"
            "  table \"Nowhere\": 0 heading, 1 body, 0 footing rows; column widths 108pt\n"
            "    | c |\n");
  EXPECT_EQ(Write(doc), text);
}

// A write rewrites what changed since the last one and nothing else: a
// paragraph whose format was changed and changed back stays as read.
TEST_F(MifDoc, OnlyWhatChangedSinceTheLastWriteIsRewritten) {
  std::string bytes = Fixture("utf9.mif");
  uint32_t doc = Read(bytes);
  uint32_t frame = FmGetId(s, doc, FmGetId(s, doc, doc, FmPropMainFlow), FmPropFirstTextFrame);
  uint32_t first = FmGetId(s, doc, frame, FmPropFirstParagraph);
  ASSERT_EQ(FmOk, FmSetValue(s, doc, first, FmPropName, FmStringValue("Heading1")));
  ASSERT_EQ(FmOk, FmSetValue(s, doc, first, FmPropName, FmStringValue("Body")));
  EXPECT_TRUE(bytes == Write(doc));
  ASSERT_EQ(FmOk, FmSetValue(s, doc, first, FmPropName, FmStringValue("Heading1")));
  std::string retagged = bytes;
  retagged.replace(retagged.rfind("<PgfTag `Body'>"), 15, "<PgfTag `Heading1'>");
  EXPECT_EQ(retagged, Write(doc));
  EXPECT_EQ(retagged, Write(doc));
  // Back again after a write: the paragraph is rewritten to what it now holds.
  ASSERT_EQ(FmOk, FmSetValue(s, doc, first, FmPropName, FmStringValue("Body")));
  EXPECT_TRUE(bytes == Write(doc));
}

// A document the host made is written whole, and reads back the same.
TEST_F(MifDoc, NewDocumentReadsBackTheSame) {
  uint32_t doc = FmBuildDocument(s, nullptr);
  FmBuildVariableFormat(s, doc, "Product", "Quillon \xd0 X");
  // Variables are the document's in file order, where tables come first.
  FmBuildTable(s, doc, "Format A", {{"Old", "New"}, {"{Product}", "b`q'\\>"}});
  FmBuildParagraph(s, doc, "Heading1", "Caf\x8e {Product}");
  FmBuildParagraph(s, doc, "Body", "Tab\x08here, {Page Count} pages");
  std::string written = Write(doc);
  EXPECT_EQ(0u, written.find("<MIFFile 2019>"));
  uint32_t again = Read(written);
  EXPECT_EQ(Model(doc), Model(again));
}

TEST_F(MifDoc, BadInputNamesTheLine) {
  const std::string head = "<MIFFile 9.00>\n<VariableFormats\n <VariableFormat\n";
  struct Case {
    std::string text;
    uint32_t line;
    const char *says;
  } cases[] = {
      {head + "  <VariableName 12>>>\n", 4, "VariableName"},
      {head + "  <VariableName `A'>>>\n<TextFlow <Para <ParaLine\n <ATbl 9>>>>\n", 6, "ATbl 9"},
      {head + "  <VariableName `A'>>>\n<TextFlow\n <Para <ParaLine <Variable <Unique 1>>>>>\n",
       6, "VariableName"},
      {head + "  <VariableName `A'>>\n <VariableFormat <VariableName `A'>>>\n", 5,
       "a second variable format named `A'"},
      // Omega and Psi both read ? in FrameRoman.
      {head + "  <VariableName `\u03A9'>>\n <VariableFormat <VariableName `\u03A8'>>>\n", 5,
       "the variable format `\u03A8' reads `?' in the plug-in's text encoding, as another does"},
      {"<MIFFile 9.00>\n<Tbls <Tbl <TblID x>>>\n", 2, "number"},
      {"<MIFFile 9.00>\n<TextFlow <Para>\n", 2, "missing '>'"},
      {"<Book 9.00>\n", 1, "book"},
  };
  for (const Case &c : cases) {
    uint32_t doc = 1;
    MifError error;
    EXPECT_EQ(FmErrBadFile, FmMifReadDocument(s, "C:\\bad.mif", c.text, &doc, &error)) << c.text;
    EXPECT_EQ(0u, doc);
    EXPECT_EQ(c.line, error.line) << c.text;
    EXPECT_NE(std::string::npos, error.message.find(c.says)) << error.message;
  }
  EXPECT_TRUE(FmOpenDocuments(s).empty());
}

}  // namespace
