/*
 * Exercises the COM layer reached through platform/win32.h: per-thread CoInitialize counting,
 * parsing of braced class-identifier text, a class registry fed by a hand-written class factory,
 * the message filter slot, and task memory with disconnection. Counted, Factory and Filter keep
 * plain integer reference counts that never delete anything, so the tests can read those counts to
 * see which references COM takes and drops. Each test that calls CoInitialize balances it with
 * CoUninitialize, and the registry and message filter tests depend on starting uninitialised,
 * since their first calls expect CO_E_NOTINITIALIZED.
 */
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <thread>


namespace {

TEST(Ole, InitialisationCountsPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // A second call on the same thread only raises the count, and answers S_FALSE instead of S_OK.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // The other thread has a count of its own, starting at zero, so its first call is S_OK even
  // while this thread is initialised.
  std::thread other([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);  // a thread of its own
    CoUninitialize();
  });
  other.join();
  // Two initialisations need two uninitialisations; only after both is the count back to zero,
  // which the S_OK two lines down checks.
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
  // Only the address of reserved is passed and it is never read; a non-null reserved pointer is
  // refused with E_INVALIDARG.
  int reserved;
  EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG);
}

// Only the braced, dashed form with 32 hex digits is accepted, in either case; a missing brace,
// trailing text, a missing dash, a non-hex digit or an empty string each give CO_E_CLASSSTRING.
TEST(Ole, ClassIdentifiersFromText) {
  struct Case {
    LPCOLESTR text;
    HRESULT result;
  } cases[] = {
      {OLESTR("{539DB5D0-C0C6-11D0-985E-0060970BEC0B}"), S_OK},
      {OLESTR("{539db5d0-c0c6-11d0-985e-0060970bec0b}"), S_OK},
      {OLESTR("539DB5D0-C0C6-11D0-985E-0060970BEC0B"), CO_E_CLASSSTRING},
      {OLESTR("{539DB5D0-C0C6-11D0-985E-0060970BEC0B"), CO_E_CLASSSTRING},
      {OLESTR("{539DB5D0-C0C6-11D0-985E-0060970BEC0B}x"), CO_E_CLASSSTRING},
      {OLESTR("{539DB5D0-C0C6-11D0-985E0060970BEC0B}"), CO_E_CLASSSTRING},
      {OLESTR("{539DB5DG-C0C6-11D0-985E-0060970BEC0B}"), CO_E_CLASSSTRING},
      {OLESTR(""), CO_E_CLASSSTRING},
  };
  // The same identifier in CLSID field layout: the first 8 hex digits, two groups of 4, then the
  // last two groups as eight single bytes.
  const CLSID expected = {0x539DB5D0, 0xC0C6, 0x11D0, {0x98, 0x5E, 0x00, 0x60, 0x97, 0x0B, 0xEC, 0x0B}};
  for (const Case &c : cases) {
    // Reset for each case so every parse starts from the same value.
    CLSID clsid = {};
    EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.result);
    if (c.result == S_OK) {
      EXPECT_TRUE(IsEqualGUID(clsid, expected));
    }
  }
  // Starting from expected shows that null text overwrites the output instead of leaving it alone.
  CLSID clsid = expected;
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID{}));
  // The null output pointer is refused even though the text is valid.
  EXPECT_EQ(CLSIDFromString(OLESTR("{539DB5D0-C0C6-11D0-985E-0060970BEC0B}"), nullptr), E_INVALIDARG);
}

// A class whose objects answer IUnknown and IStream-less requests.
class Counted : public IUnknown {
 public:
  // Hands out only IUnknown; success adds a reference the caller must Release, failure nulls the
  // out pointer first.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    *object = IsEqualGUID(iid, IID_IUnknown) ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // Only counts: reaching zero deletes nothing, since each object lives on a test's stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++references; }
  ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--references; }
  // Starts at 1 for the owner, so a count of 1 after a test means every reference handed out came
  // back.
  int references = 1;
};

class Factory : public IClassFactory {
 public:
  // Answers IUnknown and IClassFactory, with the same add-a-reference-on-success rule as Counted.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    *object = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory) ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++references; }
  ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--references; }
  // Every instance is the one embedded Counted, reached through its QueryInterface so each success
  // adds a reference; an outer unknown is refused before that.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    return made.QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
  int references = 1;
  // Shared by every CreateInstance call, which is why the tests compare returned pointers with
  // &factory.made.
  Counted made;
};

const CLSID kClass = {0xABCDEF01, 0x2345, 0x6789, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(Ole, TheClassRegistry) {
  Factory factory;
  DWORD cookie = 0;
  IUnknown *object = nullptr;
  // Registration is refused before COM is initialised on this thread.
  EXPECT_EQ(CoRegisterClassObject(kClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // Before registration the class is unknown.
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_SERVER, IID_IUnknown, (void **)&object),
            REGDB_E_CLASSNOTREG);
  ASSERT_EQ(CoRegisterClassObject(kClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(factory.references, 2);  // the registry's
  ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_SERVER, IID_IUnknown, (void **)&object), S_OK);
  // The embedded object came back, now with a second reference that the next line drops.
  EXPECT_EQ(object, &factory.made);
  object->Release();
  // A non-null outer unknown reaches Factory::CreateInstance, which refuses aggregation.
  EXPECT_EQ(CoCreateInstance(kClass, &factory.made, CLSCTX_SERVER, IID_IUnknown, (void **)&object),
            CLASS_E_NOAGGREGATION);
  // A context of 0 matches the local-server registration nowhere, so the class counts as
  // unregistered.
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, 0, IID_IUnknown, (void **)&object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_SERVER, IID_IUnknown, nullptr), E_POINTER);

  // Two requests in one call: Counted answers IUnknown but not IStream.
  MULTI_QI results[2] = {{&IID_IUnknown, nullptr, 0}, {&IID_IStream, nullptr, 0}};
  COSERVERINFO server = {0, nullptr, nullptr, 0};
  // Partial success is reported overall as CO_S_NOTALLINTERFACES, with a result and pointer filled
  // in per entry.
  EXPECT_EQ(CoCreateInstanceEx(kClass, nullptr, CLSCTX_SERVER, &server, 2, results),
            CO_S_NOTALLINTERFACES);
  EXPECT_EQ(results[0].hr, S_OK);
  EXPECT_EQ(results[0].pItf, &factory.made);
  EXPECT_EQ(results[1].hr, E_NOINTERFACE);
  EXPECT_EQ(results[1].pItf, nullptr);
  results[0].pItf->Release();
  // When the only requested interface fails, the overall result is that entry's own error rather
  // than the partial-success code.
  EXPECT_EQ(CoCreateInstanceEx(kClass, nullptr, CLSCTX_SERVER, nullptr, 1, &results[1]), E_NOINTERFACE);
  // Back to the owner's single reference: the failed entries took none and the successful one was
  // released.
  EXPECT_EQ(factory.made.references, 1);

  // Revoking gives back the registry's reference to the factory, as the next line checks.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.references, 1);
  // A revoked cookie is no longer valid.
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_SERVER, IID_IUnknown, (void **)&object),
            REGDB_E_CLASSNOTREG);
  CoUninitialize();
  // After the last uninitialisation, creation reports CO_E_NOTINITIALIZED rather than an
  // unregistered class.
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_SERVER, IID_IUnknown, (void **)&object),
            CO_E_NOTINITIALIZED);
}

// A filter that does nothing but count references, so the test can see when COM holds it or lets
// it go.
class Filter : public IMessageFilter {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++references; }
  ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--references; }
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, INTERFACEINFO *) override { return 0; }
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return 0; }
  int references = 1;
};

TEST(Ole, TheMessageFilter) {
  Filter first, second;
  EXPECT_EQ(CoRegisterMessageFilter(&first, nullptr), CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ASSERT_EQ(CoRegisterMessageFilter(&first, nullptr), S_OK);
  // Registering takes a reference of COM's own.
  EXPECT_EQ(first.references, 2);
  IMessageFilter *previous = nullptr;
  ASSERT_EQ(CoRegisterMessageFilter(&second, &previous), S_OK);
  EXPECT_EQ(previous, &first);  // handed over with COM's reference
  previous->Release();
  ASSERT_EQ(CoRegisterMessageFilter(&first, nullptr), S_OK);
  EXPECT_EQ(second.references, 1);  // released when replaced and not asked for
  CoUninitialize();                 // the last one lets go of the filter
  EXPECT_EQ(first.references, 1);
}

TEST(Ole, TaskMemoryAndDisconnection) {
  void *block = CoTaskMemAlloc(16);
  ASSERT_NE(block, nullptr);
  CoTaskMemFree(block);
  // Freeing null is accepted.
  CoTaskMemFree(nullptr);
  Counted object;
  // Disconnecting succeeds and leaves the object's count at 1.
  EXPECT_EQ(CoDisconnectObject(&object, 0), S_OK);
  EXPECT_EQ(object.references, 1);
  EXPECT_EQ(CoDisconnectObject(nullptr, 0), E_INVALIDARG);
}

}  // namespace
