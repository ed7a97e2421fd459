// The stand-alone connection under real COM: the offline host registered in
// this process as the editor's class object, the plug-in's commands linked
// into the program, and ClientRunStandalone finding the host through
// CoCreateInstance, taking an initialization and a command through its
// message loop and leaving the loop when the command sets the return flag.
#include <gtest/gtest.h>

#include <string>

#include "host/face.h"
#include "runtime/client.h"
#include "runtime/hostiface.h"
#include "tools/commands.h"
#include "util/hosterror.h"

namespace {

// What every class object of these tests shares: IUnknown for itself, a
// count of the objects asked for, and no locking.
class TestClassFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IClassFactory)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--references_; }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  int created = 0;

 private:
  int references_ = 1;
};

// The editor's class object: hands out the offline host's main interface.
class HostFactory : public TestClassFactory {
 public:
  explicit HostFactory(FmHost *host) : host_(host) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    created++;
    return FmHostObject(host_)->QueryInterface(iid, object);
  }

 private:
  FmHost *host_;
};

// One offline host, registered under a class identifier while it lives.
struct RegisteredHost {
  explicit RegisteredHost(const CLSID &clsid) {
    FmSessionOnEvent(session, Record, &log);
    EXPECT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                    &cookie),
              S_OK);
  }
  ~RegisteredHost() {
    CoRevokeClassObject(cookie);
    FmHostFree(host);
    FmSessionFree(session);
  }
  static void Record(void *context, const FmEvent &e) {
    if (e.type == EventAlert) *static_cast<std::string *>(context) += *e.text + "\n";
  }

  FmSession *session = FmSessionNew(nullptr);
  FmHost *host = FmHostNew(session);
  HostFactory factory{host};
  DWORD cookie = 0;
  std::string log;  // the alerts the plug-in showed
};

const CLSID kOtherClass = {0x0badc0de, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

RegisteredHost *driven;

// What the editor does once a client has connected: the initialization, then
// a command the user chose. Arrives as a timer message in the client's loop.
void CALLBACK InitializeThenCommand(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  FmHostInitialize(driven->host, 1);
  FmHostCommand(driven->host, CommandAbout);
}

class Standalone : public ::testing::Test {
 protected:
  // Registering a class object needs COM on this thread; the client's own
  // CoInitialize then finds it set up and leaves it to this test.
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override {
    _putenv_s("FMGUID", "");
    CoUninitialize();
  }

  static void Run(RegisteredHost *host) {
    driven = host;
    ASSERT_NE(SetTimer(nullptr, 0, 1, InitializeThenCommand), 0u);
    EXPECT_EQ(ClientRunStandalone(), 0);
  }
};

TEST_F(Standalone, TheLoopRunsTheHostsCallsUntilACommandEndsIt) {
  RegisteredHost host(HostDefaultClassId);
  Run(&host);
  EXPECT_EQ(host.factory.created, 1);
  EXPECT_TRUE(FmHostHasSink(host.host));  // registered through F_ApiClientInit
  EXPECT_EQ(FmHostRegistration(host.host).size(), 4u);  // the program's version resource
  uint32_t about;  // the initialization defined the commands
  EXPECT_EQ(FmGetNamedObject(host.session, 0, FmKindCommand, "QuillonAbout", &about), 0);
  EXPECT_NE(host.log.find("Quillon"), std::string::npos) << host.log;  // the About note
  EXPECT_FALSE(ClientIsConnected());  // the loop ended and disconnected
}

TEST_F(Standalone, FmguidNamesAnotherHost) {
  RegisteredHost usual(HostDefaultClassId), other(kOtherClass);
  ASSERT_EQ(_putenv_s("FMGUID", "{0BADC0DE-1234-5678-0102-030405060708}"), 0);
  Run(&other);
  EXPECT_EQ(other.factory.created, 1);
  EXPECT_EQ(usual.factory.created, 0);
  EXPECT_NE(other.log.find("Quillon"), std::string::npos) << other.log;
}

// A host that offers the first batch of interfaces but not the main one.
class FirstBatchHost : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    *object = IsEqualGUID(iid, IID_IUnknown) ? this : nullptr;
    for (HostInterface which : HostFirstBatch) {
      if (which != HostApi0 && IsEqualGUID(iid, HostInterfaceIds[which])) {
        *object = this;
        given++;
      }
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++references; }
  ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--references; }

  int references = 1;
  int given = 0;  // first-batch interfaces handed out
};

// Its class, which hands out the object whatever is asked for.
class FirstBatchClass : public TestClassFactory {
 public:
  explicit FirstBatchClass(FirstBatchHost *host) : host_(host) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *, REFIID, void **object) override {
    created++;
    host_->AddRef();
    *object = host_;
    return S_OK;
  }

 private:
  FirstBatchHost *host_;
};

// Start-up fails holding the rest of the first batch; all of it is released.
TEST_F(Standalone, AFailedConnectionReleasesWhatItKept) {
  FirstBatchHost host;
  FirstBatchClass factory(&host);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(HostDefaultClassId, &factory, CLSCTX_LOCAL_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  EXPECT_STREQ(ClientConnectStandalone(), "Can't connect to FrameMaker server");
  EXPECT_EQ(host.references, 1);
  EXPECT_EQ(ClientRunStandalone(), 1);
  EXPECT_EQ(host.references, 1);
  EXPECT_EQ(factory.created, 2);
  EXPECT_EQ(host.given, 2 * 12);
  for (IUnknown *kept : ClientState.interfaces) EXPECT_EQ(kept, nullptr);
  CoRevokeClassObject(cookie);
}

TEST_F(Standalone, NoHostRegistered) {
  EXPECT_EQ(ClientRunStandalone(), 1);
  EXPECT_EQ(HostErrorCode, -1);  // the console message had no host to go to
  EXPECT_FALSE(ClientIsConnected());
}

}  // namespace
