// The runtime's start-up, sink and wrappers doing real work against the
// offline host: no recording fake between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/builder.h"
#include "host/face.h"
#include "runtime/client.h"
#include "runtime/hostapi.h"
#include "runtime/propval.h"
#include "util/console.h"
#include "util/icu.h"
#include "util/memory.h"

// The plug-in's three callbacks, recording what the sink hands on.
static std::vector<std::string> callbacks;

// Each callback records one line with its numbers in decimal, so a test can compare the full
// sequence the host drove through the sink.
void ClientInitialize(int32_t kind) { callbacks.push_back("Initialize " + std::to_string(kind)); }

int32_t ClientCommand(int32_t command) {
  callbacks.push_back("Command " + std::to_string(command));
  return 0;
}

// A null text is recorded as empty, so a notification without text still leaves "Notify N ".
void ClientNotify(int32_t note, uint32_t, const char *text, int32_t) {
  callbacks.push_back("Notify " + std::to_string(note) + " " + (text ? text : ""));
}

namespace {

// Members start in declaration order: the session first, then the host made on it, then a document
// built in the session; reordering them would hand the host a session not yet made.
struct Connected : ::testing::Test {
  FmSession *s = FmSessionNew(nullptr);
  FmHost *host = FmHostNew(s);
  uint32_t doc = FmBuildDocument(s, "/tmp/doc.fm");

  void SetUp() override {
    callbacks.clear();
    // Start-up runs again for every test, because the destructor frees the host and with it the
    // connection.
    ASSERT_EQ(F_ApiClientInit(nullptr, FmHostObject(host), nullptr, nullptr), 0);
    // Start-up may leave an error code behind; clearing it means each test sees only errors from
    // its own calls.
    HostErrorCode = 0;
  }
  ~Connected() override {
    FmHostFree(host);  // the sink goes, and with it the runtime's connection
    // The session goes last, after the host made from it.
    FmSessionFree(s);
  }

  // Walks from the document's main flow to its last text frame and on to that frame's last
  // paragraph, one property lookup per step.
  uint32_t LastParagraph(uint32_t d) {
    return HostGetId(d, HostGetId(d, HostGetId(0, d, FmPropMainFlow), FmPropLastTextFrame),
                     FmPropLastParagraph);
  }
  // Takes ownership of a string a wrapper returned and frees it; a null answer becomes "(null)",
  // so a failed get shows in the comparison instead of crashing the std::string constructor.
  std::string Text(char *text) {
    std::string result = text ? text : "(null)";
    MemFree(text);
    return result;
  }
};

TEST_F(Connected, StartUpRegistersTheSinkAndFindsTheConverterData) {
  EXPECT_TRUE(FmHostHasSink(host));
  // The host holds the client version start-up handed it, which must equal the runtime's own.
  EXPECT_EQ(FmHostClientVersion(host), HostClientVersion);
  EXPECT_EQ(ClientIsConnected(), 1);
  // The data directory start-up derived from the host's folder, in native form.
  EXPECT_EQ(std::string(IcuGetDataDirectory()), std::string(QUILLON_HOST_DIRECTORY) + "/icu_data");
}

// A message before HostSetNotification asks for it is refused with E_FAIL and records nothing;
// afterwards it arrives as note 13, the value FmNoteClientMessage carries here.
TEST_F(Connected, TheHostDrivesTheCallbacks) {
  EXPECT_EQ(FmHostInitialize(host, 1), S_OK);
  EXPECT_EQ(FmHostCommand(host, 7), S_OK);
  EXPECT_EQ(FmHostMessage(host, "early"), E_FAIL);  // not asked for yet
  EXPECT_EQ(HostSetNotification(FmNoteClientMessage, 1), 0);
  EXPECT_EQ(FmHostMessage(host, "ListVariableFormatUsage"), S_OK);
  EXPECT_EQ(callbacks, (std::vector<std::string>{"Initialize 1", "Command 7",
                                                 "Notify 13 ListVariableFormatUsage"}));
}

TEST_F(Connected, Menus) {
  uint32_t main = HostGetNamedObject(0, FmKindMenu, "!MakerMainMenu");
  ASSERT_NE(main, 0u);
  EXPECT_EQ(HostGetNamedObject(0, FmKindMenu, "KWTools"), 0u);
  // A failed lookup answers 0 and leaves its reason in HostErrorCode.
  EXPECT_EQ(HostErrorCode, FmErrNotFound);
  uint32_t tools = HostDefineAndAddMenu(main, "KWTools", "Tools");
  // HostDefineMenu makes the submenu without placing it; it is attached to Tools only after the
  // separator has been added to it.
  uint32_t sub = HostDefineMenu("Quillon", "Variables");
  uint32_t about = HostDefineAndAddCommand(1000, sub, "QuillonAbout", "About Quillon...", "");
  uint32_t separator = HostGetNamedObject(0, FmKindMenuSeparator, "Separator1");
  EXPECT_EQ(HostAddCommandToMenu(sub, separator), 0);
  EXPECT_EQ(HostAddMenuToMenu(tools, sub), 0);
  EXPECT_NE(about, 0u);
  EXPECT_EQ(Text(HostGetString(0, HostGetId(0, tools, FmPropFirstMenuItem), FmPropMenuItemLabel)),
            "Variables");
  // Setting the separator's next item to About reorders the submenu: the description below lists
  // the separator first.
  HostSetId(0, separator, FmPropNextMenuItem, about);
  EXPECT_EQ(FmDescribeMenu(s, main),
            "Tools >  (KWTools)\n  Variables >  (Quillon)\n    ----\n"
            "    About Quillon...  (QuillonAbout, 1000)\n");
}

TEST_F(Connected, PropertiesTextAndTables) {
  EXPECT_EQ(HostGetId(0, 0, FmPropFirstOpenDoc), doc);
  // The document built as "/tmp/doc.fm" is named in Windows form, with the root as "Z:".
  EXPECT_EQ(Text(HostGetString(0, doc, FmPropName)), "Z:\\tmp\\doc.fm");
  uint32_t p = LastParagraph(doc);
  TextRange at{{p, 0}, {p, 0}};
  HostSetTextRange(doc, doc, FmPropTextSelection, &at);
  EXPECT_EQ(HostGetTextRange(doc, doc, FmPropTextSelection).start.objectId, p);
  TextLoc where{p, 0};
  // HostAddText answers the location just past the inserted text, which is where the newline goes
  // later to split the paragraph.
  TextLoc after = HostAddText(doc, &where, "Variable Formats Used:");
  uint32_t format = HostGetNamedObject(doc, FmKindParagraphFormat, "Heading2");
  PropValList props = HostGetProps(doc, format);
  // Copying the format's properties onto the paragraph gives it Heading2, and the paragraph split
  // off later inherits it, as the description shows.
  HostSetProps(doc, p, &props);
  PropValListFree(&props);
  HostAddText(doc, &after, "\n");
  // From offset 0 to TextOffsetEnd covers the whole paragraph, so the newline-split first
  // paragraph yields exactly one string item.
  TextRange range{{p, 0}, {p, TextOffsetEnd}};
  TextItemList items = HostGetText(doc, &range, TextItemString);
  ASSERT_EQ(items.count, 1u);
  EXPECT_STREQ(items.items[0].text, "Variable Formats Used:");
  TextItemListFree(&items);
  EXPECT_EQ(FmDescribeDocument(s, doc), "[Heading2] Variable Formats Used:\n[Heading2] \n");
  uint32_t table = HostNewTable(doc, "Format A", 2, 3, 1, 0, TextLoc{LastParagraph(doc), 0});
  ASSERT_NE(table, 0u);
  HostSetInt(doc, table, FmPropNewTableOption, 0);
  MetricList widths = HostGetMetrics(doc, table, FmPropColumnWidths);
  ASSERT_EQ(widths.count, 2u);
  widths.items[1] = 0x900000;
  HostSetMetrics(doc, table, FmPropColumnWidths, &widths);
  MemFree(widths.items);
  FmValue set;
  // FmGetValue reads the session directly, confirming the width written through the runtime
  // reached the host.
  FmGetValue(s, doc, table, FmPropColumnWidths, &set);
  EXPECT_EQ(set.numbers[1], 0x900000);
  EXPECT_EQ(HostErrorCode, 0);
}

TEST_F(Connected, FormatRulesAnswerHostErrors) {
  uint32_t system = FmBuildVariableFormat(s, doc, "Page Count 2", "<$lastpagenum>", true);
  uint32_t user = FmBuildVariableFormat(s, doc, "Product", "Quillon");
  // A format built with the system flag cannot be deleted; the error comes back both as the result
  // and in HostErrorCode.
  EXPECT_EQ(HostDeleteObject(doc, system), FmErrSystemFormat);
  EXPECT_EQ(HostErrorCode, FmErrSystemFormat);
  HostErrorCode = 0;
  // Setters return nothing, so their refusals can only be seen in HostErrorCode, hence the reset
  // before.
  HostSetString(doc, user, FmPropName, "");
  EXPECT_EQ(HostErrorCode, FmErrBadName);
  HostSetString(doc, user, FmPropName, "Page Count 2");
  EXPECT_EQ(HostErrorCode, FmErrDuplicateName);
  EXPECT_EQ(HostDeleteObject(doc, user), 0);
  // After the delete the id no longer names an object: the get answers 0 with FmErrBadObject.
  EXPECT_EQ(HostGetId(doc, user, FmPropNextVariableFormat), 0u);
  EXPECT_EQ(HostErrorCode, FmErrBadObject);
}

TEST_F(Connected, OpenSaveAndClose) {
  FmBuildParagraph(s, doc, "Body", "kept");
  // Closing first means HostOpenFile must read the file from disk rather than find an open
  // document.
  FmBuildClose(s, doc);
  EXPECT_EQ(HostOpenFile("Z:\\tmp\\missing.fm", 0), 0u);
  EXPECT_EQ(HostErrorCode, FmErrNoFile);
  uint32_t opened = HostOpenFile("Z:\\tmp\\doc.fm", 0);
  ASSERT_NE(opened, 0u);
  PropValList params = DefaultOpenParams(0), *returned = nullptr;
  // Opening an already open file answers the same document id; the returned list is allocated by
  // the wrapper and freed apart from the parameters.
  EXPECT_EQ(HostOpenDocument("Z:\\tmp\\doc.fm", &params, &returned), opened);
  ASSERT_NE(returned, nullptr);
  EXPECT_EQ(PropValListCheckStatus(returned, 0), 0);
  PropValListFree(returned);
  PropValListFree(&params);
  TextLoc end{LastParagraph(opened), TextOffsetEnd};
  HostAddText(opened, &end, " and changed");
  EXPECT_EQ(HostSaveFile(opened, "Z:\\tmp\\doc.fm", 0), opened);
  EXPECT_EQ(HostCloseDocument(opened, 1), 0);
  // A second close of the same id is refused with FmErrBadDocument.
  EXPECT_EQ(HostCloseDocument(opened, 1), FmErrBadDocument);
  opened = HostOpenFile("Z:\\tmp\\doc.fm", 1);
  // Reopening shows the saved text, so the save wrote the change appended before it.
  EXPECT_EQ(FmDescribeDocument(s, opened), "[Body] kept and changed\n");
  uint32_t fresh = HostNewCustomDocument(0x2400000, 0x3180000, 1, 0x480000, 0x480000, 0x480000,
                                         0x480000, 0x480000, 0, 1);
  EXPECT_NE(fresh, 0u);
  EXPECT_EQ(HostRedisplayDocument(fresh), 0);
}

// The runtime sends save names in UTF-8; the host keeps FrameRoman paths.
TEST_F(Connected, SaveNamesArriveInUtf8) {
  const char *name = "Z:\\tmp\\caf\x8E.fm";  // 0x8E is e with an acute accent
  EXPECT_EQ(HostSaveFile(doc, name, 0), doc);
  // The host finds the file and reports the name under the very bytes given, so the conversion on
  // the way out and the host's conversion back meet exactly.
  EXPECT_NE(FmFindFile(s, name), nullptr);
  EXPECT_EQ(FmGetString(s, 0, doc, FmPropName), name);
}

TEST_F(Connected, Dialogues) {
  // Queued answers are used in order: 0 for the first alert, 1 for the second, which the wrapper
  // hands on as non-zero.
  FmAnswerAlerts(s, {0, 1});
  EXPECT_EQ(HostAlert("Are you sure?", FmAlertConfirm), 0);
  EXPECT_NE(HostAlert("Are you sure?", FmAlertConfirm), 0);
  char a[] = "Empty", b[] = "Variable Formats in Use";
  char *texts[] = {a, b};
  StringList list{2, 0, texts};
  int32_t index = -5;
  // The choices likewise: 1 picks the second entry, -1 cancels and makes the call answer -1.
  FmAnswerChoices(s, {1, -1});
  EXPECT_EQ(HostChooseFromList(&index, "Choose a list type", &list, -1), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(HostChooseFromList(&index, "Choose a list type", &list, -1), -1);
  // Console writes are joined with nothing between them; only the explicit "\n" ends the line.
  ConsoleWrite("Could not open file:");
  ConsoleWrite("Z:\\x.fm");
  ConsoleWrite("\n");
  EXPECT_EQ(FmConsole(s), "Could not open file:Z:\\x.fm\n");
}

struct Failure {
  FmFailureKind kind;
  int32_t code;
  int32_t expected;  // HostErrorCode afterwards
};

// With a count of -1 every host call fails, and each wrapper answers its own failure value: 0 for
// ids, null for strings, empty lists, -1 for the chooser, non-zero for a delete. E_FAIL ends as
// -1, HostBusy as -88, and a host error passes through unchanged.
TEST_F(Connected, InjectedFailuresEndInTheWrappersFailureValues) {
  const Failure failures[] = {
      {FailHresult, (int32_t)E_FAIL, -1},
      {FailHresult, (int32_t)HostBusy, -88},
      {FailHostError, -55, -55},
  };
  char a[] = "x";
  char *texts[] = {a};
  StringList list{1, 0, texts};
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.expected);
    FmHostFailAll(host, f.kind, f.code, -1);
    HostErrorCode = 0;
    EXPECT_EQ(HostGetId(0, 0, FmPropActiveDoc), 0u);
    EXPECT_EQ(HostErrorCode, f.expected);
    EXPECT_EQ(HostGetString(0, doc, FmPropName), nullptr);
    EXPECT_EQ(HostOpenFile("Z:\\tmp\\doc.fm", 0), 0u);
    MetricList metrics = HostGetMetrics(doc, doc, FmPropColumnWidths);
    EXPECT_EQ(metrics.count, 0u);
    TextRange range{{LastParagraph(doc), 0}, {0, 0}};
    TextItemList items = HostGetText(doc, &range, 1);
    EXPECT_EQ(items.count, 0u);
    int32_t index = 0;
    EXPECT_EQ(HostChooseFromList(&index, "t", &list, -1), -1);
    EXPECT_NE(HostDeleteObject(doc, doc), 0);
    // Only the next call fails when asked so.
    FmHostFailAll(host, f.kind, f.code, 1);
    // With a count of 1 only the first lookup fails; the second, identical one finds the document
    // again.
    HostErrorCode = 0;
    EXPECT_EQ(HostGetId(0, 0, FmPropFirstOpenDoc), 0u);
    EXPECT_EQ(HostGetId(0, 0, FmPropFirstOpenDoc), doc);
    // Clearing the failures lets the next row and the destructor's calls run against a working
    // host.
    FmHostClearFailures(host);
  }
}

TEST_F(Connected, CallsCanBeCounted) {
  // Counts start from zero here, so the calls made by start-up do not show.
  FmHostResetCalls(host);
  HostGetId(0, 0, FmPropActiveDoc);
  HostGetId(0, 0, FmPropActiveBook);
  // The string is freed at once; only the slot counts are checked.
  MemFree(HostGetString(0, 0, FmPropHostDirectory));
  EXPECT_EQ(FmHostCallCount(host, HostSlot::GetId::number), 2u);
  EXPECT_EQ(FmHostCallCount(host, HostSlot::GetString::number), 1u);
}

// A host that keeps what it hands out: the runtime copies and never frees,
// the host frees; the sanitizers see neither a leak nor a double free.
struct HostKeepsMemory : Connected {
  // Ownership is set before the base SetUp connects, so start-up sees it and the runtime records
  // hostOwnsMemory as 1.
  void SetUp() override {
    FmHostSetKeepsMemory(host, true);
    Connected::SetUp();
  }
};

TEST_F(HostKeepsMemory, BlocksStayTheHosts) {
  EXPECT_EQ(ClientState.hostOwnsMemory, 1);
  EXPECT_EQ(Text(HostGetString(0, doc, FmPropName)), "Z:\\tmp\\doc.fm");
  PropValList props = HostGetProps(doc, HostGetNamedObject(doc, FmKindParagraphFormat, "Body"));
  EXPECT_GT(props.count, 0u);
  PropValListFree(&props);
  // Even after the runtime freed its copies, the host still holds the blocks it handed out, and it
  // frees them itself.
  EXPECT_GT(FmHostBlocksOutstanding(host), 0u);
}

}  // namespace
