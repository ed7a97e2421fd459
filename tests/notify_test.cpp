/*
 * Checks the notification sink that F_ApiClientInit hands to the host. It covers which interfaces
 * the sink answers, how each host callback reaches the client as recorded in ClientCalls, how
 * notification 75 splits its text, and what CMSCommand and GetResource return. It also covers how
 * the sink, the host's interfaces and the companion are let go when the host drops the sink or the
 * client disconnects. The Sink fixture resets the shared ClientState, connects to a FakeHost with
 * a Companion and clears the recorded calls, so each test starts connected with the host holding
 * the sink.
 */
#include "runtime/notify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehost.h"
#include "runtime/client.h"
#include "runtime/hostapi.h"
#include "testclient.h"
#include "util/console.h"
#include "util/memory.h"

namespace {

// A companion object: counts its references and can run code on Release.
struct Companion {
  // The first member, so the object's own address serves as a COM interface pointer whose method
  // table is kTable.slots.
  void **table;
  // Starts at 1 for the test's own reference.
  int references = 1;
  // Run on each Release before the count drops, so a test can act while the object is still
  // referenced.
  std::function<void()> onRelease;

  static HRESULT QueryInterface(IUnknown *, const IID *, void **object) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Each method takes the object explicitly as its first argument, the way COM's method table
  // calls it.
  static ULONG AddRef(IUnknown *self) { return (ULONG)++Of(self).references; }
  static ULONG Release(IUnknown *self) {
    Companion &companion = Of(self);
    if (companion.onRelease) companion.onRelease();
    // Only counts down; the object is a fixture member and is not freed here.
    return (ULONG)--companion.references;
  }
  static Companion &Of(IUnknown *self) { return *reinterpret_cast<Companion *>(self); }

  Companion() : table(kTable.slots) {}
  IUnknown *Unknown() { return reinterpret_cast<IUnknown *>(this); }
  static FakeTable<3> kTable;
};

// The three slots follow IUnknown's order, QueryInterface, AddRef, Release, and every Companion
// shares this one table.
FakeTable<3> Companion::kTable = {nullptr, &typeid(IUnknown),
                                  {reinterpret_cast<void *>(&Companion::QueryInterface),
                                   reinterpret_cast<void *>(&Companion::AddRef),
                                   reinterpret_cast<void *>(&Companion::Release)}};

class Sink : public ::testing::Test {
 protected:
  FakeHost host;
  Companion companion;

  // The connection state and the recorded calls are cleared before init; the host's calls are
  // cleared after it, so a test sees only what it causes.
  void SetUp() override {
    ClientState = ClientConnection{};
    ClientCalls.clear();
    ASSERT_EQ(F_ApiClientInit(GetModuleHandleA(nullptr), host.Unknown(), companion.Unknown(), nullptr),
              0);
    ASSERT_NE(host.sink, nullptr);
    host.calls.clear();
  }
  void TearDown() override {
    // The sink is released first, so the disconnect it triggers runs while the fixture's host and
    // companion are still alive.
    host.ReleaseSink();
    ConsoleHandler = nullptr;
    ClientState = ClientConnection{};
    HostErrorCode = 0;
  }

  // Returns a borrowed pointer whose added reference has already been dropped, so callers must not
  // Release it.
  IFrameMakerNotifications0 *Notifications() {
    IFrameMakerNotifications0 *sink =
        host.SinkAs<IFrameMakerNotifications0>(IID_IFrameMakerNotifications0);
    sink->Release();  // the host's own reference keeps it
    return sink;
  }
};

// ---- Identity ------------------------------------------------------------------------------

TEST_F(Sink, AnswersItsThreeInterfacesAndIUnknown) {
  const IID *ids[] = {&IID_IFrameMakerCMSNotifications0, &IID_IFrameMakerNotifications0,
                      &IID_IFrameMakerNotifications1, &IID_IUnknown};
  for (const IID *iid : ids) {
    void *first = nullptr, *second = nullptr;
    // Two queries for the same interface must return the same pointer.
    ASSERT_EQ(host.sink->QueryInterface(*iid, &first), S_OK);
    ASSERT_EQ(host.sink->QueryInterface(*iid, &second), S_OK);
    EXPECT_EQ(first, second);
    IUnknown *found = static_cast<IUnknown *>(first);
    EXPECT_EQ(found->AddRef(), 4u);  // the host's, the two found, this one
    // Three releases undo the two queries and the AddRef, leaving the host's reference.
    found->Release();
    found->Release();
    found->Release();
    // Every interface leads back to the same object.
    void *unknown = nullptr;
    // Asking any interface for IUnknown gives host.sink, which is COM's identity rule.
    ASSERT_EQ(found->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, host.sink);
    static_cast<IUnknown *>(unknown)->Release();
  }
}

TEST_F(Sink, RefusesEveryOtherInterface) {
  const IID *ids[] = {&IID_IMessageFilter, &IID_IStream, &HostInterfaceIds[HostApi0]};
  for (const IID *iid : ids) {
    // The out pointer starts non-null so the refusal is seen to clear it.
    void *found = &host;
    EXPECT_EQ(host.sink->QueryInterface(*iid, &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
  }
  // A null out pointer is answered with E_POINTER.
  EXPECT_EQ(host.sink->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

// ---- Calls handed on -----------------------------------------------------------------------

TEST_F(Sink, CallbacksReceiveWhatTheHostSent) {
  IFrameMakerNotifications0 *sink = Notifications();
  EXPECT_EQ(sink->Initialize(1), S_OK);
  EXPECT_EQ(sink->Command(2), S_OK);
  EXPECT_EQ(sink->Notify(13, 5, "ListVariableFormatUsage", 7), S_OK);
  EXPECT_EQ(sink->Notify(13, 0, nullptr, 0), S_OK);
  EXPECT_EQ(sink->Notify(9999, 4294967295u, "", -1), S_OK);
  EXPECT_EQ(sink->Message(nullptr, 1, 2), S_OK);
  EXPECT_EQ(sink->DialogEvent(1, 2, 3), S_OK);
  // Message and DialogEvent answer S_OK but add no record. A null text is recorded as null and an
  // empty one as nothing, while 4294967295 and -1 pass through unchanged.
  std::vector<std::string> expected = {"initialize 1", "command 2",
                                       "notify 13 5 7 ListVariableFormatUsage",
                                       "notify 13 0 0 null", "notify 9999 4294967295 -1 "};
  EXPECT_EQ(ClientCalls, expected);
  IFrameMakerNotifications1 *html = host.SinkAs<IFrameMakerNotifications1>(IID_IFrameMakerNotifications1);
  // The HTML dialog event is accepted with null arguments.
  EXPECT_EQ(html->HtmlDialogEventEx(1, nullptr, nullptr), S_OK);
  html->Release();
}

TEST_F(Sink, QuitOnlyClearsTheEncodingFlag) {
  // Init leaves the encoding flag set; Quit clears it, records no callback and keeps the
  // connection.
  EXPECT_EQ(ClientEncodingInitialised(), 1);
  EXPECT_EQ(Notifications()->Quit(), S_OK);
  EXPECT_EQ(ClientEncodingInitialised(), 0);
  EXPECT_TRUE(ClientCalls.empty());
  EXPECT_TRUE(ClientIsConnected());
}

// ---- Notification 75 -----------------------------------------------------------------------

struct SplitCase {
  const char *text;
  std::vector<std::string> pieces;  // six fields, then "+" list entries
};

TEST_F(Sink, Notification75SplitsItsText) {
  // Text is split at each 0x1E byte. The first six fields are quoted and missing ones are null,
  // later pieces get a leading +, and empty fields, trailing ones included, are kept as "". Empty
  // and null text both give one empty field.
  const SplitCase cases[] = {
      {"a\x1e" "b", {"\"a\"", "\"b\"", "null", "null", "null", "null"}},
      {"1\x1e" "2\x1e" "3\x1e" "4\x1e" "5\x1e" "6\x1e" "7\x1e" "8",
       {"\"1\"", "\"2\"", "\"3\"", "\"4\"", "\"5\"", "\"6\"", "+\"7\"", "+\"8\""}},
      {"a\x1e\x1e" "b\x1e", {"\"a\"", "\"\"", "\"b\"", "\"\"", "null", "null"}},
      {"", {"\"\"", "null", "null", "null", "null", "null"}},
      {nullptr, {"\"\"", "null", "null", "null", "null", "null"}},
  };
  for (const SplitCase &c : cases) {
    ClientCalls.clear();
    EXPECT_EQ(Notifications()->Notify(75, 3, c.text, 4), S_OK);
    // Each split reaches the client as one call carrying the host's other arguments.
    EXPECT_EQ(ClientCalls, std::vector<std::string>{"notify 75 3 4 split"});
    EXPECT_EQ(ClientSplitPieces, c.pieces) << (c.text ? c.text : "(null)");
  }
}

TEST_F(Sink, Notification75KeepsEveryPieceOfALongText) {
  std::string text;
  for (int i = 0; i < 40; i++) text += (i ? "\x1e" : "") + std::to_string(i);
  Notifications()->Notify(75, 0, text.c_str(), 0);
  // Forty pieces, 0 to 39, minus the six fields leaves 34 list entries.
  ASSERT_EQ(ClientSplitSeen.more.count, 34u);
  EXPECT_EQ(ClientSplitPieces[5], "\"5\"");
  EXPECT_EQ(ClientSplitPieces[39], "+\"39\"");
}

TEST_F(Sink, Notification75WithoutMemoryCallsNothing) {
  MemFailAfter(1);
  // With allocation failing during the split, the call still answers S_OK but forwards nothing, so
  // the client never sees a partial piece list.
  EXPECT_EQ(Notifications()->Notify(75, 0, "a\x1e" "b", 0), S_OK);
  MemFailAfter(-1);
  EXPECT_TRUE(ClientCalls.empty());
}

// ---- CMS command -----------------------------------------------------------------------------

TEST_F(Sink, CmsCommandCopiesOutTheEmptyDefaultResult) {
  IFrameMakerCMSNotifications0 *cms =
      host.SinkAs<IFrameMakerCMSNotifications0>(IID_IFrameMakerCMSNotifications0);
  CmsResult result;
  // Filling with 0xAB means each field checked below must have been written by the call.
  memset(&result, 0xAB, sizeof result);
  EXPECT_EQ(cms->CMSCommand(1, nullptr, 2, nullptr, &result), S_OK);
  EXPECT_EQ(result.value, 0u);
  EXPECT_EQ(result.text, nullptr);
  EXPECT_EQ(result.count, 0u);
  EXPECT_NE(result.items, nullptr);  // allocated even for no integers
  // The caller frees items with MemFree.
  MemFree(result.items);
  // A null result pointer is accepted.
  EXPECT_EQ(cms->CMSCommand(1, nullptr, 2, nullptr, nullptr), S_OK);
  cms->Release();
}

// ---- Resources -------------------------------------------------------------------------------

TEST_F(Sink, ResourceZeroIsTheLibraryFileName) {
  char expected[260];
  DWORD length = GetModuleFileNameA(GetModuleHandleA(nullptr), expected, sizeof expected);
  ASSERT_GT(length, 0u);
  ResourceBlock block = {};
  ASSERT_EQ(Notifications()->GetResource(0, "ignored", &block), S_OK);
  // The size counts the terminator, one more than GetModuleFileNameA's length.
  EXPECT_EQ(block.size, length + 1);
  EXPECT_STREQ(static_cast<char *>(block.data), expected);
  // The caller frees the block with CoTaskMemFree.
  CoTaskMemFree(block.data);
}

TEST_F(Sink, TypedResourcesComeFromTheLibrary) {
  ResourceBlock block = {};
  ASSERT_EQ(Notifications()->GetResource(16, "#1", &block), S_OK);  // the version resource
  HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(1), RT_VERSION);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(block.size, SizeofResource(nullptr, resource));
  // The bytes equal the version resource loaded straight from the program's own image.
  EXPECT_EQ(memcmp(block.data, LockResource(LoadResource(nullptr, resource)), block.size), 0);
  CoTaskMemFree(block.data);
  // 0x10010 keeps only its low 16 bits, 0x10, which is 16, the version type again.
  EXPECT_EQ(Notifications()->GetResource(0x10010, "#1", &block), S_OK);  // low 16 bits count
  CoTaskMemFree(block.data);
  // A missing name, a null name for a typed resource and a null block each fail with E_FAIL.
  EXPECT_EQ(Notifications()->GetResource(10, "Missing", &block), E_FAIL);
  EXPECT_EQ(Notifications()->GetResource(16, nullptr, &block), E_FAIL);
  EXPECT_EQ(Notifications()->GetResource(0, nullptr, nullptr), E_FAIL);
}

// ---- End of life -----------------------------------------------------------------------------

TEST_F(Sink, TheHostsLastReleaseDisconnects) {
  // The companion counts the test's reference and the client's; the host has more than the test's
  // one because the client holds its interfaces.
  EXPECT_EQ(companion.references, 2);
  EXPECT_GT(host.references, 1);
  // The host's release is the sink's last, which disconnects. The client lets go of every host
  // interface, releases the companion and clears ClientState.
  host.ReleaseSink();
  EXPECT_EQ(ClientState.sink, nullptr);
  EXPECT_EQ(host.references, 1);  // every interface released
  EXPECT_EQ(companion.references, 1);
  EXPECT_EQ(ClientState.companion, nullptr);
  EXPECT_FALSE(ClientIsConnected());
  // Once disconnected, host calls fail without reaching the host: HostGetId gives 0 and sets
  // HostErrorCode to -1, and HostDeleteObject gives -1.
  EXPECT_EQ(HostGetId(0, 0, 51), 0u);
  EXPECT_EQ(HostErrorCode, -1);
  EXPECT_EQ(HostDeleteObject(1, 2), -1);
  EXPECT_TRUE(host.calls.empty());
}

// References taken and dropped while the sink is being destroyed must not
// destroy it a second time (the sanitizer would see the second free).
TEST_F(Sink, DestructionSurvivesReferencesTakenDuringIt) {
  IUnknown *sink = host.sink;
  // Releasing the companion during destruction runs this hook, which takes and drops a sink
  // reference; that drop must not start a second destruction.
  companion.onRelease = [sink] {
    sink->AddRef();
    sink->Release();
  };
  host.ReleaseSink();
  EXPECT_EQ(ClientState.sink, nullptr);
  EXPECT_EQ(companion.references, 1);
}

// A host that lets go of the sink when its own interfaces are released: the
// sink outlives the disconnection that caused it.
TEST_F(Sink, DisconnectingFromAHostThatDropsTheSink) {
  // The fake host releases the sink when its own last reference goes.
  host.dropSinkOnLastRelease = true;
  host.references--;  // the test's own reference on the host object
  // Disconnecting releases the client's host references, bringing the host to 0, which drops the
  // sink; the sink must outlive the disconnect that released it.
  ClientDisconnect();
  EXPECT_EQ(host.references, 0);
  EXPECT_EQ(host.sink, nullptr);
  EXPECT_EQ(ClientState.sink, nullptr);
  EXPECT_EQ(companion.references, 1);
  // The disconnect also sets returnFlag.
  EXPECT_EQ(ClientState.returnFlag, 1);
}

}  // namespace
