/*
 * Tests the walk over a book's files on a scripted host: WalkBookFiles visits each file component
 * depth first, opening it, calling the visit callback with its document, and closing again
 * whatever it opened itself, while NextWalkComponent gives the order and BookFileOpenParams the
 * open list. The Walk fixture builds books whose files each carry one variable, records every
 * visit with the document's host name and the number of documents then open, and can add a
 * variable format so a saving walk has a change to write. Checks read the host's status lines,
 * console, call counts and the files on its disk.
 */
#include "tools/bookwalk.h"

#include "runtime/propval.h"
#include "tools/hostdoc.h"
#include "toolhost.h"

namespace {

using Strings = std::vector<std::string>;

// One call of the visit callback: the document it was given, 0 when the file could not be opened,
// and the count of the host's open documents at that moment.
struct Visit {
  uint32_t document;
  std::string name;  // as the host knows it, "" for none
  size_t openDocuments;
};

// The session s, the host, OpenDocuments and Client come from ToolHost; visits collects the
// callbacks in the order the walk made them.
struct Walk : ToolHost {
  std::vector<Visit> visits;

  // A file of the book on the host's disk, with one user format and a variable of it.
  std::string File(const char *name) {
    // The file is built and then closed, so the walk has to do its own open and close, which is
    // what the open-document counts of a visit measure.
    std::string path = std::string("/book/") + name;
    uint32_t doc = FmBuildDocument(s, path.c_str());
    FmBuildVariableFormat(s, doc, "Product", "Quillon");
    FmBuildParagraph(s, doc, "Body", "{Product}");
    FmBuildClose(s, doc);
    return path;
  }
  // Parent 0 puts the file at the top level of the book; the result is the new component's id,
  // usable as a parent only for groups.
  uint32_t AddFile(uint32_t book, uint32_t parent, const char *name) {
    return FmBuildFile(s, book, parent, File(name).c_str());
  }

  // The walk hands back the opaque context it was given, so the static callback recovers the
  // fixture from it; an empty host name is kept as "" rather than converted.
  static void Record(uint32_t document, void *context) {
    Walk *w = static_cast<Walk *>(context);
    std::string name = FmGetString(w->s, 0, document, FmPropName);
    w->visits.push_back({document, name.empty() ? "" : FmPathToNative(name.c_str()),
                         w->OpenDocuments().size()});
  }
  // Changes the document, so that a save has something to keep.
  static void Touch(uint32_t document, void *context) {
    Record(document, context);
    FmSession *session = static_cast<Walk *>(context)->s;
    uint32_t id;
    // The add returns 0 on success, and only then is the document marked modified; on document 0
    // the add fails and nothing is marked.
    if (!FmAddVariableFormat(session, document, "Touched", "", 0, &id)) FmMarkModified(session, document);
  }
  Strings Names() {
    Strings names;
    for (const Visit &v : visits) names.push_back(v.name);
    return names;
  }
};

// Files in groups and folders are visited where they stand, the empty group yields nothing, the
// component of type 8 is not entered so X.fm is never seen, and the three nested groups are
// climbed down to E.fm.
TEST_F(Walk, FilesAreVisitedDepthFirstThroughNestedContainers) {
  uint32_t book = FmBuildBook(s, "/book/Manual.book");
  AddFile(book, 0, "A.fm");
  uint32_t group = FmBuildGroup(s, book, 0, "Group");
  AddFile(book, group, "B.fm");
  uint32_t folder = FmBuildGroup(s, book, group, "Folder", FmComponentFolder);
  AddFile(book, folder, "C.fm");
  FmBuildGroup(s, book, 0, "Empty");
  uint32_t other = FmBuildGroup(s, book, 0, "Generated", 8);  // neither container nor file
  AddFile(book, other, "X.fm");
  uint32_t deep = FmBuildGroup(s, book, FmBuildGroup(s, book, FmBuildGroup(s, book, 0, "1"), "2"), "3");
  AddFile(book, deep, "E.fm");
  AddFile(book, 0, "D.fm");
  WalkBookFiles(book, StatusExamining, Record, this, ReadOnlyVisit, 0);
  EXPECT_EQ(Names(), (Strings{"/book/A.fm", "/book/B.fm", "/book/C.fm", "/book/E.fm", "/book/D.fm"}));
  // One status line per file, named by its last path part, and a final empty line that clears the
  // status once the walk ends.
  EXPECT_EQ(FmStatusLines(s), (Strings{"Examining: A.fm", "Examining: B.fm", "Examining: C.fm",
                                       "Examining: E.fm", "Examining: D.fm", ""}));
  for (const Visit &v : visits) EXPECT_EQ(v.openDocuments, 1u) << v.name;  // one at a time
  EXPECT_TRUE(OpenDocuments().empty());
  EXPECT_EQ(FmHostCallCount(host, HostSlot::SaveDocument::number), 0u);
}

// After a group comes its first child; after c, the last child of b, the walk climbs out of b and
// a to d; after the last component, and with no book, it gives 0.
TEST_F(Walk, NextWalkComponentClimbsAsFarAsNeeded) {
  uint32_t book = FmBuildBook(s, "/book/Manual.book");
  uint32_t a = FmBuildGroup(s, book, 0, "a");
  uint32_t b = FmBuildGroup(s, book, a, "b");
  uint32_t c = FmBuildFile(s, book, b, "/book/c.fm");
  uint32_t d = FmBuildFile(s, book, 0, "/book/d.fm");
  EXPECT_EQ(NextWalkComponent(book, a), b);
  EXPECT_EQ(NextWalkComponent(book, b), c);
  EXPECT_EQ(NextWalkComponent(book, c), d);
  EXPECT_EQ(NextWalkComponent(book, d), 0u);
  EXPECT_EQ(NextWalkComponent(0, 0), 0u);
}

// The missing file still reaches the callback, with document 0; A.fm is then opened, touched,
// saved once and closed.
TEST_F(Walk, AnUnopenableFileIsReportedOnTheConsoleAndStepsWithNoDocument) {
  uint32_t book = FmBuildBook(s, "/book/Manual.book");
  FmBuildFile(s, book, 0, "/book/missing.fm");
  AddFile(book, 0, "A.fm");
  WalkBookFiles(book, StatusProcessing, Touch, this, SavingVisit, 0);
  EXPECT_EQ(FmConsole(s), "Could not open file:Z:\\book\\missing.fm\n");
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0].document, 0u);
  EXPECT_EQ(FmStatusLines(s), (Strings{"Processing: missing.fm", "Processing: A.fm", ""}));
  EXPECT_EQ(FmHostCallCount(host, HostSlot::SaveDocument::number), 1u);
  EXPECT_NE(FmFindFile(s, Client("/book/A.fm").c_str())->find("Touched"), std::string::npos);
  EXPECT_TRUE(OpenDocuments().empty());
}

// Neither an empty book nor book 0 calls the callback; both only clear the status line.
TEST_F(Walk, EmptyBooksAndNoBook) {
  uint32_t book = FmBuildBook(s, "/book/Empty.book");
  WalkBookFiles(book, StatusExamining, Record, this, ReadOnlyVisit, 0);
  EXPECT_EQ(FmStatusLines(s), Strings{""});
  WalkBookFiles(0, StatusExamining, Record, this, ReadOnlyVisit, 0);
  EXPECT_TRUE(visits.empty());
  EXPECT_EQ(FmStatusLines(s), Strings{""});
}

// The user's own open document, with changes not yet saved, is not closed
// by the walk; a saving walk saves it, so the command's change persists.
TEST_F(Walk, ADocumentTheUserHadOpenStaysOpen) {
  uint32_t book = FmBuildBook(s, "/book/Manual.book");
  AddFile(book, 0, "A.fm");
  AddFile(book, 0, "B.fm");
  uint32_t mine;
  ASSERT_EQ(FmOpen(s, Client("/book/A.fm").c_str(), &mine), 0);
  FmBuildParagraph(s, mine, "Body", "unsaved work");
  FmMarkModified(s, mine);
  ASSERT_TRUE(FmIsModified(s, mine));

  // A read-only walk passes the user's document itself to the callback and leaves it open with its
  // unsaved change.
  WalkBookFiles(book, StatusExamining, Record, this, ReadOnlyVisit, 0);
  EXPECT_EQ(visits[0].document, mine);
  EXPECT_EQ(OpenDocuments(), std::vector<uint32_t>{mine});
  EXPECT_TRUE(FmIsModified(s, mine));

  // A saving walk saves the user's document but does not close it.
  WalkBookFiles(book, StatusProcessing, Touch, this, SavingVisit, 0);
  EXPECT_EQ(OpenDocuments(), std::vector<uint32_t>{mine});
  EXPECT_FALSE(FmIsModified(s, mine));  // saved with the change
  EXPECT_NE(FmFindFile(s, Client("/book/A.fm").c_str())->find("Touched"), std::string::npos);
}

TEST_F(Walk, TheListDocumentInsideTheBookIsPassedOver) {
  uint32_t book = FmBuildBook(s, "/book/Manual.book");
  AddFile(book, 0, "A.fm");
  AddFile(book, 0, "keep.fm");
  AddFile(book, 0, "B.fm");
  uint32_t list;
  ASSERT_EQ(FmOpen(s, Client("/book/keep.fm").c_str(), &list), 0);
  // The last argument names the list document: it still gets its status line, but the callback
  // never sees it and it stays open and unchanged.
  WalkBookFiles(book, StatusProcessing, Touch, this, SavingVisit, list);
  EXPECT_EQ(Names(), (Strings{"/book/A.fm", "/book/B.fm"}));
  EXPECT_EQ(FmStatusLines(s),
            (Strings{"Processing: A.fm", "Processing: keep.fm", "Processing: B.fm", ""}));
  EXPECT_EQ(OpenDocuments(), std::vector<uint32_t>{list});
  EXPECT_EQ(FmFindFile(s, Client("/book/keep.fm").c_str())->find("Touched"), std::string::npos);
}

// A file whose save failed stays open with its change, the file on disk as
// it was; a close the host refuses once is asked for again.
TEST_F(Walk, AFailedSaveLeavesTheFileOpenWithItsChangeAndARefusedCloseIsAskedAgain) {
  uint32_t book = FmBuildBook(s, "/book/Manual.book");
  AddFile(book, 0, "A.fm");
  std::string before = *FmFindFile(s, Client("/book/A.fm").c_str());
  // Saves are made to fail, so A.fm stays open and modified; it is closed by hand before the
  // second part, which makes the host refuse one close.
  FmHostFail(host, HostSlot::SaveDocument::number, FailHostError, -13, -1);
  WalkBookFiles(book, StatusProcessing, Touch, this, SavingVisit, 0);
  ASSERT_EQ(OpenDocuments().size(), 1u);
  EXPECT_TRUE(FmIsModified(s, OpenDocuments()[0]));
  EXPECT_EQ(*FmFindFile(s, Client("/book/A.fm").c_str()), before);
  FmClose(s, OpenDocuments()[0]);
  FmHostClearFailures(host);
  FmHostFail(host, HostSlot::CloseDocument::number, FailHresult, (int32_t)HostBusy, 1);
  WalkBookFiles(book, StatusExamining, Record, this, ReadOnlyVisit, 0);
  EXPECT_TRUE(OpenDocuments().empty());
}

// The user's open documents are noted before each file's open; a failed
// read of their chain is read again rather than taken as the whole, so
// that the user's document, a file of the book, is not closed with its
// unsaved change.
TEST_F(Walk, TheUsersDocumentStaysOpenWhenTheOpenDocumentsCannotBeReadOnce) {
  uint32_t book = FmBuildBook(s, "/book/Manual.book");
  AddFile(book, 0, "A.fm");
  AddFile(book, 0, "B.fm");
  uint32_t mine;
  ASSERT_EQ(FmOpen(s, Client("/book/B.fm").c_str(), &mine), 0);
  FmBuildVariableFormat(s, mine, "Unsaved", "u");
  FmMarkModified(s, mine);
  // A clean walk records the host's calls; then, for each GetId call in that record, a walk is run
  // with only that call failing, and the user's modified B.fm must stay open every time.
  FmHostRecordCalls(host, true);
  WalkBookFiles(book, StatusExamining, Record, this, ReadOnlyVisit, 0);
  const std::vector<int32_t> calls = FmHostCalls(host);
  for (uint32_t failing = 0; failing < calls.size(); failing++) {
    if (calls[failing] != HostSlot::GetId::number) continue;
    FmHostResetCalls(host);
    FmHostFailCall(host, failing, FailHostError, FmErrBadObject);
    WalkBookFiles(book, StatusExamining, Record, this, ReadOnlyVisit, 0);
    FmHostClearFailures(host);
    EXPECT_EQ(OpenDocuments(), std::vector<uint32_t>{mine}) << failing;
    EXPECT_TRUE(FmIsModified(s, mine));
  }
}

TEST_F(Walk, EveryFileIsOpenedWithTheBookParameters) {
  PropValList params;
  ASSERT_EQ(BookFileOpenParams(&params), 0);
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (uint32_t i = 0; i < params.count; i++) {
    EXPECT_EQ(params.items[i].value.type, ValueInt);
    entries.push_back({params.items[i].prop.number, params.items[i].value.payload.intValue});
  }
  // The entries, in order, each of type ValueInt.
  EXPECT_EQ(entries, (std::vector<std::pair<int32_t, int32_t>>{
                         {5, 0}, {2, 0}, {3, 1}, {23, 1}, {28, 1}, {22, 1}, {25, 1}, {36, 3}, {24, 11}}));
  PropValListFree(&params);
  // Allocation failing at each of the first three points gives -1 and an empty list, never a
  // partial one.
  for (int failAfter = 0; failAfter < 3; failAfter++) {
    MemFailAfter(failAfter);
    EXPECT_EQ(BookFileOpenParams(&params), -1);
    MemFailAfter(-1);
    EXPECT_EQ(params.count, 0u);
  }
}

// Without its open parameters a file is not opened with partial ones.
TEST_F(Walk, NoFileIsOpenedWithoutItsParameters) {
  Utf8Console console;
  uint32_t book = FmBuildBook(s, "/book/Manual.book");
  AddFile(book, 0, "A.fm");
  MemFailAfter(1);  // the file's path; every list entry after it fails
  WalkBookFiles(book, StatusExamining, Record, this, ReadOnlyVisit, 0);
  MemFailAfter(-1);
  // The host's open is never asked for; the file is reported as one that could not be opened.
  EXPECT_EQ(FmHostCallCount(host, HostSlot::OpenDocument::number), 0u);
  EXPECT_EQ(FmConsole(s), "Could not open file:Z:\\book\\A.fm\n");
  EXPECT_TRUE(OpenDocuments().empty());
}

}  // namespace
