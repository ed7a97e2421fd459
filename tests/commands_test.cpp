// Command dispatch: the document or book that another client names for the
// next command, and the closing step (pending ids cleared, the return flag
// set) that a command ends with or, at its three early exits, skips.
#include "tools/commands.h"

#include <algorithm>
#include <map>

#include "runtime/callbacks.h"
#include "toolhost.h"
#include "tools/hostdoc.h"

namespace {

using Strings = std::vector<std::string>;

// What an id message names.
enum Named { Nothing, DocA, DocB, BookT, BookU, AMenu, NoSuchId, Negative };

struct Dispatch : ToolHost {
  uint32_t a = 0, b = 0, lists = 0, bookT = 0, bookU = 0, menu = 0;

  // A fresh session: documents a (active) and b, each with a used and an
  // unused format; a document holding a keep list and a rename table (unless
  // left out); books T (active) and U of one closed file each, like a and b.
  void Scene(bool withLists = true) {
    ClientState.interfaces[HostApi0] = nullptr;
    FmHostFree(host);
    FmSessionFree(s);
    s = FmSessionNew(nullptr);
    host = FmHostNew(s);
    ClientState.interfaces[HostApi0] = FmHostObject(host);
    a = Document("/t/a.fm");
    b = Document("/t/b.fm");
    if (withLists) {
      lists = FmBuildDocument(s, "/t/lists.fm");
      FmBuildTable(s, lists, "Format A", {{"Formats to Keep"}, {"Used"}});
      FmBuildTable(s, lists, "Format A", {{"Original Name", "New Name"}, {"Unused", "Renamed"}});
    }
    FmBuildClose(s, Document("/t/one.fm"));
    FmBuildClose(s, Document("/t/two.fm"));
    bookT = FmBuildBook(s, "/t/T.book");
    FmBuildFile(s, bookT, 0, "/t/one.fm");
    bookU = FmBuildBook(s, "/t/U.book");
    FmBuildFile(s, bookU, 0, "/t/two.fm");
    FmGetNamedObject(s, 0, FmKindMenu, "!MakerMainMenu", &menu);
    FmBuildActivate(s, a);
    FmBuildActivate(s, bookT);
  }
  uint32_t Document(const char *path) {
    uint32_t doc = FmBuildDocument(s, path);
    FmBuildVariableFormat(s, doc, "Used", "def");
    FmBuildVariableFormat(s, doc, "Unused", "def");
    FmBuildParagraph(s, doc, "Body", "{Used}");
    FmFindDoc(s, doc)->data->modified = false;
    return doc;
  }
  int Has(uint32_t doc, const char *format) {
    Strings names = FormatNames(doc);
    return (int)std::count(names.begin(), names.end(), format);
  }
  int32_t Id(Named named) {
    const int32_t ids[] = {0, (int32_t)a, (int32_t)b, (int32_t)bookT, (int32_t)bookU,
                           (int32_t)menu, 99999, -(int32_t)b};
    return ids[named];
  }
  // Sends what another client would: the ids, then the command by number.
  void Run(Named doc, Named book, int32_t command) {
    if (doc) ClientNotify(NoteClientMessage, 0, ("SetDocId " + std::to_string(Id(doc))).c_str(), 0);
    if (book)
      ClientNotify(NoteClientMessage, 0, ("SetBookId " + std::to_string(Id(book))).c_str(), 0);
    ClientState.returnFlag = 0;
    ClientCommand(command);
  }
  // The user's documents and every file on the host's disk.
  std::string UserState() {
    std::string out;
    for (uint32_t doc : {a, b, lists}) {
      if (!FmFindDoc(s, doc)) continue;
      out += FmFind(s, doc)->name + ":";
      for (const std::string &name : FormatNames(doc)) out += " " + name;
      out += FmFindDoc(s, doc)->data->modified ? " (modified)\n" : "\n";
    }
    for (const auto &file : std::map<std::string, std::string>(s->files.begin(), s->files.end()))
      out += file.first + "\n" + file.second;
    return out;
  }
  std::string Line(const char *message, int32_t id, const char *kind) {
    return std::string(message) + " " + std::to_string(id) + " names no open " + kind +
           "; the command was not run.\n";
  }
};

TEST_F(Dispatch, PendingIdsAreHonouredOnlyWhenTheyNameAnOpenDocumentOrBook) {
  // NamesNothing: nothing but a console line, then the closing step.
  enum Exit { NamesNothing, Closes, KeepsIds };
  enum Setting { Plain, NoActiveDocument, NoLists, Declines, CancelsTheList, NoInsertionPoint };
  struct Case {
    const char *what;
    Named doc, book;
    int32_t command;
    Setting setting;
    Exit exit;
  } cases[] = {
      // An id that names nothing open stops the command, on either side.
      {"no such document, listing", NoSuchId, Nothing, 2, Plain, NamesNothing},
      {"no such document, rename", NoSuchId, Nothing, 1, Plain, NamesNothing},
      {"no such document, delete", NoSuchId, Nothing, 3, Plain, NamesNothing},
      {"no such document, prune", NoSuchId, Nothing, 5, Plain, NamesNothing},
      {"a negative document id", Negative, Nothing, 3, Plain, NamesNothing},
      {"a book's id as a document", BookT, Nothing, 3, Plain, NamesNothing},
      {"no such document, none active", NoSuchId, Nothing, 3, NoActiveDocument, NamesNothing},
      {"no such book, listing", Nothing, NoSuchId, 8, Plain, NamesNothing},
      {"no such book, delete", Nothing, NoSuchId, 9, Plain, NamesNothing},
      {"no such book, prune", Nothing, NoSuchId, 11, Plain, NamesNothing},
      {"no such book, rename", Nothing, NoSuchId, 13, Plain, NamesNothing},
      {"a document's id as a book", Nothing, DocA, 9, Plain, NamesNothing},
      {"a menu's id as a book", Nothing, AMenu, 13, Plain, NamesNothing},
      // The three early exits keep the ids for the next command.
      {"no document to work on", Nothing, BookU, 2, NoActiveDocument, KeepsIds},
      {"cancelled list, document", DocB, Nothing, 4, CancelsTheList, KeepsIds},
      {"cancelled rename list, document", DocB, Nothing, 7, CancelsTheList, KeepsIds},
      {"cancelled list, book", Nothing, BookU, 10, CancelsTheList, KeepsIds},
      {"cancelled rename list, book", Nothing, BookU, 12, CancelsTheList, KeepsIds},
      {"no insertion point, document", DocB, BookU, 4, NoInsertionPoint, KeepsIds},
      {"no insertion point, rename document", DocB, BookU, 7, NoInsertionPoint, KeepsIds},
      {"no insertion point, book", DocB, BookU, 10, NoInsertionPoint, KeepsIds},
      {"no insertion point, rename book", DocB, BookU, 12, NoInsertionPoint, KeepsIds},
      // A warning and a declined confirmation end the command as usual.
      {"no keep list", DocB, BookU, 5, NoLists, Closes},
      {"no rename list", DocB, BookU, 13, NoLists, Closes},
      {"declined, document", DocB, BookU, 3, Declines, Closes},
      {"declined, book", DocB, BookU, 11, Declines, Closes},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Scene(c.setting != NoLists);
    if (c.setting == NoActiveDocument) s->activeDoc = 0;
    if (c.setting == Declines) s->alertAnswers = {1};
    s->choiceDefault = c.setting == CancelsTheList ? -1 : 1;
    if (c.setting == NoInsertionPoint)
      FmHostFail(host, HostSlot::GetTextRange::number, FailHostError, -99, -1);
    std::string before = UserState();
    std::vector<uint32_t> open = OpenDocuments();
    Run(c.doc, c.book, c.command);

    EXPECT_EQ(UserState(), before);
    if (c.exit == NamesNothing) {
      EXPECT_EQ(s->console, c.doc ? Line("SetDocId", Id(c.doc), "document")
                                  : Line("SetBookId", Id(c.book), "book"));
      EXPECT_TRUE(s->alerts.empty());
      EXPECT_TRUE(s->choices.empty());
      EXPECT_TRUE(s->statusLines.empty());
      EXPECT_EQ(OpenDocuments(), open);
    } else {
      EXPECT_EQ(s->console, "");
    }
    EXPECT_EQ(PendingDocId, c.exit == KeepsIds ? Id(c.doc) : 0);
    EXPECT_EQ(PendingBookId, c.exit == KeepsIds ? Id(c.book) : 0);
    EXPECT_EQ(ClientState.returnFlag, c.exit == KeepsIds ? 0 : 1);
    PendingDocId = PendingBookId = 0;
  }
}

TEST_F(Dispatch, AnIdThatNamesAnOpenDocumentOrBookIsTheTarget) {
  Scene();
  Run(DocB, Nothing, 3);
  EXPECT_EQ(Has(b, "Unused"), 0);
  EXPECT_EQ(Has(a, "Unused"), 1);
  Run(Nothing, BookU, 9);
  EXPECT_EQ(FmFindFile(s, Client("/t/two.fm").c_str())->find("Unused"), std::string::npos);
  EXPECT_NE(FmFindFile(s, Client("/t/one.fm").c_str())->find("Unused"), std::string::npos);
  EXPECT_EQ(s->console, "");
  EXPECT_EQ(PendingBookId, 0);
}

// A table the host does not make is a failure, not a missing insertion
// point: the command ends with its closing step.
TEST_F(Dispatch, AFailedTableCreationEndsWithTheClosingStep) {
  struct Case {
    int32_t command, choice;
  } cases[] = {{4, 0}, {4, 2}, {7, 1}, {10, 0}, {10, 1}, {12, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    Scene();
    s->choiceDefault = c.choice;
    FmHostFail(host, HostSlot::NewTable::number, FailHostError, -99, -1);
    Run(DocB, BookU, c.command);
    EXPECT_EQ(FmHostCallCount(host, HostSlot::NewTable::number), 1u);
    EXPECT_EQ(PendingDocId, 0);
    EXPECT_EQ(PendingBookId, 0);
    EXPECT_EQ(ClientState.returnFlag, 1);
  }
}

}  // namespace
