// Bad input end to end: odd tables, huge and strange names, books that
// cannot be walked, cancelled boxes, and a host that fails any call. The
// plug-in finishes or stops, never crashes, and never leaves a book file open.
#include "pluginhost.h"
#include "runtime/hostiface.h"

namespace {

using Strings = std::vector<std::string>;

const CommandNumber kBookCommands[] = {
    CommandListUsageBook, CommandListUsageBookIndividual, CommandListUsageBookByName,
    CommandDeleteUnusedBook, CommandCreateKeepListBook, CommandRemoveNonlistBook,
    CommandCreateRenameTableBook, CommandRenameBook,
};
// Every command, the single-document ones first and then the book ones; looping over it runs each
// once against whatever state a test has left behind.
const CommandNumber kAllCommands[] = {
    CommandListUsage, CommandDeleteUnused, CommandCreateKeepList, CommandRemoveNonlist,
    CommandCreateRenameTable, CommandRename, CommandReport, CommandAbout,
    CommandListUsageBook, CommandListUsageBookIndividual, CommandListUsageBookByName,
    CommandDeleteUnusedBook, CommandCreateKeepListBook, CommandRemoveNonlistBook,
    CommandCreateRenameTableBook, CommandRenameBook,
};

// Same fixture shape as the command tests: SetUp starts the plug-in, and Activate makes a document
// active and clears the log so that assertions see only what the next command writes.
struct BadInput : Plugin {
  void SetUp() override { Initialize(); }
  uint32_t Activate(uint32_t id) {
    FmBuildActivate(s, id);
    log.clear();
    return id;
  }
};

// The keep list has extra heading columns, an empty row, rows of several cells and a row whose
// first cell is empty; only the first column is read, so A and D are kept and B and C are removed.
TEST_F(BadInput, OddTablesAreReadCellByCell) {
  uint32_t doc = Activate(OpenDocOf("/x/a.fm", {"A", "B", "C", "D"}, {}));
  uint32_t keep = OpenDocOf("/x/keep.fm", {}, {});
  uint32_t table =
      FmBuildTable(s, keep, "Format A", {{"Formats to Keep", "x", "y"}, {""}, {"A", "B"}, {"", "C"}, {"D"}});
  // A cell of several paragraphs: only the first counts.
  uint32_t lastCell = FmTableCell(s, table, -1, 0);
  // A second paragraph holding C is added to the D cell; C is still removed, because only a cell's
  // first paragraph is read.
  uint32_t more = FmAddParagraph(s, lastCell, "CellBody");
  FmTextLoc after;
  FmAddText(s, keep, FmTextLoc{more, 0}, "C", &after);
  FmHostCommand(host, CommandRemoveNonlist);
  EXPECT_EQ(FormatNames(doc), (Strings{"A", "D"}));

  uint32_t rename = OpenDocOf("/x/rename.fm", {}, {});
  // A rename table without a New Name column gives no new names, so the document keeps the names
  // it had.
  FmBuildTable(s, rename, "Format A", {{"Original Name"}, {"A"}, {"D"}});  // one column
  FmHostCommand(host, CommandRename);
  EXPECT_EQ(FormatNames(doc), (Strings{"A", "D"}));
}

// A 10000-byte name goes through listing, the report, a rename table, renaming and deletion, and
// is neither cut short nor lost.
TEST_F(BadInput, AFormatNameOfTenThousandBytes) {
  std::string huge(10000, 'N');
  uint32_t doc = Activate(OpenDocOf("/x/huge.fm", {huge, "Short"}, {huge}));
  EXPECT_NE(Output(CommandListUsage).find("[Body] " + huge + "\n"), std::string::npos);
  EXPECT_NE(Output(CommandReport).find("[Heading1] " + huge + "\n"), std::string::npos);
  // Index 2 is the third item of the list-type box, which lists every format.
  FmAnswerChoices(s, {2});
  std::vector<uint32_t> before = OpenDocuments();
  FmHostCommand(host, CommandCreateRenameTable);  // a rename table listing it, filled in by the user
  uint32_t list = NewDocuments(before).at(0);
  // Row 1, column 1 is the New Name cell of the first body row; the used name is listed before the
  // unused one, so that row holds the huge name.
  uint32_t second = FmTableCell(s, FmGetId(s, 0, list, FmPropFirstTable), 1, 1);
  FmTextLoc after;
  FmAddText(s, list, FmTextLoc{FmGetId(s, list, second, FmPropFirstParagraph), 0},
            (huge + "2").c_str(), &after);
  FmHostCommand(host, CommandRename);
  EXPECT_EQ(FormatNames(doc), (Strings{huge + "2", "Short"}));
  // Short is the only unused format, so deleting leaves only the renamed one.
  FmHostCommand(host, CommandDeleteUnused);
  EXPECT_EQ(FormatNames(doc), Strings{huge + "2"});
}

// Every byte a FrameRoman name can hold, through listing, list table and pruning.
TEST_F(BadInput, NamesWithEveryFrameRomanByte) {
  // printable holds every byte from 0x20 to 0xFF, and control holds every byte from 0x01 to 0x1F,
  // newline included.
  std::string printable, control;
  for (int c = 0x20; c <= 0xFF; c++) printable += (char)c;
  for (int c = 0x01; c < 0x20; c++) control += (char)c;
  uint32_t doc = Activate(OpenDocOf("/x/bytes.fm", {printable, "Plain"}, {}));
  uint32_t id;
  // The control-character format is added straight through the host and is never used.
  FmAddVariableFormat(s, doc, control.c_str(), "", 0, &id);
  EXPECT_NE(Output(CommandListUsage).find("[Body] " + printable + "\n"), std::string::npos);
  FmAnswerChoices(s, {2});
  FmHostCommand(host, CommandCreateKeepList);  // a keep list of every format
  FmHostCommand(host, CommandRemoveNonlist);
  EXPECT_EQ(FormatNames(doc).size(), 2u);  // "\n" in a name ends its cell's first paragraph
  EXPECT_EQ(FormatNames(doc)[0], printable);
  // Each command then runs once more over these names; the test passes only if none of them
  // crashes.
  for (int32_t command : kAllCommands) FmHostCommand(host, command);
}

TEST_F(BadInput, BooksThatCannotBeWalked) {
  std::string longPath = "/x/" + std::string(5000, 'p') + ".fm";
  // The book has a missing file, a 5000-character path, an empty group, an entry with no path and
  // a second file that does not exist.
  Activate(BookOf("/x/Odd.book", {"/x/missing.fm", longPath, "Empty/", "end", "", "/x/also.fm"}));
  FmAnswerChoices(s, {1});
  // Eight command numbers run in turn, each answering its list box with index 1.
  for (int32_t command : {8, 14, 15, 9, 10, 11, 12, 13}) FmHostCommand(host, command);
  // Console paths are shown in native form, with a Z: drive and backslashes.
  EXPECT_NE(FmConsole(s).find("Could not open file:Z:\\x\\missing.fm\n"), std::string::npos);
  EXPECT_NE(FmConsole(s).find("Could not open file:\n"), std::string::npos);  // a file with no path
  EXPECT_NE(FmConsole(s).find("Could not open file:Z:\\x\\ppp"), std::string::npos);
  // The status line shows what can be shown of each name, and ends cleared.
  EXPECT_NE(log.find("status 0 0: Examining: missing.fm\n"), std::string::npos);
  // An entry with no usable name still gets its status line, with nothing after the colon.
  EXPECT_NE(log.find("status 0 0: Examining: \n"), std::string::npos);
  EXPECT_EQ(FmStatusLines(s).back(), "");
}

TEST_F(BadInput, CancelledListBoxesEndTheCommandAtOnce) {
  Activate(OpenDocOf("/x/a.fm", {"A"}, {"A"}));
  Activate(BookOf("/x/B.book", {}));
  // The book made the active document change, so the single document is made active again for the
  // single-document commands.
  FmBuildActivate(s, OpenDocuments().front());
  // -1 answers every list box as cancelled.
  FmSetChoiceDefault(s, -1);
  for (int32_t command : {CommandCreateKeepList, CommandCreateRenameTable,
                          CommandCreateKeepListBook, CommandCreateRenameTableBook})
    EXPECT_EQ(Output(command), "") << command;
  // One box per command is recorded, so each command asked once and stopped at the cancel.
  EXPECT_EQ(FmChoices(s).size(), 4u);
  EXPECT_EQ(log.find("status"), std::string::npos);  // nothing was scanned
}

// A confirmation the host could not show was never given: nothing is
// deleted, pruned, renamed or saved.
TEST_F(BadInput, AConfirmationThatCannotBeShownCountsAsCancel) {
  struct Failure {
    FmFailureKind kind;
    int32_t code;
  } failures[] = {{FailHresult, (int32_t)E_FAIL}, {FailHresult, HostBusy}, {FailHostError, -99}};
  for (const Failure &f : failures) {
    for (int32_t command : {1, 3, 5, 9, 11, 13}) {
      // Each pair of failure and command starts from a new host, so no document, file or installed
      // failure carries over.
      Restart();
      Initialize();
      uint32_t doc = OpenDocOf("/c/doc.fm", {"A", "B", "C"}, {"A"});
      uint32_t lists = OpenDocOf("/c/lists.fm", {}, {});
      FmBuildTable(s, lists, "Format A", {{"Formats to Keep"}, {"A"}});
      FmBuildTable(s, lists, "Format A", {{"Original Name", "New Name"}, {"B", "B2"}});
      std::string file = Client(FileOf("/c/one.fm", {"A", "B", "X"}, {"X"}).c_str());
      // The stored bytes of the book's file are kept so that any save to it shows up as a change.
      std::string disk = *FmFindFile(s, file.c_str());
      FmBuildActivate(s, BookOf("/c/C.book", {"/c/one.fm"}));
      FmBuildActivate(s, doc);
      // From here on, every alert call fails in the given way.
      FmHostFail(host, HostSlot::Alert::number, f.kind, f.code, -1);
      log.clear();
      FmHostCommand(host, command);
      EXPECT_EQ(FormatNames(doc), (Strings{"A", "B", "C"})) << command << " failing " << f.code;
      EXPECT_EQ(*FmFindFile(s, file.c_str()), disk) << command << " failing " << f.code;
      EXPECT_EQ(log.find("saved"), std::string::npos) << log;
      // The book's file has been closed again and no output document was made; only the two
      // documents opened here remain.
      EXPECT_EQ(OpenDocuments(), (std::vector<uint32_t>{doc, lists})) << command;
    }
  }
}

// A host that fails one kind of call throughout, in each of three ways.
TEST_F(BadInput, AHostThatFailsAnyCall) {
  const int slots[] = {
      HostSlot::SetNotification::number,   HostSlot::DefineMenu::number,
      HostSlot::AddCommandToMenu::number,  HostSlot::AddMenuToMenu::number,
      HostSlot::DefineAndAddMenu::number,  HostSlot::Alert::number,
      HostSlot::ConsolePrint::number,      HostSlot::ChooseFromList::number,
      HostSlot::OpenDocument::number,      HostSlot::SaveDocument::number,
      HostSlot::NewCustomDocument::number, HostSlot::CloseDocument::number,
      HostSlot::RedisplayDocument::number, HostSlot::DeleteObject::number,
      HostSlot::GetNamedObject::number,    HostSlot::AddText::number,
      HostSlot::GetProps::number,          HostSlot::SetProps::number,
      HostSlot::GetInt::number,            HostSlot::SetInt::number,
      HostSlot::GetId::number,             HostSlot::SetId::number,
      HostSlot::GetTextRange::number,      HostSlot::SetTextRange::number,
      HostSlot::GetString::number,         HostSlot::SetString::number,
      HostSlot::GetMetrics::number,        HostSlot::SetMetrics::number,
      HostSlot::GetText::number,           HostSlot::NewTable::number,
      HostSlot::DefineAndAddCommand::number,
  };
  struct Failure {
    FmFailureKind kind;
    int32_t code;
  } failures[] = {{FailHostError, -99}, {FailHresult, (int32_t)E_FAIL}, {FailHresult, HostBusy}};
  for (int slot : slots) {
    for (const Failure &f : failures) {
      Restart();
      // The failure is installed before Initialize, so the plug-in's own start-up meets it as
      // well.
      FmHostFail(host, slot, f.kind, f.code, -1);
      Initialize();
      uint32_t doc = OpenDocOf("/f/doc.fm", {"A", "B"}, {"A"});
      uint32_t keep = OpenDocOf("/f/keep.fm", {}, {});
      FmBuildTable(s, keep, "Format A", {{"Formats to Keep"}, {"A"}});
      FmBuildTable(s, keep, "Format A", {{"Original Name", "New Name"}, {"B", "C"}});
      FileOf("/f/one.fm", {"X", "Y"}, {"X"});
      FmBuildActivate(s, BookOf("/f/F.book", {"/f/one.fm", "/f/gone.fm"}));
      FmBuildActivate(s, doc);
      // Every list box is answered with the third item, so the commands that build lists go on to
      // scan.
      FmSetChoiceDefault(s, 2);
      // A failing close or save can leave a book file open, so the check below is skipped for
      // those two calls.
      bool mayStayOpen =
          slot == HostSlot::CloseDocument::number || slot == HostSlot::SaveDocument::number;
      for (int32_t command : kAllCommands) {
        FmHostCommand(host, command);
        if (mayStayOpen) continue;
        // After each command, none of the open documents may be the book's file one.fm.
        for (uint32_t d : OpenDocuments())
          EXPECT_NE(FmGetString(s, 0, d, FmPropName), Client("/f/one.fm"))
              << "slot " << slot << " failing " << f.code << ", command " << command;
      }
    }
  }
}

}  // namespace
