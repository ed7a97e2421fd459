// COM library services for non-Windows builds.
#ifndef _WIN32

#include "platform/ole.h"

#include <pthread.h>

#include <cstdlib>

const IID IID_IMessageFilter = {0x00000016, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// ---- Per-thread initialisation ---------------------------------------------------

thread_local int initialisations;
// The calling thread's installed filter, holding one reference; released when replaced without a
// `previous` out-parameter or when the thread's last CoUninitialize runs.
thread_local IMessageFilter *messageFilter;

// ---- Class registry ----------------------------------------------------------------

struct RegisteredClass {
  DWORD cookie;  // 0: a free slot
  CLSID clsid;
  IUnknown *classObject;
};

// Fixed capacity: a registration when all 16 slots are taken answers E_OUTOFMEMORY.
const int kRegistrySize = 16;
RegisteredClass registry[kRegistrySize];
// The last cookie handed out, shared by all threads under registryLock; cookies count up from 1.
DWORD lastCookie;
pthread_mutex_t registryLock = PTHREAD_MUTEX_INITIALIZER;

// The class object registered for `clsid`, with a reference added; null when
// there is none.
IUnknown *ClassObject(REFCLSID clsid) {
  IUnknown *found = nullptr;
  pthread_mutex_lock(&registryLock);
  for (RegisteredClass &entry : registry) {
    // With duplicate registrations of one class, the lowest slot wins.
    if (!entry.cookie || !IsEqualGUID(entry.clsid, clsid)) continue;
    found = entry.classObject;
    // The reference is added under the lock so a concurrent CoRevokeClassObject cannot release the
    // object before the caller uses it.
    found->AddRef();
    break;
  }
  pthread_mutex_unlock(&registryLock);
  return found;
}

// The new object's `iid` interface, made by the registered class object.
HRESULT CreateObject(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **object) {
  *object = nullptr;
  // initialisations is per thread: the calling thread itself must have called CoInitialize.
  if (!initialisations) return CO_E_NOTINITIALIZED;
  // At least one server bit is needed; CLSCTX_INPROC_HANDLER alone answers REGDB_E_CLASSNOTREG.
  if (!(context & CLSCTX_SERVER)) return REGDB_E_CLASSNOTREG;
  IUnknown *classObject = ClassObject(clsid);
  if (!classObject) return REGDB_E_CLASSNOTREG;
  IClassFactory *factory = nullptr;
  HRESULT result = classObject->QueryInterface(IID_IClassFactory, reinterpret_cast<void **>(&factory));
  // Dropped before the result is checked, so the registry lookup's reference is released on both
  // paths.
  classObject->Release();
  if (FAILED(result)) return result;
  // Aggregation through `outer` is left to the factory.
  result = factory->CreateInstance(outer, iid, object);
  factory->Release();
  return result;
}

int HexValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at *text, advancing it; false on anything else.
bool ReadHex(const WCHAR *&text, int digits, uint32_t *value) {
  *value = 0;
  // Example: "9ABC" builds 0x9, 0x9A, 0x9AB, 0x9ABC; a terminator or any other character stops
  // with false before anything past it is read.
  for (int i = 0; i < digits; i++) {
    int digit = HexValue(*text);
    if (digit < 0) return false;
    *value = *value << 4 | (uint32_t)digit;
    text++;
  }
  return true;
}

bool Expect(const WCHAR *&text, WCHAR c) { return *text == c ? (text++, true) : false; }

// Example: "{12345678-9ABC-DEF0-1122-334455667788}" gives Data1 0x12345678, Data2 0x9ABC, Data3
// 0xDEF0 and Data4 11 22 33 44 55 66 77 88; the dash inside the last group comes before the third
// byte.
bool ParseGuid(const WCHAR *text, GUID *guid) {
  uint32_t value;
  if (!Expect(text, u'{') || !ReadHex(text, 8, &value)) return false;
  guid->Data1 = value;
  if (!Expect(text, u'-') || !ReadHex(text, 4, &value)) return false;
  guid->Data2 = (uint16_t)value;
  if (!Expect(text, u'-') || !ReadHex(text, 4, &value)) return false;
  guid->Data3 = (uint16_t)value;
  if (!Expect(text, u'-')) return false;
  for (int i = 0; i < 8; i++) {
    if (i == 2 && !Expect(text, u'-')) return false;
    if (!ReadHex(text, 2, &value)) return false;
    guid->Data4[i] = (uint8_t)value;
  }
  // Nothing may follow the closing brace.
  return Expect(text, u'}') && *text == 0;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) {
  // The reserved argument must be null.
  if (reserved) return E_INVALIDARG;
  return initialisations++ ? S_FALSE : S_OK;
}

void CoUninitialize(void) {
  // A call with no initialisation left does nothing; only the call that brings the count to 0
  // releases the filter.
  if (initialisations == 0 || --initialisations) return;
  if (messageFilter) messageFilter->Release();
  messageFilter = nullptr;
}

LPVOID CoTaskMemAlloc(SIZE_T size) { return malloc(size); }

void CoTaskMemFree(LPVOID block) { free(block); }

HRESULT CLSIDFromString(LPCOLESTR text, CLSID *clsid) {
  if (!clsid) return E_INVALIDARG;
  GUID parsed = {};
  // Parsing into a local first leaves *clsid untouched on failure.
  if (text && !ParseGuid(text, &parsed)) return CO_E_CLASSSTRING;
  *clsid = parsed;  // Windows reads a null text as the null class
  return S_OK;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown *classObject, DWORD context, DWORD,
                              DWORD *cookie) {
  // Arguments are checked before initialisation, so a bad argument answers E_INVALIDARG even on an
  // uninitialised thread; the flags argument is ignored.
  if (!classObject || !cookie || !(context & CLSCTX_SERVER)) return E_INVALIDARG;
  if (!initialisations) return CO_E_NOTINITIALIZED;
  HRESULT result = E_OUTOFMEMORY;
  pthread_mutex_lock(&registryLock);
  for (RegisteredClass &entry : registry) {
    if (entry.cookie) continue;
    // Example: after 0xFFFFFFFF the counter wraps to 0 and is bumped to 1.
    if (++lastCookie == 0) ++lastCookie;  // 0 marks a free slot
    // The registry keeps this reference until CoRevokeClassObject.
    classObject->AddRef();
    entry = RegisteredClass{lastCookie, clsid, classObject};
    *cookie = entry.cookie;
    result = S_OK;
    break;
  }
  pthread_mutex_unlock(&registryLock);
  return result;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown *classObject = nullptr;
  pthread_mutex_lock(&registryLock);
  for (RegisteredClass &entry : registry) {
    // Cookie 0 never matches, since it marks free slots.
    if (!cookie || entry.cookie != cookie) continue;
    classObject = entry.classObject;
    entry = RegisteredClass{};
  }
  pthread_mutex_unlock(&registryLock);
  if (!classObject) return E_INVALIDARG;
  classObject->Release();  // outside the lock: it may revoke or create in turn
  return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid,
                         LPVOID *object) {
  // Checked here because CreateObject's first step writes through the pointer.
  if (!object) return E_POINTER;
  return CreateObject(clsid, outer, context, iid, object);
}

HRESULT CoCreateInstanceEx(REFCLSID clsid, IUnknown *outer, DWORD context, COSERVERINFO *,
                           DWORD count, MULTI_QI *results) {
  if (!count || !results) return E_INVALIDARG;
  for (DWORD i = 0; i < count; i++) {
    // Each entry starts as failed, so every entry is defined on every return path.
    results[i].pItf = nullptr;
    results[i].hr = E_NOINTERFACE;
  }
  IUnknown *object = nullptr;
  // Made once as IUnknown; each requested interface is then queried from that one object, each
  // successful query adding its own reference.
  HRESULT result = CreateObject(clsid, outer, context, IID_IUnknown, reinterpret_cast<void **>(&object));
  if (FAILED(result)) {
    for (DWORD i = 0; i < count; i++) results[i].hr = result;
    return result;
  }
  DWORD found = 0;
  for (DWORD i = 0; i < count; i++) {
    results[i].hr = results[i].pIID
                        ? object->QueryInterface(*results[i].pIID, reinterpret_cast<void **>(&results[i].pItf))
                        : E_INVALIDARG;
    if (SUCCEEDED(results[i].hr)) found++;
  }
  // Drops the creation reference; the interfaces handed out in results keep the object alive.
  object->Release();
  if (found == count) return S_OK;
  // Example: three entries with two found answer CO_S_NOTALLINTERFACES; none found answers
  // E_NOINTERFACE.
  return found ? CO_S_NOTALLINTERFACES : E_NOINTERFACE;
}

HRESULT CoRegisterMessageFilter(IMessageFilter *filter, IMessageFilter **previous) {
  // Cleared first so *previous is defined even when the thread is not initialised.
  if (previous) *previous = nullptr;
  if (!initialisations) return CO_E_NOTINITIALIZED;
  // The new filter gains its reference before the old one is released, so registering the
  // installed filter again cannot drop it to zero.
  if (filter) filter->AddRef();
  IMessageFilter *old = messageFilter;
  messageFilter = filter;
  if (previous) {
    *previous = old;
  } else if (old) {
    old->Release();
  }
  return S_OK;
}

HRESULT CoDisconnectObject(IUnknown *object, DWORD) { return object ? S_OK : E_INVALIDARG; }

#endif
