/*
 * Tests the client's start-up against a fake host. F_ApiClientInit queries the host's interfaces
 * in a fixed order, registers the client, asks who owns memory, and sends console output to the
 * host. ClientEncodingInit asks the host for its directory and points ICU's data there. The
 * stand-alone path creates the host object through COM, with the class taken from an argument or
 * FMGUID, then connects, runs a message loop and undoes its COM set-up. ClientState, HostErrorCode
 * and ClientCalls are process-wide, so every fixture resets them in SetUp and TearDown.
 */
#include "runtime/client.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fakehost.h"
#include "icu_setup.h"
#include "platform/nativepath.h"
#include "resources/version.h"
#include "runtime/hostapi.h"
#include "runtime/notify.h"
#include "runtime/propval.h"
#include "testclient.h"
#include "util/console.h"
#include "util/encoding.h"
#include "util/icu.h"
#include "util/memory.h"

namespace {

// The registration the client builds from its own version resource when the caller supplies no
// list: properties 2 to 5, each a quoted string.
const std::vector<std::string> kOwnRegistration = {
    "2=\"" QUILLON_CLIENT_NAME "\"", "3=\"" QUILLON_CLIENT_TYPE "\"",
    "4=\"" QUILLON_FILE_DESCRIPTION "\"", "5=\"" QUILLON_CLIENT_PRODUCTS "\""};

// TearDown runs in order: the host drops the sink, the client releases the host interfaces and
// disconnects, and the console handler is cleared so later output isn't sent to a host that is
// gone.
class Startup : public ::testing::Test {
 protected:
  FakeHost host;

  void SetUp() override {
    UseBuiltIcuData();
    ClientState = ClientConnection{};
    HostErrorCode = 0;
    ClientCalls.clear();
  }
  void TearDown() override {
    host.ReleaseSink();
    ReleaseHostInterfaces();
    ClientDisconnect();
    ConsoleHandler = nullptr;
    ClientState = ClientConnection{};
    HostErrorCode = 0;
  }
};

TEST(StartupValues, TheVersionResourceSaysWhatTheHostIsTold) {
  EXPECT_STREQ(QUILLON_CLIENT_NAME, "Quillon");
  EXPECT_STREQ(QUILLON_CLIENT_TYPE, "Standard");
  EXPECT_STREQ(QUILLON_CLIENT_PRODUCTS, "Maker MakerSGML");
  EXPECT_STREQ(QUILLON_FILE_DESCRIPTION, "Quillon (Frame 2019 64-bit)");
}

// Even with no host object, start-up records the module and returns -1.
TEST_F(Startup, NullHostObject) {
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x1234);
  EXPECT_EQ(F_ApiClientInit(module, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(ClientState.module, module);
  EXPECT_EQ(ClientState.sink, nullptr);
  EXPECT_FALSE(ClientIsConnected());
}

// Trace of the query order: ids 1, 2 and 3 come first, then the main interface 0, then 4 to 15.
// The first 13 queries end at id 12, which is the batch AHostWithoutTheMainInterface stops after.
TEST_F(Startup, AHostWithOnlyTheMainInterface) {
  host.RefuseAllBut(HostApi0);
  EXPECT_EQ(F_ApiClientInit(nullptr, host.Unknown(), nullptr, nullptr), 0);
  std::vector<std::string> order = {"1", "2", "3",  "0",  "4",  "5",  "6", "7",
                                    "8", "9", "10", "11", "12", "13", "14", "15"};
  EXPECT_EQ(host.queried, order);
  ASSERT_EQ(host.calls.size(), 1u);  // registration only
  EXPECT_EQ(host.calls[0].slot, 3);
  EXPECT_EQ(host.registrationVersion, 0x15000000);
  EXPECT_TRUE(host.registration.empty());  // no list, no module: the empty list
  // With the other interfaces refused, the ownership query is never made (the only call is
  // registration), so hostOwnsMemory keeps its reset value 0.
  EXPECT_EQ(ClientState.hostOwnsMemory, 0);
  EXPECT_TRUE(ClientIsConnected());
  EXPECT_NE(ClientState.sink, nullptr);
  EXPECT_EQ(ClientState.returnFlag, 0);
}

// The interfaces obtained before the refusal stay in ClientState until TearDown's
// ReleaseHostInterfaces.
TEST_F(Startup, AHostWithoutTheMainInterface) {
  host.Refuse(HostApi0);
  EXPECT_EQ(F_ApiClientInit(nullptr, host.Unknown(), nullptr, nullptr), -1);
  EXPECT_EQ(host.queried.size(), 13u);  // the first batch only
  EXPECT_NE(ClientState.interfaces[HostApi1], nullptr);  // what it got stays
  EXPECT_EQ(ClientState.sink, nullptr);
  EXPECT_TRUE(host.calls.empty());
}

// MemFailAfter(0) makes the next allocation fail. It is reset to -1 before the checks so later
// allocations succeed again.
TEST_F(Startup, NoMemoryForTheSinkMeansNoConnection) {
  MemFailAfter(0);
  EXPECT_EQ(F_ApiClientInit(nullptr, host.Unknown(), nullptr, nullptr), -1);
  MemFailAfter(-1);
  EXPECT_FALSE(ClientIsConnected());
  EXPECT_EQ(host.references, 1);  // every interface released again
  EXPECT_EQ(host.sink, nullptr);
}

// Only an answer of 0 means the host owns memory; both 1 and E_FAIL mean it doesn't. Each round
// uses a new host and a reset ClientState, and drops the sink afterwards, so no round sees the
// previous one.
TEST_F(Startup, TheMemoryOwnershipQuery) {
  for (HRESULT answer : {(HRESULT)0, (HRESULT)1, (HRESULT)E_FAIL}) {
    FakeHost other;
    other.ownershipAnswer = answer;
    ClientState = ClientConnection{};
    ASSERT_EQ(F_ApiClientInit(nullptr, other.Unknown(), nullptr, nullptr), 0);
    EXPECT_EQ(ClientState.hostOwnsMemory, answer == 0 ? 1 : 0) << answer;
    EXPECT_EQ(other.calls[0].slot, -13);
    EXPECT_EQ(other.calls[0].args, "1");
    other.ReleaseSink();
  }
}

// The list goes to the host by pointer and is not copied or rebuilt: its items array stays in
// place and is still freed by the caller.
TEST_F(Startup, ACallersRegistrationListIsPassedUnchangedAndKept) {
  PropValList list = {};
  PropValListSetString(&list, 2, "Caller");
  PropVal *items = list.items;
  ASSERT_EQ(F_ApiClientInit(GetModuleHandleA(nullptr), host.Unknown(), nullptr, &list), 0);
  EXPECT_EQ(host.registrationList, &list);
  EXPECT_EQ(host.registration, std::vector<std::string>{"2=\"Caller\""});
  EXPECT_EQ(list.items, items);
  EXPECT_STREQ(list.items[0].value.payload.text, "Caller");
  PropValListFree(&list);
}

TEST_F(Startup, WithoutAListTheClientDescribesItselfFromItsVersionResource) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  ASSERT_EQ(F_ApiClientInit(module, host.Unknown(), nullptr, nullptr), 0);
  EXPECT_EQ(host.registration, kOwnRegistration);
  EXPECT_EQ(host.moduleGiven, module);
}

// For the test program the resource gives the four registration properties. A stack address used
// as a module handle gives 0, and so does a null list.
TEST_F(Startup, ReadClientVersionInfo) {
  PropValList list = {};
  EXPECT_EQ(ReadClientVersionInfo(GetModuleHandleA(nullptr), &list), 1);
  EXPECT_EQ(list.count, 4u);
  PropValListFree(&list);
  EXPECT_EQ(ReadClientVersionInfo(reinterpret_cast<HINSTANCE>(&list), &list), 0);  // no module
  EXPECT_EQ(ReadClientVersionInfo(GetModuleHandleA(nullptr), nullptr), 0);
}

// Once connected, ConsoleWrite turns into one host call at slot 24 carrying the text and an out
// argument.
TEST_F(Startup, TheConsoleGoesToTheHost) {
  ASSERT_EQ(F_ApiClientInit(nullptr, host.Unknown(), nullptr, nullptr), 0);
  host.calls.clear();
  ConsoleWrite("hello");
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].slot, 24);
  EXPECT_EQ(host.calls[0].args, "\"hello\",out");
}

// ---- The encoding set-up ----------------------------------------------------------------------

class EncodingSetup : public Startup {
 protected:
  std::string saved;

  // The data directory is cleared because ClientEncodingInit asks the host only when none is set.
  // The host is planted directly as the main interface, without a full start-up, so host.calls
  // holds only the encoding call.
  void SetUp() override {
    Startup::SetUp();
    saved = IcuGetDataDirectory();
    ClearDataDirectory();
    ClientState.interfaces[HostApi0] = host.Unknown();
  }
  void TearDown() override {
    IcuSetDataDirectory(("Z:" + saved).c_str());
    ClientState.interfaces[HostApi0] = nullptr;
    Startup::TearDown();
  }
  static void ClearDataDirectory() { IcuSetDataDirectory(""); }
  // ICU is handed the directory in the platform's own form.
  static std::string Native(const std::string &windowsPath) {
    char path[2048];
    PlatformNativePath(windowsPath.c_str(), path, sizeof path);
    return path;
  }

  // The responder fills argument 4 of slot 97's call with a host-allocated copy of the directory
  // and leaves every other slot's call untouched.
  void HostDirectory(const std::string &directory) {
    host.respond = [directory](int slot, void **args) {
      if (slot == 97) *OutArg<char *>(args, 4) = HostText(directory.c_str());
    };
  }
};

// The host's directory gets "\icu_data" appended and is stored in native form. A stale
// HostErrorCode must not be mistaken for a failure of this call.
TEST_F(EncodingSetup, TheDataDirectoryIsTheHostsIcuData) {
  HostDirectory("Z:\\opt\\fm");
  HostErrorCode = -7;  // left by an unrelated call: must not count
  EXPECT_EQ(ClientEncodingInit(), 0);
  EXPECT_EQ(IcuGetDataDirectory(), Native("Z:\\opt\\fm\\icu_data"));
  EXPECT_EQ(host.calls[0].args, "0,0,&ident(89,null),out,out");
  EXPECT_EQ(ClientEncodingInitialised(), 1);
  EXPECT_EQ(EncodingTablesReady(), 1);
}

TEST_F(EncodingSetup, ADirectoryAlreadySetIsLeftAlone) {
  IcuSetDataDirectory("Z:\\elsewhere");
  HostDirectory("Z:\\opt\\fm");
  EXPECT_EQ(ClientEncodingInit(), 0);
  EXPECT_EQ(IcuGetDataDirectory(), Native("Z:\\elsewhere"));
  EXPECT_TRUE(host.calls.empty());
}

// The "too long" case is 3 + 1012 = 1015 characters, and adding 9 for "\icu_data" plus the
// terminator makes 1025. Every case must return 1, leave the directory empty and still mark
// encoding as initialised.
TEST_F(EncodingSetup, NoHostDirectoryNoDataDirectory) {
  struct Case {
    const char *name;
    std::function<void()> arrange;
  } cases[] = {
      {"empty", [this] { HostDirectory(""); }},
      {"null", [this] { host.respond = nullptr; }},
      {"host error", [this] {
         HostDirectory("Z:\\opt\\fm");
         host.err = 5;
       }},
      {"not connected", [] { ClientState.interfaces[HostApi0] = nullptr; }},
      // With "\icu_data" it would not fit the 1024-byte buffer.
      {"too long", [this] { HostDirectory("Z:\\" + std::string(1012, 'd')); }},
  };
  for (const Case &c : cases) {
    c.arrange();
    EXPECT_EQ(ClientEncodingInit(), 1) << c.name;
    EXPECT_STREQ(IcuGetDataDirectory(), "") << c.name;
    EXPECT_EQ(ClientEncodingInitialised(), 1);
  }
}

TEST_F(EncodingSetup, TheLongestDirectoryThatFits) {
  std::string directory = "Z:\\" + std::string(1011, 'd');  // 1014 + 9 + terminator = 1024
  HostDirectory(directory);
  EXPECT_EQ(ClientEncodingInit(), 0);
  EXPECT_EQ(IcuGetDataDirectory(), Native(directory + "\\icu_data"));
}

// ---- The stand-alone path ---------------------------------------------------------------------

// The host's class object: hands out the fake host's main interface.
class HostFactory : public IClassFactory {
 public:
  // Lives inside RegisteredHosts: references starts at 1 and Release only counts down, never
  // deletes.
  explicit HostFactory(FakeHost *host) : host(host) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    *object = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory) ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++references; }
  ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--references; }
  // Counts every creation. Normally it forwards the requested interface to the host, so the host
  // decides what to hand out; with anyInterface it adds a reference and returns the host's object
  // whatever was asked for.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    created++;
    if (!anyInterface) return host->Unknown()->QueryInterface(iid, object);
    host->Unknown()->AddRef();
    *object = host->Unknown();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  FakeHost *host;
  int references = 1;
  int created = 0;
  bool anyInterface = false;  // hands out the host's object whatever was asked for
};

// The class that the FMGUID string {11111111-2222-3333-4444-555555555555} in
// CreateHostObjectChoosesTheClass names.
const CLSID kOtherClass = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Registers the default and one other host class while alive.
struct RegisteredHosts {
  FakeHost defaultHost, otherHost;
  HostFactory defaultFactory{&defaultHost}, otherFactory{&otherHost};
  // Kept so the destructor can revoke both registrations.
  DWORD cookies[2] = {};

  RegisteredHosts() {
    CoInitialize(nullptr);
    CoRegisterClassObject(HostDefaultClassId, &defaultFactory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                          &cookies[0]);
    CoRegisterClassObject(kOtherClass, &otherFactory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                          &cookies[1]);
    CoUninitialize();
  }
  ~RegisteredHosts() {
    for (DWORD cookie : cookies) CoRevokeClassObject(cookie);
  }
};

// FMGUID is cleared on both sides so one test's class choice cannot reach another.
class Standalone : public Startup {
 protected:
  void SetUp() override {
    Startup::SetUp();
    _putenv_s("FMGUID", "");
  }
  void TearDown() override {
    _putenv_s("FMGUID", "");
    Startup::TearDown();
  }
  // Whether COM is still initialised on this thread (and leaves it as it was).
  static bool ComInitialised() {
    HRESULT result = CoInitialize(nullptr);
    CoUninitialize();
    return result == S_FALSE;
  }
};

// An FMGUID that doesn't parse as a class id (one digit short, or not a GUID) falls back to the
// default host, and an explicit class id wins over FMGUID. Each case is tried with and without a
// machine name. An unregistered class gives null, and after every release both hosts are back to
// their own single reference.
TEST_F(Standalone, CreateHostObjectChoosesTheClass) {
  RegisteredHosts hosts;
  CoInitialize(nullptr);
  struct Case {
    const char *fmguid;
    const CLSID *clsid;
    FakeHost *expected;
  } cases[] = {
      {nullptr, nullptr, &hosts.defaultHost},
      {"{11111111-2222-3333-4444-555555555555}", nullptr, &hosts.otherHost},
      {"{11111111-2222-3333-4444-55555555555}", nullptr, &hosts.defaultHost},  // one digit short
      {"not a class", nullptr, &hosts.defaultHost},
      {"{11111111-2222-3333-4444-555555555555}", &HostDefaultClassId, &hosts.defaultHost},
      {nullptr, &kOtherClass, &hosts.otherHost},
  };
  for (const Case &c : cases) {
    _putenv_s("FMGUID", c.fmguid ? c.fmguid : "");
    for (const char *machine : {(const char *)nullptr, "server"}) {
      IUnknown *object = CreateHostObject(machine, c.clsid);
      EXPECT_EQ(object, c.expected->Unknown()) << (c.fmguid ? c.fmguid : "-") << " " << !!machine;
      if (object) object->Release();
    }
  }
  const CLSID unknown = {1, 2, 3, {4}};
  EXPECT_EQ(CreateHostObject(nullptr, &unknown), nullptr);
  EXPECT_EQ(CreateHostObject("server", &unknown), nullptr);
  CoUninitialize();
  EXPECT_EQ(hosts.defaultHost.references, 1);
  EXPECT_EQ(hosts.otherHost.references, 1);
}

// The first connect initialises COM itself, installs the message filter and registers with the
// program's own resource. A second connect while connected returns 0 without creating the other
// host or adding references. Disconnecting undoes all of it and sets returnFlag.
TEST_F(Standalone, ConnectSetsUpComWithTheFilterAndDisconnectUndoesIt) {
  RegisteredHosts hosts;
  ASSERT_EQ(ConnectToHost(nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(ClientIsConnected());
  EXPECT_EQ(ClientState.comInitialised, 1);
  EXPECT_NE(ClientState.messageFilter, nullptr);
  EXPECT_EQ(hosts.defaultHost.registration, kOwnRegistration);  // the program's own resource
  int references = hosts.defaultHost.references;

  EXPECT_EQ(ConnectToHost(nullptr, "elsewhere", &kOtherClass), 0);  // already connected
  EXPECT_EQ(hosts.defaultHost.references, references);
  EXPECT_EQ(hosts.otherFactory.created, 0);

  ClientDisconnect();
  EXPECT_FALSE(ClientIsConnected());
  EXPECT_EQ(ClientState.messageFilter, nullptr);
  EXPECT_EQ(ClientState.comInitialised, 0);
  EXPECT_EQ(ClientState.returnFlag, 1);
  EXPECT_FALSE(ComInitialised());
  EXPECT_EQ(hosts.defaultHost.references, 1);
  hosts.defaultHost.ReleaseSink();
}

TEST_F(Standalone, NoFilterWhenComWasAlreadyInitialised) {
  RegisteredHosts hosts;
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ASSERT_EQ(ConnectToHost(nullptr, nullptr, nullptr), 0);
  // comInitialised 0 records that the runtime did not take its own COM initialisation, so
  // disconnecting must leave COM alone.
  EXPECT_EQ(ClientState.comInitialised, 0);
  EXPECT_EQ(ClientState.messageFilter, nullptr);
  ClientDisconnect();
  EXPECT_TRUE(ComInitialised());  // not the runtime's to undo
  CoUninitialize();
  EXPECT_FALSE(ComInitialised());  // and the caller's one CoUninitialize undoes it all
  hosts.defaultHost.ReleaseSink();
}

// With no class registered, connecting fails with the message and HostErrorCode -20.
// ClientRunStandalone then returns 1.
TEST_F(Standalone, NoHostObject) {
  EXPECT_STREQ(ClientConnectStandalone(), "Can't connect to FrameMaker server");
  EXPECT_EQ(HostErrorCode, -20);
  EXPECT_FALSE(ComInitialised());  // a failed connection leaves nothing set up
  HostErrorCode = 0;
  EXPECT_EQ(ClientRunStandalone(), 1);
  EXPECT_EQ(HostErrorCode, -1);  // the console message had no host to go to
  EXPECT_EQ(ClientState.returnFlag, 1);
}

// A class that hands out its object for the main interface, which the object
// then refuses: start-up fails holding the rest of the first batch. All of it
// is released, while COM is still set up, and then COM is shut down.
TEST_F(Standalone, AFailedConnectionReleasesWhatItKeptBeforeShuttingComDown) {
  // Both stand-alone entry points are driven through the same failing host; each lambda returns
  // true when its entry failed to connect.
  const std::function<bool()> entries[] = {
      [] { return ClientConnectStandalone() != nullptr; },
      [] { return ClientRunStandalone() == 1; },
  };
  for (const std::function<bool()> &failsToConnect : entries) {
    RegisteredHosts hosts;
    FakeHost &host = hosts.defaultHost;
    host.Refuse(HostApi0);
    hosts.defaultFactory.anyInterface = true;
    int releasedWithoutCom = 0;
    // Counts host releases that happen after COM was shut down; the order the test requires makes
    // this 0.
    host.onRelease = [&releasedWithoutCom] { releasedWithoutCom += !ComInitialised(); };
    EXPECT_TRUE(failsToConnect());
    host.onRelease = nullptr;
    EXPECT_EQ(hosts.defaultFactory.created, 1);
    EXPECT_EQ(host.queried.size(), 13u);
    EXPECT_EQ(host.references, 1);  // every interface it gave was released
    EXPECT_EQ(releasedWithoutCom, 0);
    EXPECT_FALSE(ComInitialised());
    EXPECT_EQ(ClientState.messageFilter, nullptr);
    // Resets the connection record so the second entry point starts from nothing.
    ClientState = ClientConnection{};
  }
}

// The timer callbacks get no context argument, so they reach the host through this global.
FakeHost *loopHost;

// DispatchMessage calls a WM_TIMER message's lParam as its timer procedure, passing wParam as the
// id. This lets posted messages act as host commands delivered through the sink.
void CALLBACK RunCommand(HWND, UINT, UINT_PTR command, DWORD) {
  IFrameMakerNotifications0 *sink =
      loopHost->SinkAs<IFrameMakerNotifications0>(IID_IFrameMakerNotifications0);
  sink->Command((int32_t)command);
  sink->Release();
}

TEST_F(Standalone, TheLoopRunsUntilACallbackSetsTheReturnFlag) {
  RegisteredHosts hosts;
  loopHost = &hosts.defaultHost;
  MSG message;
  // Peeking creates the thread's message queue, which PostThreadMessageA needs before it can post.
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
  PostThreadMessageA(GetCurrentThreadId(), WM_TIMER, 5, (LPARAM)&RunCommand);
  // ClientCommandEndingLoop ("command 99" in ClientCalls) sets the return flag, so the loop stops
  // and the message for command 6 is never taken.
  PostThreadMessageA(GetCurrentThreadId(), WM_TIMER, ClientCommandEndingLoop, (LPARAM)&RunCommand);
  PostThreadMessageA(GetCurrentThreadId(), WM_TIMER, 6, (LPARAM)&RunCommand);
  EXPECT_EQ(ClientRunStandalone(), 0);
  EXPECT_EQ(ClientCalls, (std::vector<std::string>{"command 5", "command 99"}));
  EXPECT_FALSE(ClientIsConnected());
  EXPECT_FALSE(ComInitialised());
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));  // the third is still there
  EXPECT_EQ(message.wParam, 6u);
  hosts.defaultHost.ReleaseSink();
}

TEST_F(Standalone, TheLoopEndsOnQuit) {
  RegisteredHosts hosts;
  // The quit message ends the loop before any command is run.
  PostQuitMessage(0);
  EXPECT_EQ(ClientRunStandalone(), 0);
  EXPECT_TRUE(ClientCalls.empty());
  EXPECT_FALSE(ComInitialised());
  hosts.defaultHost.ReleaseSink();
}

void CALLBACK DropSink(HWND, UINT, UINT_PTR, DWORD) { loopHost->ReleaseSink(); }

// A host that lets go of the sink while the loop runs: that ends the loop,
// the last disconnection has no sink to cut off, and the COM set-up is still
// undone.
TEST_F(Standalone, TheSetUpIsUndoneWhenTheHostDroppedTheSinkFirst) {
  RegisteredHosts hosts;
  loopHost = &hosts.defaultHost;
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  PostThreadMessageA(GetCurrentThreadId(), WM_TIMER, 0, (LPARAM)&DropSink);
  EXPECT_EQ(ClientRunStandalone(), 0);
  EXPECT_EQ(ClientState.sink, nullptr);
  EXPECT_EQ(ClientState.messageFilter, nullptr);
  EXPECT_FALSE(ComInitialised());
}

// ---- A library loaded like the plug-in ------------------------------------------------------

typedef int ClientInitFn(HINSTANCE, IUnknown *, IUnknown *, PropValList *);

// The built plug-in must export F_ApiClientInit but not HostGetId, under either its plain or its
// decorated name. It keeps its own copy of the client state, so the test program's
// ClientState.sink stays null. Its sink reports each notification to the host as a console write.
// GetResource(0) returns the library's canonical path in a block the caller frees with
// CoTaskMemFree.
TEST_F(Startup, TheBuiltLibraryExportsOnlyItsEntryAndDescribesItself) {
  HMODULE library = LoadLibraryA(QUILLON_TEST_PLUGIN);
  ASSERT_NE(library, nullptr);
  FARPROC entry = GetProcAddress(library, "F_ApiClientInit");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetProcAddress(library, "HostGetId"), nullptr);
  EXPECT_EQ(GetProcAddress(library, "_Z9HostGetIdjji"), nullptr);
  ClientInitFn *init = reinterpret_cast<ClientInitFn *>(reinterpret_cast<void (*)(void)>(entry));

  ASSERT_EQ(init(library, host.Unknown(), nullptr, nullptr), 0);
  EXPECT_EQ(host.registration, kOwnRegistration);
  EXPECT_EQ(host.moduleGiven, library);
  EXPECT_EQ(ClientState.sink, nullptr);  // the library keeps its own state

  host.calls.clear();
  IFrameMakerNotifications0 *sink = host.SinkAs<IFrameMakerNotifications0>(IID_IFrameMakerNotifications0);
  ASSERT_NE(sink, nullptr);
  sink->Initialize(1);
  sink->Command(2);
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0].args, "\"initialize 1\",out");
  EXPECT_EQ(host.calls[1].args, "\"command 2\",out");

  ResourceBlock block = {};
  ASSERT_EQ(sink->GetResource(0, nullptr, &block), S_OK);
  EXPECT_EQ(std::string(static_cast<char *>(block.data)),
            std::filesystem::canonical(QUILLON_TEST_PLUGIN).string());
  CoTaskMemFree(block.data);
  sink->Release();
  host.ReleaseSink();
  EXPECT_EQ(host.references, 1);  // the library released every interface
  // The library stays loaded: its caches belong to it for the process's life.
}

}  // namespace
