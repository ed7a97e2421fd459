// The sixteen commands of the plug-in run through quillon-run on a book of
// MIF files on disk: the documents they make, read back from the MIF files
// --out writes, and the files they change, compared byte for byte with what
// they must be.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runnerrun.h"

namespace {

namespace fs = std::filesystem;

// Guide.mif, a MIF 9 book: ch1.fm, a binary file with its MIF ch1.mif beside
// it; in the group Setup ch2.fm, MIF 9 under the binary file's name, with
// CR LF line ends; in the folder Back Matter Übersicht.fm, found only as
// Übersicht.mif (MIF 7: FrameRoman text in \xHH escapes, CR LF; a file name
// the plug-in reads in FrameRoman), and gone.fm, which is missing. Beside
// them the keep list keep.mif and the rename table names.mif.
//
// The user formats: ch1 uses Product in the body, Copyright on a master page
// and Edition in a table cell, and only defines product and Obsolete (empty
// definition); ch2 uses product and Größe and only defines Product, Draft and
// Edition; Übersicht uses Café (in a footnote) and Old Name and only defines
// Größe, Brand and Obsolete. System formats: Page Count, Current Page #.
const fs::path kFixtures = fs::path(__FILE__).parent_path() / "mif" / "book";

typedef std::map<std::string, std::string> FileMap;

// The files of a folder, subfolders left out.
FileMap FilesIn(const fs::path &folder) {
  FileMap files;
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = Slurp(entry.path().string());
  return files;
}

// A fresh copy of the fixtures.
struct Book : Files {
  FileMap originals = FilesIn(kFixtures);
  explicit Book(const std::string &tag = "") : Files(tag) {
    EXPECT_FALSE(originals.empty()) << kFixtures;
    for (const auto &[name, bytes] : originals) Put(name, bytes);
  }
  // The files named, in the private folder, for the command line.
  std::string Paths(const std::string &names) {
    std::istringstream words(names);
    std::string out;
    for (std::string name; words >> name;) out += " " + dir + name;
    return out;
  }
};

void ExpectFiles(const FileMap &actual, const FileMap &expected) {
  for (const auto &[name, bytes] : expected) {
    auto found = actual.find(name);
    ASSERT_NE(found, actual.end()) << name;
    EXPECT_EQ(found->second, bytes) << name;
  }
  EXPECT_EQ(actual.size(), expected.size());  // no file left behind
}

std::string Has(const Outcome &run, const std::string &text) {
  return run.output.find(text) == std::string::npos ? "missing: " + text + "\n" + run.output : "";
}

// ---- Files changed by Delete Unused, Remove Non-list and Rename -----------------------------

// One change to one file: `from` replaced by `to`, found exactly `times`
// times. Line ends are written "\n" and match the file's own (CR LF in ch2.fm
// and Übersicht.mif).
struct Edit {
  std::string file, from, to;
  int times;
};

std::string WithLineEnds(std::string text, bool crlf) {
  for (size_t at = 0; crlf && (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.insert(at, "\r");
  return text;
}

std::string Apply(std::string text, const Edit &e) {
  bool crlf = text.find("\r\n") != std::string::npos;
  std::string from = WithLineEnds(e.from, crlf), to = WithLineEnds(e.to, crlf);
  int found = 0;
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size(), found++)
    text.replace(at, from.size(), to);
  EXPECT_EQ(found, e.times) << e.file << ": " << e.from;
  return text;
}

// A variable format's statement gone with its lines. Übersicht.mif, as
// FrameMaker 8 writes MIF 7, has a blank after the token of each statement
// that spans lines.
Edit Drop(const std::string &file, const std::string &name, const std::string &definition) {
  std::string blank = file == "Übersicht.mif" ? " " : "";
  return {file,
          " <VariableFormat" + blank + "\n  <VariableName `" + name + "'>\n  <VariableDef `" +
              definition + "'>\n > # end of VariableFormat\n",
          "", 1};
}

// A format renamed: its statement and every variable that names it.
Edit Rename(const std::string &file, const std::string &from, const std::string &to, int times) {
  return {file, "<VariableName `" + from + "'>", "<VariableName `" + to + "'>", times};
}

// A variable whose format was deleted, become the text of its definition.
Edit ToText(const std::string &file, const std::string &name, const std::string &definition) {
  return {file, "   <Variable\n    <VariableName `" + name + "'>\n   > # end of Variable\n",
          "   <String `" + definition + "'>\n", 1};
}

const char kBookFiles[] = "Guide.mif keep.mif names.mif";

struct WriteCase {
  std::string run;    // the menu label
  std::string files;  // the files opened, the active document or book first
  std::vector<Edit> edits;
  std::string printed = "";  // what the run prints, in part
};

// Without --write nothing on disk changes, with --no neither, and with
// --write every file is the original with exactly the expected edits; the
// book, the keep list, the rename table and the binary ch1.fm never change.
TEST(RunnerMif, ChangesExactlyTheStatementsItMustOnDisk) {
  std::vector<WriteCase> cases = {
      // Names are compared exactly: product goes, Product stays.
      {"Delete Unused Variable Formats",
       "ch1.fm keep.mif names.mif",
       {Drop("ch1.mif", "product", "quillon"), Drop("ch1.mif", "Obsolete", "")},
       // The changed document as the user sees it, the variable in the cell too.
       "  Changed, not saved: ch1.fm\n    [Body] About <Product>[table]\n"
       "      table \"Format A\": 0 heading, 1 body, 0 footing rows; column widths 108pt\n"
       "        | <Edition> |\n"},
      {"Delete Unused Variable Formats",
       "Übersicht.fm keep.mif names.mif",
       {Drop("Übersicht.mif", "Gr\\x9a \\xa7 e", "XL"),
        Drop("Übersicht.mif", "Brand", "X\\xd0 100"), Drop("Übersicht.mif", "Obsolete", "")}},
      // Over the book: what one chapter uses stays in every chapter.
      {"book:Delete Unused Variable Formats",
       kBookFiles,
       {Drop("ch1.mif", "Obsolete", ""), Drop("ch2.fm", "Draft", "DRAFT"),
        Drop("Übersicht.mif", "Brand", "X\\xd0 100"), Drop("Übersicht.mif", "Obsolete", "")}},
      // The system format Current Page # stays although the list omits it.
      {"Remove Non-list Variable Formats",
       "Übersicht.fm keep.mif names.mif",
       {Drop("Übersicht.mif", "Brand", "X\\xd0 100"), Drop("Übersicht.mif", "Obsolete", "")}},
      // The list names "Copyright " with a blank: Copyright goes, and the
      // variable on the master page becomes its text.
      {"book:Remove Non-list Variable Formats",
       kBookFiles,
       {Drop("ch1.mif", "product", "quillon"), Drop("ch1.mif", "Copyright", "© 2026"),
        ToText("ch1.mif", "Copyright", "© 2026"), Drop("ch1.mif", "Obsolete", ""),
        Drop("ch2.fm", "Draft", "DRAFT"), Drop("ch2.fm", "product", "quillon"),
        ToText("ch2.fm", "product", "quillon"), Drop("Übersicht.mif", "Brand", "X\\xd0 100"),
        Drop("Übersicht.mif", "Obsolete", "")}},
      // The upper of two rows for Product wins; the variables on the master
      // page and in the table cell follow their formats.
      {"Rename Variable Formats",
       "ch1.fm keep.mif names.mif",
       {Rename("ch1.mif", "Product", "Produkt", 2), Rename("ch1.mif", "Copyright", "Rights", 2),
        Rename("ch1.mif", "Edition", "Ausgabe", 2)}},
      // New names in FrameRoman escapes; the blank after an escape is its own.
      {"Rename Variable Formats",
       "Übersicht.fm keep.mif names.mif",
       {Rename("Übersicht.mif", "Gr\\x9a \\xa7 e", "Ma\\xa7 ", 1),
        Rename("Übersicht.mif", "Caf\\x8e ", "Caf\\x8e  Noir", 2)}},
      {"book:Rename Variable Formats",
       kBookFiles,
       {Rename("ch1.mif", "Product", "Produkt", 2), Rename("ch1.mif", "Copyright", "Rights", 2),
        Rename("ch1.mif", "Edition", "Ausgabe", 2), Rename("ch2.fm", "Product", "Produkt", 1),
        Rename("ch2.fm", "Größe", "Maß", 2), Rename("ch2.fm", "Edition", "Ausgabe", 1),
        Rename("Übersicht.mif", "Gr\\x9a \\xa7 e", "Ma\\xa7 ", 1),
        Rename("Übersicht.mif", "Caf\\x8e ", "Caf\\x8e  Noir", 2)}},
  };
  for (const WriteCase &c : cases) {
    SCOPED_TRACE(c.run + " on " + c.files);
    Book book;
    std::string args = "--no-menus" + book.Paths(c.files) + " --run '" + c.run + "'";
    Outcome dry = RunRunner(args);
    EXPECT_EQ(dry.status, 0) << dry.output;
    EXPECT_EQ(Has(dry, "    -> OK\n" + c.printed), "");
    ExpectFiles(FilesIn(book.dir), book.originals);
    Outcome declined = RunRunner(args + " --write --no");
    EXPECT_EQ(declined.status, 0) << declined.output;
    EXPECT_EQ(Has(declined, "    -> Cancel\n"), "");
    ExpectFiles(FilesIn(book.dir), book.originals);
    Outcome written = RunRunner(args + " --write");
    EXPECT_EQ(written.status, 0) << written.output;
    FileMap expected = book.originals;
    for (const Edit &e : c.edits) expected[e.file] = Apply(expected[e.file], e);
    ExpectFiles(FilesIn(book.dir), expected);
  }
}

// ---- Documents made by the commands ---------------------------------------------------------

// The paragraphs of a MIF file as "[Format] text" lines in file order: the
// cells of tables first, as MIF puts tables before the flows.
std::string Paragraphs(const std::string &mif) {
  std::istringstream lines(mif);
  std::string out, format, text;
  for (std::string line; std::getline(lines, line);) {
    size_t start = line.find_first_not_of(' ');
    std::string s = start == std::string::npos ? "" : line.substr(start);
    if (s.compare(0, 5, "<Para") == 0 && (s.size() == 5 || s[5] == ' ')) {
      format.clear();
      text.clear();
    } else if (s.compare(0, 9, "<PgfTag `") == 0) {
      format = s.substr(9, s.size() - 11);
    } else if (s.compare(0, 9, "<String `") == 0) {
      for (size_t at = 9; at + 2 < s.size(); at++) text += s[at] == '\\' ? s[++at] : s[at];
    } else if (s == "> # end of Para") {
      out += "[" + format + "] " + text + "\n";
    }
  }
  return out;
}

// Both forms of Create Variable Format List and Create Rename Document: a
// heading row, then one row per name with the cells after the first empty.
std::string TableRows(const std::vector<std::string> &headings,
                      const std::vector<std::string> &names) {
  std::string out;
  for (const std::string &heading : headings) out += "[CellHeading] " + heading + "\n";
  for (const std::string &name : names) {
    out += "[CellBody] " + name + "\n";
    for (size_t column = 1; column < headings.size(); column++) out += "[CellBody] \n";
  }
  return out + "[Body] \n";  // the paragraph the table is anchored in
}

const std::vector<std::string> kKeep = {"Formats to Keep"}, kRename = {"Original Name", "New Name"};

// Used over the book, then not used, each in byte order.
const std::vector<std::string> kBookUsed = {"Café",     "Copyright", "Edition", "Größe",
                                            "Old Name", "Product",   "product"};
const std::vector<std::string> kBookAll = {"Café",    "Copyright", "Edition", "Größe", "Old Name",
                                           "Product", "product",   "Brand",   "Draft", "Obsolete"};

struct OutputCase {
  std::string run, files, options;
  std::string paragraphs;  // of the one document the command makes; "" for none
  std::string printed;     // what the run prints, in part
};

// Each command that makes a document makes exactly one, with the listing it
// must hold; none changes a file on disk, even with --write.
TEST(RunnerMif, MakesTheDocumentsItMust) {
  std::string unopened = "  [console] Could not open file:";
  std::vector<OutputCase> cases = {
      {"List Variable Format Usage", "ch1.fm", "",
       "[Heading1] ch1.fm\n[Heading2] Variable Formats Used:\n[Body] Copyright\n[Body] Edition\n"
       "[Body] Product\n[Heading2] Variable Formats Not Used:\n[Body] Obsolete\n[Body] product\n"
       "[Body] \n",
       ""},
      {"book:List Variable Format Usage", "Guide.mif", "",
       "[Heading1] Guide.mif\n[Heading2] Variable Formats Used:\n[Body] Café\n[Body] Copyright\n"
       "[Body] Edition\n[Body] Größe\n[Body] Old Name\n[Body] Product\n[Body] product\n"
       "[Heading2] Variable Formats Not Used:\n[Body] Brand\n[Body] Draft\n[Body] Obsolete\n"
       "[Body] \n",
       unopened},
      // The missing chapter gets a section of its own with empty lists.
      {"book:List Variable Format Usage - Individual", "Guide.mif", "",
       "[Heading1] Guide.mif\n"
       "[Heading1] ch1.fm\n[Heading2] Variable Formats Used:\n[Body] Copyright\n[Body] Edition\n"
       "[Body] Product\n[Heading2] Variable Formats Not Used:\n[Body] Obsolete\n[Body] product\n"
       "[Heading1] ch2.fm\n[Heading2] Variable Formats Used:\n[Body] Größe\n[Body] product\n"
       "[Heading2] Variable Formats Not Used:\n[Body] Draft\n[Body] Edition\n[Body] Product\n"
       "[Heading1] Übersicht.fm\n[Heading2] Variable Formats Used:\n[Body] Café\n[Body] Old Name\n"
       "[Heading2] Variable Formats Not Used:\n[Body] Brand\n[Body] Größe\n[Body] Obsolete\n"
       "[Heading1] Untitled\n[Heading2] Variable Formats Used:\n"
       "[Heading2] Variable Formats Not Used:\n[Heading2] \n",
       "  [status] Examining: gone.fm\n"},
      {"book:List Variable Format Usage - By Name", "Guide.mif", "",
       "[Heading1] Guide.mif\n[Heading2] Café\n[Body] Übersicht.fm\n[Heading2] Copyright\n"
       "[Body] ch1.fm\n[Heading2] Edition\n[Body] ch1.fm\n[Heading2] Größe\n[Body] ch2.fm\n"
       "[Heading2] Old Name\n[Body] Übersicht.fm\n[Heading2] Product\n[Body] ch1.fm\n"
       "[Heading2] product\n[Body] ch2.fm\n[Body] \n",
       unopened},
      // System and user formats by name in byte order, FrameRoman decoded.
      {"Generate Variable Format Report", "Übersicht.fm", "",
       "[Heading1] Brand\n[Body] Type: User Variable \n[Body] Definition: X–100 \n[Body] \n"
       "[Heading1] Café\n[Body] Type: User Variable \n[Body] Definition: Espresso \n[Body] \n"
       "[Heading1] Current Page #\n[Body] Type: System Variable \n"
       "[Body] Definition: <$curpagenum> \n[Body] \n"
       "[Heading1] Größe\n[Body] Type: User Variable \n[Body] Definition: XL \n[Body] \n"
       "[Heading1] Obsolete\n[Body] Type: User Variable \n[Body] Definition: None \n[Body] \n"
       "[Heading1] Old Name\n[Body] Type: User Variable \n[Body] Definition: old \n[Body] \n"
       "[Body] \n",
       ""},
      {"Create Variable Format List", "ch1.fm", "--choose 2",
       TableRows(kKeep, {"Copyright", "Edition", "Product", "Obsolete", "product"}),
       "-> 2) All Variable Formats\n"},
      {"book:Create Variable Format List", "Guide.mif", "--choose 0",
       TableRows(kKeep, std::vector<std::string>(10, "")), "-> 0) Empty\n"},
      {"Create Rename Document", "Übersicht.fm", "--choose 1",
       TableRows(kRename, {"Café", "Old Name"}), "-> 1) Variable Formats in Use\n"},
      {"book:Create Rename Document", "Guide.mif", "--choose 2", TableRows(kRename, kBookAll),
       unopened},
      {"About Quillon...", "ch1.fm", "", "",
       "  [Note]\n    | Quillon \n    | Version 1.0 Build 100 (64-bit)\n"},
      {"book:About Quillon...", "Guide.mif", "", "",
       "  [Note]\n    | Quillon \n    | Version 1.0 Build 100 (64-bit)\n"},
  };
  for (const OutputCase &c : cases) {
    SCOPED_TRACE(c.run + " on " + c.files);
    Book book;
    Outcome run = RunRunner("--no-menus --write" + book.Paths(c.files) + " --run '" + c.run + "' " +
                            c.options + " --out " + book.dir + "out");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Has(run, c.printed), "");
    FileMap made = FilesIn(book.dir + "out");
    EXPECT_EQ(made.size(), c.paragraphs.empty() ? 0u : 1u);
    if (!made.empty()) {
      EXPECT_EQ(Paragraphs(made.begin()->second), c.paragraphs);
    }
    ExpectFiles(FilesIn(book.dir), book.originals);
  }
  // "Empty" scans no file.
  Book book;
  Outcome empty = RunRunner("--no-menus" + book.Paths("Guide.mif") +
                            " --run 'book:Create Variable Format List' --choose 0");
  EXPECT_EQ(empty.output.find("[status]"), std::string::npos) << empty.output;
}

// With a template KWOutput.fm in the editor's folder the listings land in it,
// before the template's own last paragraph; a second command writes into the
// same open document, which --out takes again. --write writes back the
// chapter the commands changed, never the template.
TEST(RunnerMif, LeavesTheOutputTemplateAsItWas) {
  const std::string kTemplate =
      "<MIFFile 9.00> # the team's output template\n"
      "<PgfCatalog <Pgf <PgfTag `Heading1'>> <Pgf <PgfTag `Heading2'>> <Pgf <PgfTag `Body'>>>\n"
      "<TextFlow <TFTag `A'> <TFAutoConnect Yes>\n"
      " <Para\n  <PgfTag `Body'>\n  <ParaLine <String `Made by Quillon.'>>\n > # end of Para\n"
      ">\n";
  Book book;
  fs::create_directory(book.dir + "editor");
  std::error_code error;
  fs::create_directory_symlink(QUILLON_ICU_DATA_DIR, book.dir + "editor/icu_data", error);
  book.Put("editor/KWOutput.fm", kTemplate);
  Outcome run =
      RunRunner("--no-menus --host-dir " + book.dir + "editor" + book.Paths("ch1.fm Guide.mif") +
                " --run 'List Variable Format Usage'"
                " --run 'book:List Variable Format Usage - By Name'"
                " --run 'Delete Unused Variable Formats' --write --out " +
                book.dir + "out");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(book.Get("editor/KWOutput.fm"), kTemplate);
  std::string first =
      "[Heading1] ch1.fm\n[Heading2] Variable Formats Used:\n[Body] Copyright\n"
      "[Body] Edition\n[Body] Product\n[Heading2] Variable Formats Not Used:\n"
      "[Body] Obsolete\n[Body] product\n";
  EXPECT_EQ(Paragraphs(book.Get("out/01-list-variable-format-usage.mif")),
            first + "[Body] Made by Quillon.\n");
  EXPECT_EQ(Paragraphs(book.Get("out/02-book-list-variable-format-usage-by-name.mif")),
            first +
                "[Heading1] Guide.mif\n[Heading2] Café\n[Body] Übersicht.fm\n"
                "[Heading2] Copyright\n[Body] ch1.fm\n[Heading2] Edition\n[Body] ch1.fm\n"
                "[Heading2] Größe\n[Body] ch2.fm\n[Heading2] Old Name\n[Body] Übersicht.fm\n"
                "[Heading2] Product\n[Body] ch1.fm\n[Heading2] product\n[Body] ch2.fm\n"
                "[Body] Made by Quillon.\n");
  FileMap expected = book.originals;
  for (const Edit &e : {Drop("ch1.mif", "product", "quillon"), Drop("ch1.mif", "Obsolete", "")})
    expected["ch1.mif"] = Apply(expected["ch1.mif"], e);
  ExpectFiles(FilesIn(book.dir), expected);
}

// A keep list made by Create Variable Format List from the formats in use,
// read back from its MIF file, prunes the book as Delete Unused does.
TEST(RunnerMif, AKeepListItMadePrunesWhatDeleteUnusedDeletes) {
  Book made("-made");
  Outcome listed =
      RunRunner("--no-menus" + made.Paths("Guide.mif") +
                " --run 'book:Create Variable Format List' --choose 1 --out " + made.dir + "out");
  ASSERT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(Paragraphs(made.Get("out/01-book-create-variable-format-list.mif")),
            TableRows(kKeep, kBookUsed));
  made.Put("made.mif", made.Get("out/01-book-create-variable-format-list.mif"));
  Outcome pruned = RunRunner("--no-menus" + made.Paths("Guide.mif made.mif") +
                             " --run 'book:Remove Non-list Variable Formats' --write");
  EXPECT_EQ(pruned.status, 0) << pruned.output;
  Book deleted("-deleted");
  Outcome removed = RunRunner("--no-menus" + deleted.Paths("Guide.mif") +
                              " --run 'book:Delete Unused Variable Formats' --write");
  EXPECT_EQ(removed.status, 0) << removed.output;
  FileMap expected = FilesIn(deleted.dir);
  expected["made.mif"] = made.Get("out/01-book-create-variable-format-list.mif");
  ExpectFiles(FilesIn(made.dir), expected);
  EXPECT_NE(expected["ch1.mif"], deleted.originals["ch1.mif"]);
}

}  // namespace
