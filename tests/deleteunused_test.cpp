#include "tools/deleteunused.h"

#include "toolhost.h"

namespace {

using Strings = std::vector<std::string>;

struct DeleteUnused : ToolHost {};

TEST_F(DeleteUnused, OnlyNamesInTheListGoByteForByte) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
  for (const char *name : {"Foo", "foo", "Bar", "Used"}) FmBuildVariableFormat(s, doc, name, "d");
  FmBuildVariableFormat(s, doc, "Page Count", "<$lastpagenum>", true);
  FmBuildParagraph(s, doc, "Body", "{Used}");
  StrList *notUsed = MakeList({"Foo", "Bar", "Page Count", "Missing"});
  DeleteUnusedFormats(doc, notUsed);
  EXPECT_EQ(FormatNames(doc), (Strings{"foo", "Used", "Page Count"}));  // the host keeps system ones
  DeleteUnusedFormats(0, notUsed);
  StrListFree(notUsed);
}

TEST_F(DeleteUnused, EveryFormatIsVisitedWhileOthersGo) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
  StrList *notUsed = StrListNew(1, 1);
  for (int i = 0; i < 50; i++) {
    std::string name = "F" + std::to_string(i);
    FmBuildVariableFormat(s, doc, name.c_str(), "d");
    if (i % 3) StrListAppend(notUsed, name.c_str());
  }
  DeleteUnusedFormats(doc, notUsed);
  Strings expected;
  for (int i = 0; i < 50; i += 3) expected.push_back("F" + std::to_string(i));
  EXPECT_EQ(FormatNames(doc), expected);
  StrListFree(notUsed);
}

// A scan that fails part-way could list a format in use as unused: then
// nothing is deleted and no confirmation asked, whichever host call fails.
TEST_F(DeleteUnused, AScanReadOnlyInPartDeletesNothingInUse) {
  Utf8Console console;
  auto document = [&] {
    uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
    for (const char *name : {"Spare", "Used", "Other"}) FmBuildVariableFormat(s, doc, name, "d");
    FmBuildParagraph(s, doc, "Body", "{Used} {Other}");
    return doc;
  };
  FmHostRecordCalls(host, true);
  uint32_t doc = document();
  DeleteUnusedVariableFormats(doc);
  EXPECT_EQ(FormatNames(doc), (Strings{"Used", "Other"}));
  FmClose(s, doc);
  const std::vector<int32_t> calls = FmHostCalls(host);
  int refused = 0;
  for (uint32_t failing = 0; failing < calls.size(); failing++) {
    if (calls[failing] == HostSlot::Alert::number) continue;  // a failed alert is a cancel
    doc = document();
    FmClearConsole(s);
    size_t alerts = FmAlerts(s).size();
    FmHostResetCalls(host);
    FmHostFailCall(host, failing, FailHostError, FmErrBadObject);
    DeleteUnusedVariableFormats(doc);
    FmHostClearFailures(host);
    Strings names = FormatNames(doc);
    ASSERT_GE(names.size(), 2u) << failing;
    if (FmConsole(s).empty()) {  // a failure after the scan: at most Spare goes
      EXPECT_EQ(Strings(names.end() - 2, names.end()), (Strings{"Used", "Other"})) << failing;
    } else {
      refused++;
      EXPECT_EQ(FmConsole(s),
                "Couldn't read which variable formats are in use; no variable format was deleted\n");
      EXPECT_EQ(names, (Strings{"Spare", "Used", "Other"})) << failing;
      EXPECT_EQ(FmAlerts(s).size(), alerts) << failing;
    }
    FmClose(s, doc);
  }
  EXPECT_GT(refused, 3);
}

// The book form deletes only from the files its scan read: a file that
// could not be opened for the scan but opens for the deletions keeps the
// format it uses, though no file scanned uses it.
TEST_F(DeleteUnused, AFileTheScanCouldNotOpenIsLeftAlone) {
  Utf8Console console;
  uint32_t book = FmBuildBook(s, "/d/D.book");
  for (const char *name : {"/d/one.fm", "/d/two.fm"}) {
    uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, name);
    FmBuildVariableFormat(s, doc, "X", "x");
    if (name[3] == 'o') FmBuildParagraph(s, doc, "Body", "{X}");
    FmBuildClose(s, doc);
    FmBuildFile(s, book, 0, name);
  }
  FmAnswerAlerts(s, {1});
  FmHostRecordCalls(host, true);
  DeleteUnusedVariableFormatsBook(book);
  const std::vector<int32_t> calls = FmHostCalls(host);
  uint32_t firstOpen = 0;
  while (calls[firstOpen] != HostSlot::OpenDocument::number) firstOpen++;
  FmHostResetCalls(host);
  FmHostFailCall(host, firstOpen, FailHostError, FmErrNoFile);
  DeleteUnusedVariableFormatsBook(book);
  auto formatsOnDisk = [&](const char *name) {
    uint32_t doc;
    EXPECT_EQ(FmOpen(s, Client(name).c_str(), &doc), 0);
    Strings names = FormatNames(doc);
    FmClose(s, doc);
    return names;
  };
  EXPECT_EQ(formatsOnDisk("/d/one.fm"), Strings{"X"});
  EXPECT_EQ(formatsOnDisk("/d/two.fm"), Strings{});
}

}  // namespace
