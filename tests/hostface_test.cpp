// The offline host's COM face, called slot by slot the way the runtime
// calls it, and its driving of a registered sink.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/builder.h"
#include "host/face.h"
#include "icu_setup.h"
#include "runtime/hostiface.h"
#include "util/memory.h"

namespace {

// Calls slot S of an interface with the slot's own argument types.
template <typename S, typename... A>
HRESULT Call(IUnknown *object, A... args) {
  // Reads the function table pointer stored at the start of the object; table[S::number] is the
  // slot's function, called with the object as its explicit first argument. S::Fn must match the
  // slot's real parameters, because nothing here checks them against the host's table.
  void *const *table = *reinterpret_cast<void *const *const *>(object);
  return reinterpret_cast<typename S::Fn *>(table[S::number])(object, args...);
}

// A sink that records what the host sends.
struct TestSink : IFrameMakerNotifications0 {
  // Starts at 1 for the test's own stack instance; Release never deletes, so after the host lets
  // go the test can check the count is back to 1.
  ULONG references = 1;
  std::vector<std::string> calls;

  // Answers only the notification interface and IUnknown; any other iid clears out and returns
  // E_NOINTERFACE, and each success adds a reference the host has to give back.
  HRESULT QueryInterface(REFIID iid, void **out) override {
    if (!IsEqualGUID(iid, IID_IFrameMakerNotifications0) && !IsEqualGUID(iid, IID_IUnknown)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT Initialize(int32_t kind) override {
    calls.push_back("Initialize " + std::to_string(kind));
    return S_OK;
  }
  HRESULT Quit() override {
    calls.push_back("Quit");
    return S_OK;
  }
  HRESULT Command(int32_t command) override {
    calls.push_back("Command " + std::to_string(command));
    return S_OK;
  }
  // Message and DialogEvent are not recorded, so calls lists only Initialize, Command, Notify and
  // Quit.
  HRESULT Message(void *, int32_t, int32_t) override { return S_OK; }
  HRESULT DialogEvent(int32_t, int32_t, int32_t) override { return S_OK; }
  // A null text is recorded as "(null)", keeping it apart from an empty string; e.g. a client
  // message becomes "Notify 13 QuillonAbout".
  HRESULT Notify(int32_t note, uint32_t, const char *text, int32_t) override {
    calls.push_back("Notify " + std::to_string(note) + " " + (text ? text : "(null)"));
    return S_OK;
  }
  // Always fails, so no resource ever reaches the host from this sink.
  HRESULT GetResource(int32_t, const char *, ResourceBlock *) override { return E_FAIL; }
};

// Members initialise in declaration order: ICU data, then the session, the host on that session,
// the host's COM object and finally one built document.
struct Face : ::testing::Test {
  // The comma operator runs UseBuiltIcuData before the session exists; the bool only gives it a
  // place in the member order.
  bool icu = (UseBuiltIcuData(), true);  // documents are saved as MIF, through the converters
  FmSession *s = FmSessionNew("/opt/editor");
  FmHost *host = FmHostNew(s);
  IUnknown *api = FmHostObject(host);
  uint32_t doc = FmBuildDocument(s, "/tmp/a.fm");

  // The host is freed before the session it was made on, the reverse of construction.
  ~Face() override {
    FmHostFree(host);
    FmSessionFree(s);
  }

  // A property named by number alone; the other two fields are zero and null.
  PropIdent Prop(int32_t number) { return PropIdent{number, 0, nullptr}; }

  // err starts at -1 so a slot that never writes it shows up in the checks; errOut is optional for
  // callers that only want the id.
  uint32_t GetId(uint32_t d, uint32_t o, int32_t number, int32_t *errOut = nullptr) {
    PropIdent prop = Prop(number);
    int32_t err = -1;
    uint32_t id = 0;
    EXPECT_EQ(Call<HostSlot::GetId>(api, d, o, &prop, &err, &id), S_OK);
    if (errOut) *errOut = err;
    return id;
  }

  // A null result becomes "(null)" so it cannot be mistaken for an empty string; the block is
  // freed with CoTaskMemFree whether or not it is null.
  std::string GetString(uint32_t d, uint32_t o, int32_t number) {
    PropIdent prop = Prop(number);
    int32_t err = -1;
    char *text = nullptr;
    EXPECT_EQ(Call<HostSlot::GetString>(api, d, o, &prop, &err, &text), S_OK);
    std::string result = text ? text : "(null)";
    CoTaskMemFree(text);
    return result;
  }

  // Three chained lookups: the document's main flow (asked with document 0 and the document as the
  // object), that flow's last text frame, then the frame's last paragraph.
  uint32_t LastParagraph(uint32_t d) {
    return GetId(d, GetId(d, GetId(0, d, FmPropMainFlow), FmPropLastTextFrame),
                 FmPropLastParagraph);
  }
};

TEST_F(Face, QueryInterfaceOffersTheMainMemoryAndModuleInterfaces) {
  void *out = nullptr;
  EXPECT_EQ(api->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, api);
  static_cast<IUnknown *>(out)->Release();
  EXPECT_EQ(api->QueryInterface(HostInterfaceIds[HostApi0], &out), S_OK);
  EXPECT_EQ(out, api);
  static_cast<IUnknown *>(out)->Release();
  // The memory and module interfaces come back as objects other than api, and each reference is
  // released again.
  for (int i : {HostApi13, HostApi14}) {
    ASSERT_EQ(api->QueryInterface(HostInterfaceIds[i], &out), S_OK);
    EXPECT_NE(out, api);
    static_cast<IUnknown *>(out)->Release();
  }
  // An interface the host does not offer fails and also clears the out pointer.
  EXPECT_EQ(api->QueryInterface(HostInterfaceIds[HostApi1], &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Switching an interface off makes QueryInterface refuse it from then on.
  FmHostSetOffered(host, HostApi13, false);
  EXPECT_EQ(api->QueryInterface(HostInterfaceIds[HostApi13], &out), E_NOINTERFACE);
  EXPECT_EQ(api->QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);
}

TEST_F(Face, MemoryOwnershipAndModuleHandle) {
  void *out;
  ASSERT_EQ(api->QueryInterface(HostInterfaceIds[HostApi13], &out), S_OK);
  IUnknown *memory = static_cast<IUnknown *>(out);
  // Nonzero by default; once the host is set to keep memory, the same call answers 0.
  EXPECT_NE(Call<HostSlot::MemoryOwnership>(memory, 1), 0);
  FmHostSetKeepsMemory(host, true);
  EXPECT_EQ(Call<HostSlot::MemoryOwnership>(memory, 1), 0);
  memory->Release();
  ASSERT_EQ(api->QueryInterface(HostInterfaceIds[HostApi14], &out), S_OK);
  IUnknown *module = static_cast<IUnknown *>(out);
  int anchor;
  // The address of a local is only a distinct handle value; the host stores it and
  // FmHostClientModule hands it back unchanged.
  EXPECT_EQ(Call<HostSlot::ModuleHandle>(module, reinterpret_cast<HINSTANCE>(&anchor)), S_OK);
  EXPECT_EQ(FmHostClientModule(host), reinterpret_cast<HINSTANCE>(&anchor));
  module->Release();
}

// A slot taking only the object, for calling numbers that have no entry in the host's table.
template <int N>
struct OtherSlot {
  static constexpr int number = N;
  typedef HRESULT Fn(IUnknown *);
};

TEST_F(Face, SlotsOutsideTheTableAreNotImplemented) {
  EXPECT_EQ(Call<OtherSlot<4>>(api), E_NOTIMPL);
  EXPECT_EQ(Call<OtherSlot<163>>(api), E_NOTIMPL);
}

TEST_F(Face, PropertiesThroughTheSlots) {
  // The host reports paths in Windows form, under drive Z with backslashes, for a session built on
  // "/opt/editor".
  EXPECT_EQ(GetString(0, 0, FmPropHostDirectory), "Z:\\opt\\editor");
  EXPECT_EQ(GetString(0, doc, FmPropName), "Z:\\tmp\\a.fm");
  uint32_t format = FmBuildVariableFormat(s, doc, "Product", "Quillon");
  PropIdent name = Prop(FmPropName);
  int32_t err = -1;
  EXPECT_EQ(Call<HostSlot::SetString>(api, doc, format, &name, "Renamed", &err), S_OK);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(GetString(doc, format, FmPropName), "Renamed");
  // A null name is refused through err (FmErrBadName) while the HRESULT stays S_OK: host errors
  // travel in err, HRESULTs only report whether the call itself went through.
  EXPECT_EQ(Call<HostSlot::SetString>(api, doc, format, &name, nullptr, &err), S_OK);
  EXPECT_EQ(err, FmErrBadName);
  // Unknown ids answer a host error; properties not carried read 0 or empty.
  GetId(0, 9999, FmPropNextVariable, &err);
  EXPECT_EQ(err, FmErrBadObject);
  // FmPropFirstComponent is not carried on a document and reads as an empty string.
  EXPECT_EQ(GetString(0, doc, FmPropFirstComponent), "");
  PropIdent scan = Prop(FmPropDocScanSetting);
  int32_t value = 0;
  // Set and then read back through the slots, with document 0 and the document as the object.
  EXPECT_EQ(Call<HostSlot::SetInt>(api, 0u, doc, &scan, 1, &err), S_OK);
  EXPECT_EQ(Call<HostSlot::GetInt>(api, 0u, doc, &scan, &err, &value), S_OK);
  EXPECT_EQ(value, 1);
}

TEST_F(Face, TextTablesAndProps) {
  uint32_t p = LastParagraph(doc);
  TextLoc where{p, 0}, after{};
  int32_t err = -1;
  // The newline splits the paragraph, so after lands in a new paragraph and differs from p.
  ASSERT_EQ(Call<HostSlot::AddText>(api, doc, &where, "Hello\n", &err, &after), S_OK);
  EXPECT_EQ(err, 0);
  EXPECT_NE(after.objectId, p);
  // TextOffsetEnd as the end covers the whole paragraph; the single string item is "Hello" without
  // the newline, which went into the split.
  TextRange range{{p, 0}, {p, TextOffsetEnd}};
  TextItemList items{};
  ASSERT_EQ(Call<HostSlot::GetText>(api, doc, &range, (int32_t)TextItemString, &err, &items), S_OK);
  ASSERT_EQ(items.count, 1u);
  EXPECT_EQ(items.items[0].type, TextItemString);
  EXPECT_STREQ(items.items[0].text, "Hello");
  // The caller owns both each item's text and the item array, and frees them with CoTaskMemFree.
  CoTaskMemFree(items.items[0].text);
  CoTaskMemFree(items.items);
  // A paragraph format's list applied to a paragraph gives it that format.
  uint32_t heading = 0;
  ASSERT_EQ(Call<HostSlot::GetNamedObject>(api, doc, (int32_t)FmKindParagraphFormat, "Heading1",
                                           &err, &heading),
            S_OK);
  PropValList props{};
  // The format's property list is read and then written onto the paragraph whole, which makes the
  // paragraph's name Heading1.
  ASSERT_EQ(Call<HostSlot::GetProps>(api, doc, heading, &err, &props), S_OK);
  ASSERT_GT(props.count, 1u);
  EXPECT_EQ(Call<HostSlot::SetProps>(api, doc, p, &props, &err), S_OK);
  EXPECT_EQ(err, 0);
  // Only string payloads own a block, so only they are freed before the array itself.
  for (uint32_t i = 0; i < props.count; i++)
    if (props.items[i].value.type == ValueString) CoTaskMemFree(props.items[i].value.payload.text);
  CoTaskMemFree(props.items);
  EXPECT_EQ(GetString(doc, p, FmPropName), "Heading1");
  uint32_t table = 0;
  // The 2 matches the two column widths read back below.
  ASSERT_EQ(Call<HostSlot::NewTable>(api, doc, "Format A", 2, 3, 1, 0, TextLoc{p, 0}, &err, &table),
            S_OK);
  ASSERT_NE(table, 0u);
  PropIdent widths = Prop(FmPropColumnWidths);
  MetricList list{};
  ASSERT_EQ(Call<HostSlot::GetMetrics>(api, doc, table, &widths, &err, &list), S_OK);
  ASSERT_EQ(list.count, 2u);
  // The first width is changed in the caller's copy, then written back through SetMetrics.
  list.items[0] = 0x900000;
  EXPECT_EQ(Call<HostSlot::SetMetrics>(api, doc, table, &widths, &list, &err), S_OK);
  EXPECT_EQ(err, 0);
  CoTaskMemFree(list.items);
  FmValue set;
  // FmGetValue reads the model directly, past the COM face, to confirm the write reached it.
  FmGetValue(s, doc, table, FmPropColumnWidths, &set);
  EXPECT_EQ(set.numbers[0], 0x900000);
}

TEST_F(Face, OpenSaveCloseAndTheReturnList) {
  // Closed first so that reopening it below goes through the OpenDocument slot.
  FmBuildClose(s, doc);
  int32_t err = -1;
  uint32_t opened = 0;
  PropValList returned{};
  ASSERT_EQ(Call<HostSlot::OpenDocument>(api, "Z:\\tmp\\nothing.fm", (const PropValList *)nullptr,
                                         &err, &opened, &returned),
            S_OK);
  // A missing file gives FmErrNoFile and id 0, and still fills the return list: one entry,
  // property 3, whose int list starts with 1.
  EXPECT_EQ(err, FmErrNoFile);
  EXPECT_EQ(opened, 0u);
  ASSERT_EQ(returned.count, 1u);
  EXPECT_EQ(returned.items[0].prop.number, 3);
  EXPECT_EQ(returned.items[0].value.payload.ints.items[0], 1);
  CoTaskMemFree(returned.items[0].value.payload.ints.items);
  CoTaskMemFree(returned.items);
  // A null return list is accepted when the caller does not want it.
  ASSERT_EQ(Call<HostSlot::OpenDocument>(api, "Z:\\tmp\\a.fm", (const PropValList *)nullptr, &err,
                                         &opened, (PropValList *)nullptr),
            S_OK);
  EXPECT_EQ(err, 0);
  uint32_t saved = 0;
  PropValList none{};
  ASSERT_EQ(Call<HostSlot::SaveDocument>(api, opened, "Z:\\tmp\\b.fm", &none, &err, &saved,
                                         (PropValList *)nullptr),
            S_OK);
  // Saving under another name answers the same document id and creates the new file in the
  // session.
  EXPECT_EQ(saved, opened);
  EXPECT_NE(FmFindFile(s, "Z:\\tmp\\b.fm"), nullptr);
  EXPECT_EQ(Call<HostSlot::CloseDocument>(api, opened, 1, &err), S_OK);
  EXPECT_EQ(err, 0);
  // A second close of the same id fails with FmErrBadDocument through err.
  EXPECT_EQ(Call<HostSlot::CloseDocument>(api, opened, 1, &err), S_OK);
  EXPECT_EQ(err, FmErrBadDocument);
}

TEST_F(Face, MenusAndDialogues) {
  int32_t err = -1;
  uint32_t main = 0, tools = 0, command = 0;
  ASSERT_EQ(
      Call<HostSlot::GetNamedObject>(api, 0u, (int32_t)FmKindMenu, "!MakerMainMenu", &err, &main),
      S_OK);
  ASSERT_EQ(Call<HostSlot::DefineAndAddMenu>(api, main, "KWTools", "Tools", &err, &tools), S_OK);
  ASSERT_EQ(
      Call<HostSlot::DefineAndAddCommand>(api, 2, tools, "List", "List It", "", &err, &command),
      S_OK);
  EXPECT_NE(command, 0u);
  EXPECT_EQ(Call<HostSlot::AddMenuToMenu>(api, tools, command, &err), S_OK);
  EXPECT_EQ(err, FmErrBadObject);  // a command is not a menu
  // An unknown menu id (9999) gives FmErrBadObject and leaves command at 0.
  EXPECT_EQ(Call<HostSlot::DefineAndAddCommand>(api, 3, 9999u, "X", "X", "", &err, &command), S_OK);
  EXPECT_EQ(err, FmErrBadObject);
  EXPECT_EQ(command, 0u);
  // Answers are queued ahead of time; Alert hands back the first queued answer, 5.
  FmAnswerAlerts(s, {5});
  int32_t answer = -1;
  EXPECT_EQ(Call<HostSlot::Alert>(api, "Sure?", 1, &answer), S_OK);
  EXPECT_EQ(answer, 5);
  char a[] = "Empty", b[] = "All";
  char *texts[] = {a, b};
  // Two strings; the index starts at -7 so an unwritten result would show.
  StringList list{2, 0, texts};
  int32_t index = -7;
  // Queued choice 1 comes back as index 1 with answer 0, and the title shown is recorded in
  // FmChoices.
  FmAnswerChoices(s, {1});
  EXPECT_EQ(Call<HostSlot::ChooseFromList>(api, &answer, &index, "Choose", &list, -1), S_OK);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(FmChoices(s).back().title, "Choose");
  // Printed text collects in the session's console exactly as passed, newline included.
  EXPECT_EQ(Call<HostSlot::ConsolePrint>(api, "line\n", &err), S_OK);
  EXPECT_EQ(FmConsole(s), "line\n");
}

TEST_F(Face, BadInputIsRefusedNeverFollowed) {
  int32_t err = -1;
  uint32_t id = 0;
  PropIdent prop = Prop(FmPropName);
  EXPECT_EQ(Call<HostSlot::GetId>(api, 0u, doc, (const PropIdent *)nullptr, &err, &id),
            E_INVALIDARG);
  EXPECT_EQ(Call<HostSlot::GetId>(api, 0u, doc, &prop, (int32_t *)nullptr, &id), E_INVALIDARG);
  EXPECT_EQ(Call<HostSlot::ConsolePrint>(api, (const char *)nullptr, &err), E_INVALIDARG);
  EXPECT_EQ(Call<HostSlot::GetNamedObject>(api, doc, 29, (const char *)nullptr, &err, &id),
            E_INVALIDARG);
  // Counts that promise items with a null array, like the nulls above, are refused with
  // E_INVALIDARG and never read.
  StringList broken{3, 0, nullptr};
  int32_t answer, index;
  EXPECT_EQ(Call<HostSlot::ChooseFromList>(api, &answer, &index, "t", &broken, -1), E_INVALIDARG);
  PropValList mismatched{2, 0, nullptr};
  EXPECT_EQ(Call<HostSlot::SetProps>(api, doc, doc, &mismatched, &err), E_INVALIDARG);
  MetricList metrics{4, 0, nullptr};
  PropIdent widths = Prop(FmPropColumnWidths);
  EXPECT_EQ(Call<HostSlot::SetMetrics>(api, doc, doc, &widths, &metrics, &err), E_INVALIDARG);
  EXPECT_EQ(
      Call<HostSlot::AddText>(api, doc, (const TextLoc *)nullptr, "x", &err, (TextLoc *)nullptr),
      E_INVALIDARG);
  EXPECT_EQ(
      Call<HostSlot::RegisterClient>(api, (IUnknown *)nullptr, 0, (const PropValList *)nullptr),
      E_INVALIDARG);
}

TEST_F(Face, InjectedFailuresAndTheCallRecord) {
  PropIdent prop = Prop(FmPropActiveDoc);
  int32_t err = 0;
  uint32_t id = 0;
  FmHostRecordCalls(host, true);
  // Fails the next one GetId call with HostBusy; the call after it succeeds again.
  FmHostFail(host, HostSlot::GetId::number, FailHresult, (int32_t)HostBusy, 1);
  EXPECT_EQ(Call<HostSlot::GetId>(api, 0u, 0u, &prop, &err, &id), HostBusy);
  EXPECT_EQ(Call<HostSlot::GetId>(api, 0u, 0u, &prop, &err, &id), S_OK);
  // A count of -1 keeps failing every GetId, here with host error -55 in err while the HRESULT
  // stays S_OK.
  FmHostFail(host, HostSlot::GetId::number, FailHostError, -55, -1);
  for (int i = 0; i < 3; i++) {
    err = 0;
    EXPECT_EQ(Call<HostSlot::GetId>(api, 0u, 0u, &prop, &err, &id), S_OK);
    EXPECT_EQ(err, -55);
  }
  FmHostFail(host, HostSlot::Alert::number, FailHostError, -55, 1);
  int32_t answer = 0;
  // Alert has no err out-parameter, so an injected host error surfaces as E_FAIL instead.
  EXPECT_EQ(Call<HostSlot::Alert>(api, "x", 2, &answer), E_FAIL);  // no error out-parameter
  // Every slot now fails, and the failed ConsolePrint leaves the console empty.
  FmHostFailAll(host, FailHresult, (int32_t)E_FAIL, -1);
  EXPECT_EQ(Call<HostSlot::ConsolePrint>(api, "x", &err), E_FAIL);
  EXPECT_EQ(FmConsole(s), "");
  FmHostClearFailures(host);
  EXPECT_EQ(Call<HostSlot::ConsolePrint>(api, "x", &err), S_OK);
  // Failed calls are recorded too: 2 + 3 GetId calls make 5, and with one Alert and two
  // ConsolePrint calls the record holds 8, the last being ConsolePrint.
  EXPECT_EQ(FmHostCallCount(host, HostSlot::GetId::number), 5u);
  EXPECT_EQ(FmHostCalls(host).size(), 8u);
  EXPECT_EQ(FmHostCalls(host).back(), HostSlot::ConsolePrint::number);
}

// One call fails by its number since the calls were last reset, whatever
// its slot, and only once.
TEST_F(Face, OneCallFailsByItsNumber) {
  PropIdent prop = Prop(FmPropActiveDoc);
  int32_t err = 0;
  uint32_t id = 0;
  // Calls are numbered from 0 after the reset, so failing call 2 hits the third GetId, i == 2.
  FmHostResetCalls(host);
  FmHostFailCall(host, 2, FailHostError, -55);
  for (int i = 0; i < 4; i++) {
    err = 0;
    ASSERT_EQ(Call<HostSlot::GetId>(api, 0u, 0u, &prop, &err, &id), S_OK);
    EXPECT_EQ(err, i == 2 ? -55 : 0) << i;
  }
  FmHostResetCalls(host);
  // Call 0 is the very next call, whichever slot it goes to.
  FmHostFailCall(host, 0, FailHresult, (int32_t)HostBusy);
  EXPECT_EQ(Call<HostSlot::ConsolePrint>(api, "x", &err), HostBusy);
  EXPECT_EQ(Call<HostSlot::ConsolePrint>(api, "x", &err), S_OK);
  FmHostResetCalls(host);
  FmHostFailCall(host, 0, FailHresult, (int32_t)E_FAIL);
  // Clearing also drops a numbered failure that has not fired yet.
  FmHostClearFailures(host);
  EXPECT_EQ(Call<HostSlot::ConsolePrint>(api, "x", &err), S_OK);
}

// The host's own allocations inside a call (here converting a UTF-8 name)
// neither fail nor count against the plug-in's MemFailAfter.
TEST_F(Face, TheHostsAllocationsLeaveTheFailureCountAlone) {
  PropValList none = {};
  int32_t err = 0;
  uint32_t saved = 0;
  // Allows one plug-in allocation before failing; the host's conversion of the UTF-8 name must not
  // use it up, so MemFailAfter(-1) still hands back 1.
  MemFailAfter(1);
  EXPECT_EQ(Call<HostSlot::SaveDocument>(api, doc, "Z:\\tmp\\caf\xC3\xA9.fm", &none, &err, &saved,
                                         (PropValList *)nullptr),
            S_OK);
  EXPECT_EQ(MemFailAfter(-1), 1);
  EXPECT_EQ(err, 0);
  EXPECT_NE(FmFindFile(s, "Z:\\tmp\\caf\x8E.fm"), nullptr);  // FrameRoman e acute
}

TEST_F(Face, HostKeptBlocksAreFreedByTheHost) {
  // With the host keeping memory, each string it returns stays outstanding only until the next
  // call, so the count stays at 1.
  FmHostSetKeepsMemory(host, true);
  PropIdent prop = Prop(FmPropName);
  int32_t err;
  char *text = nullptr;
  ASSERT_EQ(Call<HostSlot::GetString>(api, 0u, doc, &prop, &err, &text), S_OK);
  EXPECT_STREQ(text, "Z:\\tmp\\a.fm");
  EXPECT_EQ(FmHostBlocksOutstanding(host), 1u);
  ASSERT_EQ(Call<HostSlot::GetString>(api, 0u, doc, &prop, &err, &text), S_OK);
  EXPECT_EQ(FmHostBlocksOutstanding(host), 1u);  // the first went at the next call
}

TEST_F(Face, TheSinkIsKeptDrivenAndReleased) {
  TestSink sink;
  // With no sink registered, driving a command fails with E_FAIL.
  EXPECT_EQ(FmHostCommand(host, 2), E_FAIL);  // nobody registered yet
  PropValList registration{};
  ASSERT_EQ(Call<HostSlot::RegisterClient>(api, static_cast<IUnknown *>(&sink),
                                           (int32_t)HostClientVersion,
                                           (const PropValList *)&registration),
            S_OK);
  // The host holds its own reference to the sink, taken when it was registered.
  EXPECT_GT(sink.references, 1u);
  EXPECT_EQ(FmHostClientVersion(host), HostClientVersion);
  EXPECT_EQ(FmHostInitialize(host, 1), S_OK);
  EXPECT_EQ(FmHostCommand(host, 1000), S_OK);
  // Client messages are sent only after the client asks for FmNoteClientMessage through
  // SetNotification.
  EXPECT_EQ(FmHostMessage(host, "QuillonAbout"), E_FAIL);  // not asked for
  int32_t err;
  ASSERT_EQ(Call<HostSlot::SetNotification>(api, (int32_t)FmNoteClientMessage, 1, &err), S_OK);
  EXPECT_EQ(FmHostMessage(host, "QuillonAbout"), S_OK);
  // Releasing sends Quit before giving back the host's reference, so Quit is recorded last and
  // references returns to 1.
  FmHostReleaseSink(host);
  EXPECT_EQ(sink.references, 1u);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"Initialize 1", "Command 1000",
                                                  "Notify 13 QuillonAbout", "Quit"}));
}

}  // namespace
