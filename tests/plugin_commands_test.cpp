// The sixteen commands end to end through the loaded plug-in: their output
// documents, the documents they change or leave alone, the book walk's
// status lines and console lines.
#include "pluginhost.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

using Strings = std::vector<std::string>;

// SetUp starts the plug-in; Activate makes a document active and clears the log so that assertions
// see only the next command's host calls.
struct Commands : Plugin {
  void SetUp() override { Initialize(); }
  uint32_t Activate(uint32_t id) {
    FmBuildActivate(s, id);
    log.clear();
    return id;
  }
  // Reopens a file as the host has it on disk now, under another name.
  Strings FormatsOnDisk(const char *native) {
    // The copy is stored under a new name so that FmOpen reads the bytes on disk and not a
    // document that is already open under the original name.
    std::string check = Client(native) + ".check";
    FmStoreFile(s, check.c_str(), *FmFindFile(s, Client(native).c_str()));
    uint32_t doc;
    // A non-zero return from FmOpen means the copy could not be read, and the result is then the
    // single string "unreadable".
    if (FmOpen(s, check.c_str(), &doc)) return {"unreadable"};
    Strings names = FormatNames(doc);
    FmClose(s, doc);
    return names;
  }
};

// ---- Listing -------------------------------------------------------------------------------

TEST_F(Commands, UsageOfOneDocument) {
  // A leading * makes Page Count a system format. It is in neither list, and both lists sort by
  // byte value, so Foo comes before beta and Alpha before foo.
  Activate(OpenDocOf("/c/ch1.fm", {"zeta", "Alpha", "beta", "Foo", "foo", "*Page Count"},
                     {"beta", "Foo", "Page Count"}));
  EXPECT_EQ(Output(CommandListUsage),
            "[Heading1] ch1.fm\n"
            "[Heading2] Variable Formats Used:\n"
            "[Body] Foo\n"
            "[Body] beta\n"
            "[Heading2] Variable Formats Not Used:\n"
            "[Body] Alpha\n"
            "[Body] foo\n"
            "[Body] zeta\n"
            "[Body] \n");
  // Listing one document makes no status, alert or save calls and leaves the source document
  // unmodified.
  EXPECT_EQ(log, "");
  EXPECT_FALSE(FmIsModified(s, FmActiveDocument(s)));
}

TEST_F(Commands, UsageOfADocumentWithoutUserFormats) {
  Activate(OpenDocOf("/c/sys.fm", {"*Page Count"}, {"Page Count"}));
  EXPECT_EQ(Output(CommandListUsage),
            "[Heading1] sys.fm\n"
            "[Heading2] Variable Formats Used:\n"
            "[Heading2] Variable Formats Not Used:\n"
            "[Heading2] \n");  // the paragraph that was last keeps the format last applied
}

struct BookListing : Commands {
  // The first file uses X; the second defines X without using it.
  void SetUp() override {
    // The base SetUp runs first so that the plug-in exists before the files are built.
    Commands::SetUp();
    FileOf("/b/one.fm", {"X", "Only"}, {"X"});
    FileOf("/b/two.fm", {"X", "Y", "Z"}, {"Y"});
    Activate(BookOf("/b/Manual.book", {"/b/one.fm", "/b/two.fm"}));
  }
};

TEST_F(BookListing, Merged) {
  // X counts as used because one file uses it, even though two.fm only defines it; Only and Z are
  // used nowhere.
  EXPECT_EQ(Output(CommandListUsageBook),
            "[Heading1] Manual.book\n"
            "[Heading2] Variable Formats Used:\n"
            "[Body] X\n"
            "[Body] Y\n"
            "[Heading2] Variable Formats Not Used:\n"
            "[Body] Only\n"
            "[Body] Z\n"
            "[Body] \n");
  // Each file gets one status line while it is scanned, and the status line is cleared at the end.
  EXPECT_EQ(log,
            "status 0 0: Examining: one.fm\n"
            "status 0 0: Examining: two.fm\n"
            "status 0 0: \n");
  EXPECT_EQ(OpenDocuments().size(), 1u);  // only the output is left open
}

TEST_F(BookListing, Individual) {
  // Each file gets its own section, so X appears as used in one.fm and as not used in two.fm.
  EXPECT_EQ(Output(CommandListUsageBookIndividual),
            "[Heading1] Manual.book\n"
            "[Heading1] one.fm\n"
            "[Heading2] Variable Formats Used:\n"
            "[Body] X\n"
            "[Heading2] Variable Formats Not Used:\n"
            "[Body] Only\n"
            "[Heading1] two.fm\n"
            "[Heading2] Variable Formats Used:\n"
            "[Body] Y\n"
            "[Heading2] Variable Formats Not Used:\n"
            "[Body] X\n"
            "[Body] Z\n"
            "[Body] \n");
}

TEST_F(BookListing, ByName) {
  // Only names that are used get a heading; unused names such as Only and Z are left out.
  EXPECT_EQ(Output(CommandListUsageBookByName),
            "[Heading1] Manual.book\n"
            "[Heading2] X\n"
            "[Body] one.fm\n"
            "[Heading2] Y\n"
            "[Body] two.fm\n"
            "[Body] \n");
  EXPECT_EQ(log,  // one walk, whatever the number of names
            "status 0 0: Examining: one.fm\nstatus 0 0: Examining: two.fm\nstatus 0 0: \n");
}

// Names used in several files, names that differ only in case, a file that
// is missing, one that cannot be read, one listed twice, one in a group, and
// one whose path is too long to give a file name (shown as "Untitled").
TEST_F(Commands, ByNameListsEachUsedNameWithTheFilesThatUseItInWalkOrder) {
  // This path is too long to give a file name, so its entry appears as Untitled.
  const std::string deep = "/n/" + std::string(4200, 'd') + ".fm";
  // a.fm is listed twice in the book, so each name it uses shows a.fm twice, once per entry, even
  // though Title is used twice within the file itself.
  FileOf("/n/a.fm", {"Title", "title", "Chapter", "Unused"}, {"Title", "Chapter", "Title"});
  // b.fm defines Chapter without using it, so it is not listed under Chapter.
  FileOf("/n/b.fm", {"title", "Chapter", "Part"}, {"title", "Part"});
  FileOf("/n/c.fm", {"Part", "*Page Count"}, {"Part", "Page Count"});
  FileOf(deep.c_str(), {"Chapter"}, {"Chapter"});
  // The file exists but is not a document, so opening it fails with a host error.
  FmBuildFileText(s, "/n/bad.fm", "not a document\n");
  Activate(BookOf("/n/N.book", {"/n/a.fm", "/n/gone.fm", "/n/b.fm", "Part/", "/n/c.fm",
                                "/n/bad.fm", "end", deep.c_str(), "/n/a.fm"}));
  // Headings sort by byte value, so Title comes before title, and the system format Page Count is
  // never listed.
  EXPECT_EQ(Output(CommandListUsageBookByName),
            "[Heading1] N.book\n"
            "[Heading2] Chapter\n"
            "[Body] a.fm\n"
            "[Body] Untitled\n"
            "[Body] a.fm\n"
            "[Heading2] Part\n"
            "[Body] b.fm\n"
            "[Body] c.fm\n"
            "[Heading2] Title\n"
            "[Body] a.fm\n"
            "[Body] a.fm\n"
            "[Heading2] title\n"
            "[Body] b.fm\n"
            "[Body] \n");
  // Every book file opened for the scan is closed again; only the output remains.
  EXPECT_EQ(OpenDocuments().size(), 1u);
  // One walk: each file shown once, each one that cannot be opened or read
  // reported once.
  EXPECT_EQ(log,
            "status 0 0: Examining: a.fm\n"
            "console 0 0: Could not open file:\n"
            "console 0 0: Z:\\n\\gone.fm\n"
            "console 0 0: \n\n"
            "status 0 0: Examining: gone.fm\n"
            "status 0 0: Examining: b.fm\n"
            "status 0 0: Examining: c.fm\n"
            "open failed -12 0: bad.fm is not a MIF file\n"
            "console 0 0: Could not open file:\n"
            "console 0 0: Z:\\n\\bad.fm\n"
            "console 0 0: \n\n"
            "status 0 0: Examining: bad.fm\n"
            "status 0 0: Examining: \n"
            "status 0 0: Examining: a.fm\n"
            "status 0 0: \n");
}

TEST_F(Commands, TheBookWalkGoesThroughNestedContainersAndReportsWhatItCannotOpen) {
  for (const char *f : {"/w/A.fm", "/w/B.fm", "/w/C.fm", "/w/D.fm"}) FileOf(f, {"F"}, {});
  Activate(BookOf("/w/Nested.book", {"/w/A.fm", "Part/", "/w/B.fm", "Sub/", "/w/C.fm", "end",
                                     "/w/gone.fm", "end", "Empty/", "end", "/w/D.fm"}));
  // Only the start is compared, to show that the walk reached A.fm inside the nested groups.
  EXPECT_EQ(Output(CommandListUsageBookIndividual).substr(0, 40), "[Heading1] Nested.book\n[Heading1] A.fm\n[");
  EXPECT_EQ(log,
            "status 0 0: Examining: A.fm\n"
            "status 0 0: Examining: B.fm\n"
            "status 0 0: Examining: C.fm\n"
            "console 0 0: Could not open file:\n"
            "console 0 0: Z:\\w\\gone.fm\n"
            "console 0 0: \n\n"
            "status 0 0: Examining: gone.fm\n"
            "status 0 0: Examining: D.fm\n"
            "status 0 0: \n");
  // The three console calls in the log reach the host console as one line.
  EXPECT_EQ(FmConsole(s), "Could not open file:Z:\\w\\gone.fm\n");
}

TEST_F(Commands, AnUnopenableFileStillGetsItsSection) {
  // The book holds only a file that does not exist, yet the output still has a section for it.
  Activate(BookOf("/w/Lost.book", {"/w/gone.fm"}));
  EXPECT_EQ(Output(CommandListUsageBookIndividual),
            "[Heading1] Lost.book\n"
            "[Heading1] Untitled\n"
            "[Heading2] Variable Formats Used:\n"
            "[Heading2] Variable Formats Not Used:\n"
            "[Heading2] \n");
}

TEST_F(Commands, BookCommandsWithoutABookWorkOnNoFiles) {
  // With no book active there are no files to scan, so only the empty headings are written.
  EXPECT_EQ(Output(CommandListUsageBook),
            "[Heading1] \n"
            "[Heading2] Variable Formats Used:\n"
            "[Heading2] Variable Formats Not Used:\n"
            "[Heading2] \n");
  EXPECT_EQ(Output(CommandListUsageBookByName), "[Heading1] \n[Heading1] \n");
  Activate(BookOf("/w/Empty.book", {}));
  // An empty book still asks for confirmation, but no output document is made.
  EXPECT_EQ(Output(CommandDeleteUnusedBook), "");
  EXPECT_EQ(log,
            "status 0 0: \n"
            "alert 1 0: Are you sure you want to delete unused variable formats for all files in "
            "the book?\n"
            "status 0 0: \n");
}

// ---- Deleting ----------------------------------------------------------------------------------

TEST_F(Commands, DeleteUnusedFormatsOfADocument) {
  uint32_t doc = Activate(OpenDocOf("/d/a.fm", {"Used", "Foo", "foo", "*Page Count"}, {"Used", "foo"}));
  // Answering 1 declines the first alert; later alerts take the default answer 0, which confirms.
  FmAnswerAlerts(s, {1});
  EXPECT_EQ(Output(CommandDeleteUnused), "");
  EXPECT_EQ(FormatNames(doc), (Strings{"Used", "Foo", "foo", "Page Count"}));
  FmHostCommand(host, CommandDeleteUnused);
  // Names are matched with case, so Foo is deleted while the used foo stays; the system format
  // stays too.
  EXPECT_EQ(FormatNames(doc), (Strings{"Used", "foo", "Page Count"}));
  EXPECT_EQ(log,
            "alert 1 1: Are you sure you want to delete unused variable formats?\n"
            "alert 1 0: Are you sure you want to delete unused variable formats?\n");
  EXPECT_EQ(OpenDocuments(), std::vector<uint32_t>{doc});  // not saved, no output
  EXPECT_TRUE(FmIsModified(s, doc));
}

// Shared is used in A.fm, so it is kept in B.fm as well; OnlyA and Nowhere are used nowhere and
// go.
TEST_F(Commands, DeleteUnusedFormatsOfABookJudgedOverTheWholeBook) {
  FileOf("/d/A.fm", {"Shared", "OnlyA"}, {"Shared"});
  FileOf("/d/B.fm", {"Shared", "Nowhere", "UsedB"}, {"UsedB"});
  FileOf("/d/C.fm", {"Kept"}, {"Kept"});
  Activate(BookOf("/d/Book.book", {"/d/A.fm", "/d/B.fm", "/d/C.fm"}));
  FmAnswerAlerts(s, {1});
  FmHostCommand(host, CommandDeleteUnusedBook);  // declined: every file opened and closed once, nothing saved
  // The whole book is scanned before the alert is shown, so even a declined run opens every file.
  EXPECT_EQ(log,
            "status 0 0: Examining: A.fm\nstatus 0 0: Examining: B.fm\n"
            "status 0 0: Examining: C.fm\nstatus 0 0: \n"
            "alert 1 1: Are you sure you want to delete unused variable formats for all files in "
            "the book?\n");
  log.clear();
  // The second run takes the default answer and confirms.
  FmHostCommand(host, CommandDeleteUnusedBook);
  EXPECT_EQ(FormatsOnDisk("/d/A.fm"), Strings{"Shared"});
  EXPECT_EQ(FormatsOnDisk("/d/B.fm"), (Strings{"Shared", "UsedB"}));
  EXPECT_EQ(FormatsOnDisk("/d/C.fm"), Strings{"Kept"});
  EXPECT_NE(log.find("status 0 0: Removing Unused Formats: C.fm\nsaved 0 0: Z:\\d\\C.fm\n"),
            std::string::npos)
      << log;  // saved although nothing went
  // After the run every book file is closed, and no output document is made.
  EXPECT_TRUE(OpenDocuments().empty());
}

// ---- Keep list -------------------------------------------------------------------------------

struct KeepList : Commands {
  uint32_t doc = 0;
  void SetUp() override {
    Commands::SetUp();
    // One used format, two unused ones and a system format, which no list ever shows.
    doc = Activate(OpenDocOf("/k/a.fm", {"zeta", "Alpha", "beta", "*Page Count"}, {"beta"}));
  }
};

TEST_F(KeepList, CreateTheListInEachForm) {
  // The list-type index chosen, and the start of the table that choice should produce.
  struct Case {
    int32_t choice;
    const char *table;
  } cases[] = {
      {0,
       "[Body] [table]\n"
       "  table \"Format A\": 1 heading, 10 body, 0 footing rows; column widths 144pt\n"
       "    | Formats to Keep |\n"
       "    |-----------------|\n"},
      {1,
       "[Body] [table]\n"
       "  table \"Format A\": 1 heading, 1 body, 0 footing rows; column widths 144pt\n"
       "    | Formats to Keep |\n"
       "    |-----------------|\n"
       "    | beta            |\n"},
      {2,
       "[Body] [table]\n"
       "  table \"Format A\": 1 heading, 3 body, 0 footing rows; column widths 144pt\n"
       "    | Formats to Keep |\n"
       "    |-----------------|\n"
       "    | beta            |\n"
       "    | Alpha           |\n"
       "    | zeta            |\n"},
  };
  for (const Case &c : cases) {
    FmAnswerChoices(s, {c.choice});
    std::string out = Output(CommandCreateKeepList);
    // Only the start of the output is compared, since more follows the table.
    EXPECT_EQ(out.substr(0, strlen(c.table)), c.table) << c.choice;
    EXPECT_EQ(FmChoices(s).back().title, "Choose a list type");
    EXPECT_EQ(FmChoices(s).back().items,
              (Strings{"Empty", "Variable Formats in Use", "All Variable Formats"}));
    // The box opens with no item selected.
    EXPECT_EQ(FmChoices(s).back().defaultIndex, -1);
  }
  // -1 cancels the box.
  FmAnswerChoices(s, {-1});
  EXPECT_EQ(Output(CommandCreateKeepList), "");  // cancelled: nothing made
}

TEST_F(KeepList, AnEmptyUsedListGetsOneEmptyRowForEachChoice) {
  uint32_t none = Activate(OpenDocOf("/k/none.fm", {"B", "A"}, {}));
  (void)none;
  FmAnswerChoices(s, {1});
  EXPECT_NE(Output(CommandCreateKeepList).find("1 heading, 1 body"), std::string::npos);
  FmAnswerChoices(s, {2});
  std::string all = Output(CommandCreateKeepList);
  // The names come out sorted as A, B, and the empty used part still takes a blank row, giving
  // three body rows.
  EXPECT_NE(all.find("1 heading, 3 body"), std::string::npos);
  EXPECT_NE(all.find("| A               |\n    | B               |\n    |                 |"),
            std::string::npos)
      << all;
}

TEST_F(KeepList, TheBookFormScansEveryFileAndNoneForEmpty) {
  FileOf("/k/one.fm", {"X", "W"}, {"X"});
  FileOf("/k/two.fm", {"Y"}, {"Y"});
  Activate(BookOf("/k/K.book", {"/k/one.fm", "/k/two.fm"}));
  FmAnswerChoices(s, {0});
  Output(CommandCreateKeepListBook);
  // The Empty choice builds the table without opening any file, so no status line appears.
  EXPECT_EQ(log.find("status"), std::string::npos);  // "Empty" opens no file
  FmAnswerChoices(s, {2});
  log.clear();
  std::string all = Output(CommandCreateKeepListBook);
  // Used names come first, X then Y, and the unused W follows.
  EXPECT_NE(all.find("| X               |\n    | Y               |\n    | W               |"),
            std::string::npos)
      << all;
  // Only the log from its first status line on is compared.
  EXPECT_EQ(log.substr(log.find("status")),
            "status 0 0: Examining: one.fm\nstatus 0 0: Examining: two.fm\nstatus 0 0: \n");
}

TEST_F(KeepList, RemoveWhatTheListDoesNotName) {
  FmAnswerAlerts(s, {});
  FmHostCommand(host, CommandRemoveNonlist);
  // Without a keep-list table the command shows a kind-3 alert and changes nothing.
  EXPECT_EQ(log, "alert 3 0: The list of variable formats to keep could not be found.\n");
  uint32_t list = OpenDocOf("/k/keep.fm", {}, {});
  // zeta sits only in the Notes column, and "beta " has a trailing space, so neither one matches.
  // Only Alpha counts, and even the used beta is removed.
  FmBuildTable(s, list, "Format A", {{"Formats to Keep", "Notes"}, {"Alpha", "zeta"}, {"beta "}});
  log.clear();
  FmAnswerAlerts(s, {1});
  FmHostCommand(host, CommandRemoveNonlist);
  // The first run was declined, so every name is still there.
  EXPECT_EQ(FormatNames(doc), (Strings{"zeta", "Alpha", "beta", "Page Count"}));
  FmHostCommand(host, CommandRemoveNonlist);
  EXPECT_EQ(log,
            "alert 1 1: Are you sure you want to keep only the variable formats listed?\n"
            "alert 1 0: Are you sure you want to keep only the variable formats listed?\n");
  // The system format is submitted too; the host refuses to delete it.
  EXPECT_EQ(FormatNames(doc), (Strings{"Alpha", "Page Count"}));
  EXPECT_TRUE(FmIsModified(s, doc));
}

// Every file is pruned, saved and closed; the keep list, itself a file of
// the book, is passed over, and the files after it read a live table.
TEST_F(KeepList, RemoveAcrossABookThatHoldsItsOwnKeepList) {
  // Both formats in one.fm are unused, so only the list decides what stays.
  FileOf("/k/one.fm", {"Keep", "Drop"}, {});
  uint32_t list = OpenDocOf("/k/keep.fm", {"Drop", "Keep"}, {});
  FmBuildTable(s, list, "Format A", {{"Formats to Keep"}, {"Keep"}});
  // The keep list is closed and then opened again below, as the user's own document.
  FmBuildClose(s, list);
  FileOf("/k/two.fm", {"Drop", "Keep"}, {});
  uint32_t mine;
  // Two book files are opened by the user before the command runs; FmOpen returns 0 on success.
  ASSERT_EQ(FmOpen(s, Client("/k/two.fm").c_str(), &mine), 0);
  ASSERT_EQ(FmOpen(s, Client("/k/keep.fm").c_str(), &list), 0);
  Activate(BookOf("/k/K.book", {"/k/one.fm", "/k/keep.fm", "/k/two.fm"}));
  FmHostCommand(host, CommandRemoveNonlistBook);
  // The alert comes first, and a book walk follows it. The keep list gets a status line but is
  // neither changed nor saved.
  EXPECT_EQ(log,
            "alert 1 0: Are you sure you want to keep only the variable formats listed?\n"
            "status 0 0: Processing: one.fm\n"
            "saved 0 0: Z:\\k\\one.fm\n"
            "status 0 0: Processing: keep.fm\n"
            "status 0 0: Processing: two.fm\n"
            "saved 0 0: Z:\\k\\two.fm\n"
            "status 0 0: \n");
  // one.fm was pruned to the names in the keep list.
  EXPECT_EQ(FormatsOnDisk("/k/one.fm"), Strings{"Keep"});
  EXPECT_EQ(FormatNames(list), (Strings{"Drop", "Keep"}));  // untouched, still open
  EXPECT_EQ(FormatsOnDisk("/k/two.fm"), Strings{"Keep"});
  EXPECT_EQ(OpenDocuments(), (std::vector<uint32_t>{doc, mine, list}));  // the user's stay open
}

// ---- Rename --------------------------------------------------------------------------------------

TEST_F(Commands, CreateTheRenameDocument) {
  Activate(OpenDocOf("/r/a.fm", {"Old", "Unused"}, {"Old"}));
  FmAnswerChoices(s, {2});
  // A two-column table, 144pt each, with a row per format and every New Name cell left blank.
  EXPECT_EQ(Output(CommandCreateRenameTable),
            "[Body] [table]\n"
            "  table \"Format A\": 1 heading, 2 body, 0 footing rows; column widths 144pt 144pt\n"
            "    | Original Name | New Name |\n"
            "    |---------------|----------|\n"
            "    | Old           |          |\n"
            "    | Unused        |          |\n");
  FileOf("/r/one.fm", {"B"}, {"B"});
  Activate(BookOf("/r/R.book", {"/r/one.fm"}));
  FmAnswerChoices(s, {1});
  // The book form with choice 1 lists the used B from one.fm.
  EXPECT_NE(Output(CommandCreateRenameTableBook).find("    | B             |          |\n"), std::string::npos);
}

TEST_F(Commands, RenameFromTheTable) {
  uint32_t doc = Activate(OpenDocOf("/r/a.fm", {"Old", "Other", "Blank"}, {"Old"}));
  FmHostCommand(host, CommandRename);
  // With no rename table, a kind-3 alert is shown and nothing is renamed.
  EXPECT_EQ(log, "alert 3 0: The list of variable formats to convert could not be found.\n");
  uint32_t list = OpenDocOf("/r/list.fm", {}, {});
  // Old is listed twice and still ends as New. Blank has an empty new name and keeps its own name.
  // "Other " has a trailing space, so it does not match Other.
  FmBuildTable(s, list, "Format A",
               {{"Original Name", "New Name"}, {"Old", "New"}, {"Old", "Later"}, {"Blank", ""},
                {"Other ", "X"}});
  FmAnswerAlerts(s, {1});
  log.clear();
  FmHostCommand(host, CommandRename);
  FmHostCommand(host, CommandRename);
  EXPECT_EQ(log,
            "alert 1 1: Are you sure you want to rename the variable formats?\n"
            "alert 1 0: Are you sure you want to rename the variable formats?\n");
  EXPECT_EQ(FormatNames(doc), (Strings{"New", "Other", "Blank"}));
  // The variable in the body now shows the renamed format.
  EXPECT_EQ(Describe(doc), "[Body] <New>\n");  // variables follow their format
}

TEST_F(Commands, RenameAcrossABookSavesEveryFile) {
  FileOf("/r/one.fm", {"Old"}, {"Old"});
  FileOf("/r/two.fm", {"Unrelated"}, {});
  uint32_t list = OpenDocOf("/r/list.fm", {}, {});
  FmBuildTable(s, list, "Format A", {{"Original Name", "New Name"}, {"Old", "New"}});
  Activate(BookOf("/r/R.book", {"/r/one.fm", "/r/two.fm"}));
  FmAnswerAlerts(s, {1});
  FmHostCommand(host, CommandRenameBook);
  // Declined: the alert is the only call logged, and no file is opened.
  EXPECT_EQ(log, "alert 1 1: Are you sure you want to rename the variable formats for all files "
                 "in the book?\n");
  log.clear();
  FmHostCommand(host, CommandRenameBook);
  // Confirmed: each file is processed and saved, even two.fm, which has nothing to rename.
  EXPECT_EQ(log,
            "alert 1 0: Are you sure you want to rename the variable formats for all files in "
            "the book?\n"
            "status 0 0: Processing: one.fm\nsaved 0 0: Z:\\r\\one.fm\n"
            "status 0 0: Processing: two.fm\nsaved 0 0: Z:\\r\\two.fm\n"
            "status 0 0: \n");
  EXPECT_EQ(FormatsOnDisk("/r/one.fm"), Strings{"New"});
}

// ---- Report ------------------------------------------------------------------------------------

TEST_F(Commands, TheReport) {
  uint32_t doc = OpenDocOf("/rep/a.fm", {"beta", "*Page Count"}, {});
  uint32_t beta = FmGetId(s, 0, doc, FmPropFirstVariableFormat);
  // beta gets an empty definition, which the report shows as None.
  FmSetValue(s, doc, beta, FmPropVariableFormatDefinition, FmStringValue(""));
  Activate(doc);
  // The report sorts by byte value, so Page Count comes before beta; the system format shows its
  // definition def.
  EXPECT_EQ(Output(CommandReport),
            "[Heading1] Page Count\n"
            "[Body] Type: System Variable \n"
            "[Body] Definition: def \n"
            "[Body] \n"
            "[Heading1] beta\n"
            "[Body] Type: User Variable \n"
            "[Body] Definition: None \n"
            "[Body] \n"
            "[Body] \n");
}

// ---- The documents the user already had ------------------------------------------------------------

TEST_F(Commands, AFileTheUserHadOpenWithChangesIsNotClosed) {
  FileOf("/o/one.fm", {"A", "B"}, {"A"});
  uint32_t mine;
  ASSERT_EQ(FmOpen(s, Client("/o/one.fm").c_str(), &mine), 0);
  // The user's file gets text that has not been saved and is marked as modified before the book
  // commands run.
  FmBuildParagraph(s, mine, "Body", "my unsaved words");
  FmMarkModified(s, mine);
  Activate(BookOf("/o/O.book", {"/o/one.fm"}));
  // Listing leaves the user's file open and still modified.
  Output(CommandListUsageBook);
  ASSERT_TRUE(FmFindDoc(s, mine));
  EXPECT_TRUE(FmIsModified(s, mine));
  FmHostCommand(host, CommandDeleteUnusedBook);  // saving walk: saved with the command's change, still open
  ASSERT_TRUE(FmFindDoc(s, mine));
  EXPECT_EQ(FormatNames(mine), Strings{"A"});
  EXPECT_FALSE(FmIsModified(s, mine));
  // The save keeps the user's unsaved words as well as the deletion of B.
  EXPECT_NE(FmFindFile(s, Client("/o/one.fm").c_str())->find("my unsaved words"), std::string::npos);
}

// ---- Saves that cannot be made ------------------------------------------------------------------

// Points ICU at no converter data while alive, as an editor without its own
// would; what was set before comes back.
struct NoConverterData {
  std::string before;
  NoConverterData() {
    const char *set = IcuGetDataDirectory();
    // A null directory is stored as "", so the destructor always has a string to restore.
    before = set ? set : "";
    IcuSetDataDirectory("");  // the plug-in then takes the host's, which has none
  }
  ~NoConverterData() { IcuSetDataDirectory(before.c_str()); }
  // A converter this process has loaded once stays loaded whatever the directory.
  static bool ConverterLoaded() {
    char *converted = ProcessEncodingToUtf8("\x8E");
    // A non-empty result means a converter could be found for the byte.
    bool loaded = StrLength(converted) != 0;
    MemFree(converted);
    return loaded;
  }
};

// A book file whose name the host cannot be given is not saved: it stays
// open with its changes, the console names it and says why, and the walk
// goes on with the next file.
TEST_F(Commands, AFileThatCannotBeSavedIsNamedOnTheConsole) {
  // ICU is pointed at no data before anything converts, and the host directory is pointed at a
  // place with no data either.
  NoConverterData none;
  s->hostDirectory = "/nowhere";
  // The skip is needed because a converter loaded earlier stays loaded whatever the directory, and
  // the save would then succeed.
  if (NoConverterData::ConverterLoaded()) GTEST_SKIP() << "the converter is loaded in this process";
  const char *accented = "/s/caf\x8E.fm";  // e acute in FrameRoman
  FileOf(accented, {"Old"}, {});
  FileOf("/s/plain.fm", {"Old"}, {});
  uint32_t list = OpenDocOf("/s/list.fm", {}, {});
  FmBuildTable(s, list, "Format A", {{"Original Name", "New Name"}, {"Old", "New"}});
  Activate(BookOf("/s/S.book", {accented, "/s/plain.fm"}));
  FmHostCommand(host, 13);
  // The name that cannot be converted is shown with its byte escaped as %X8E, followed by the
  // reason.
  EXPECT_EQ(s->console,
            "Could not save file:Z:\\s\\caf%X8E.fm (its name cannot be converted to UTF-8)\n");
  EXPECT_NE(log.find("saved 0 0: Z:\\s\\plain.fm\n"), std::string::npos) << log;
  EXPECT_EQ(FormatsOnDisk("/s/plain.fm"), Strings{"New"});
  // The accented file's disk copy still has the old name, because it was never saved.
  EXPECT_EQ(FormatsOnDisk(accented), Strings{"Old"});
  std::vector<uint32_t> open = OpenDocuments();
  // Only the list and the unsaved book file are left open.
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0], list);
  EXPECT_EQ(FmGetString(s, 0, open[1], FmPropName), Client(accented));
  EXPECT_EQ(FormatNames(open[1]), Strings{"New"});
  // The file that could not be saved keeps the renamed format as an unsaved change.
  EXPECT_TRUE(FmIsModified(s, open[1]));
}

}  // namespace
