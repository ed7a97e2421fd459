// A small recording host for the runtime's tests. It has the binary face the
// runtime expects of a host (objects whose first word points at a table of
// plain functions, slot N taking the interface pointer first) and is written
// from the host's slot table independently of runtime/hostiface.h, so that
// the runtime's calls are checked against the table rather than against
// themselves. Each call of a slot is recorded as its number and a text of its
// arguments; a test's `respond` function writes the out-parameters.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/win32.h"
#include "runtime/hostiface.h"
#include "runtime/records.h"

struct FakeHost;

// A table as g++ lays it out for a class derived from IUnknown: the offset to
// the top of the object and the type's identity precede slot 0, so that C++
// calls on the object pass the sanitizer's dynamic type check.
template <int Slots>
struct FakeTable {
  const void *offsetToTop = nullptr;
  const void *typeIdentity = &typeid(IUnknown);
  void *slots[Slots] = {};
};

// One COM object of the host: its table pointer first.
struct FakeInterface {
  void **table;
  FakeHost *host;
};

struct FakeCall {
  int slot;
  std::string args;
};

// ---- Describing arguments ------------------------------------------------------------------

inline std::string Describe(int32_t v) { return std::to_string(v); }
inline std::string Describe(uint32_t v) { return std::to_string(v); }
inline std::string Describe(const char *s) { return s ? "\"" + std::string(s) + "\"" : "null"; }
inline std::string Describe(char *s) { return Describe(static_cast<const char *>(s)); }
inline std::string Describe(TextLoc loc) {
  return "loc(" + Describe(loc.objectId) + "," + Describe(loc.offset) + ")";
}
inline std::string Describe(const TextLoc *loc) { return loc ? "&" + Describe(*loc) : "null"; }
inline std::string Describe(const TextRange *r) {
  return r ? "&range(" + Describe(r->start) + "," + Describe(r->end) + ")" : "null";
}
inline std::string Describe(const PropIdent *p) {
  return p ? "&ident(" + Describe(p->number) + "," + Describe(p->name) + ")" : "null";
}
inline std::string Describe(const StringList *l) {
  return l ? "&strings(" + Describe(l->count) + ")" : "null";
}
inline std::string Describe(const PropValList *l) {
  return l ? "&props(" + Describe(l->count) + ")" : "null";
}
inline std::string Describe(const MetricList *l) {
  return l ? "&metrics(" + Describe(l->count) + ")" : "null";
}
inline std::string Describe(IUnknown *) { return "object"; }
inline std::string Describe(void *) { return "handle"; }
template <typename T>
std::string Describe(T *) {  // every other pointer is an out-parameter
  return "out";
}

// ---- The host ------------------------------------------------------------------------------

struct FakeHost {
  static const int kSlots = 165;

  FakeInterface main;         // IFrameMakerApi0, also answered for 1 to 12 and 15
  FakeInterface ownership;    // IFrameMakerApi13: slot 3, the memory-ownership query
  FakeInterface moduleTaker;  // IFrameMakerApi14: slot 3, the module handle
  FakeTable<kSlots> mainTable;
  FakeTable<4> smallTable[2];

  int references = 1;                 // on all of its interfaces together
  std::vector<IID> refused;           // identifiers QueryInterface refuses
  std::vector<std::string> queried;   // indexes of the identifiers asked for
  HRESULT result = S_OK;              // what every slot call answers
  int32_t err = 0;                    // written where a slot has an error out-parameter
  std::function<void(int slot, void **args)> respond;  // writes the other out-parameters
  std::vector<FakeCall> calls;

  HRESULT ownershipAnswer = 1;
  void *moduleGiven = nullptr;
  IUnknown *sink = nullptr;           // the registered sink, one reference held
  int32_t registrationVersion = 0;
  std::vector<std::string> registration;  // "number=text" per entry
  const PropValList *registrationList = nullptr;
  bool dropSinkOnLastRelease = false;
  std::function<void()> onRelease;  // called after each release

  FakeHost();
  ~FakeHost() { ReleaseSink(); }

  IUnknown *Unknown() { return reinterpret_cast<IUnknown *>(&main); }
  void Refuse(HostInterface which) { refused.push_back(HostInterfaceIds[which]); }
  void RefuseAllBut(HostInterface which) {
    for (int i = 0; i < HostInterfaceCount; i++)
      if (i != which) Refuse((HostInterface)i);
  }
  void ReleaseSink() {
    IUnknown *held = sink;
    sink = nullptr;
    if (held) held->Release();
  }
  template <typename I>
  I *SinkAs(const IID &iid) {
    void *found = nullptr;
    return sink && SUCCEEDED(sink->QueryInterface(iid, &found)) ? static_cast<I *>(found) : nullptr;
  }

  static FakeHost &Of(IUnknown *self) { return *reinterpret_cast<FakeInterface *>(self)->host; }

  // A slot that records its arguments, writes the error out-parameter at
  // position `errAt` (counted from 0 after the interface pointer; -1: none)
  // and leaves the rest to `respond`.
  template <int Slot, int ErrAt, typename... Args>
  static HRESULT Record(IUnknown *self, Args... args) {
    FakeHost &host = Of(self);
    std::string text;
    ((text += (text.empty() ? "" : ",") + Describe(args)), ...);
    host.calls.push_back({Slot, text});
    void *raw[] = {&args..., nullptr};
    if (FAILED(host.result)) return host.result;  // a failed call fills nothing
    if (ErrAt >= 0) **static_cast<int32_t **>(raw[ErrAt]) = host.err;
    if (host.respond) host.respond(Slot, raw);
    return host.result;
  }

  template <int Slot, int ErrAt, typename... Args>
  void Install() {
    HRESULT (*slot)(IUnknown *, Args...) = &Record<Slot, ErrAt, Args...>;
    mainTable.slots[Slot] = reinterpret_cast<void *>(slot);
  }

  static HRESULT QueryInterface(IUnknown *self, const IID *iid, void **object);
  static ULONG AddRef(IUnknown *self) { return (ULONG)++Of(self).references; }
  static ULONG Release(IUnknown *self);
  static HRESULT Register(IUnknown *self, IUnknown *sink, int32_t version, const PropValList *list);
  static HRESULT Ownership(IUnknown *self, int32_t query);
  static HRESULT TakeModule(IUnknown *self, void *module);
};

// The out-parameter at `index` of a recorded call, as its type.
template <typename T>
T *OutArg(void **args, int index) {
  return *static_cast<T **>(args[index]);
}

inline FakeHost::FakeHost()
    : main{mainTable.slots, this},
      ownership{smallTable[0].slots, this},
      moduleTaker{smallTable[1].slots, this} {
  void *unknown[3] = {reinterpret_cast<void *>(&QueryInterface), reinterpret_cast<void *>(&AddRef),
                      reinterpret_cast<void *>(&Release)};
  for (int i = 0; i < 3; i++)
    mainTable.slots[i] = smallTable[0].slots[i] = smallTable[1].slots[i] = unknown[i];
  mainTable.slots[3] = reinterpret_cast<void *>(&Register);
  smallTable[0].slots[3] = reinterpret_cast<void *>(&Ownership);
  smallTable[1].slots[3] = reinterpret_cast<void *>(&TakeModule);
  // The slots the wrappers call, from the host's table: number, position of
  // the error out-parameter, argument types after the interface pointer.
  Install<8, 2, int32_t, int32_t, int32_t *>();
  Install<13, 2, const char *, const char *, int32_t *, uint32_t *>();
  Install<14, 2, uint32_t, uint32_t, int32_t *>();
  Install<15, 2, uint32_t, uint32_t, int32_t *>();
  Install<16, 3, uint32_t, const char *, const char *, int32_t *, uint32_t *>();
  Install<20, -1, const char *, int32_t, int32_t *>();
  Install<24, 1, const char *, int32_t *>();
  Install<26, -1, int32_t *, int32_t *, const char *, const StringList *, int32_t>();
  Install<32, 2, const char *, const PropValList *, int32_t *, uint32_t *, PropValList *>();
  Install<33, 3, uint32_t, const char *, const PropValList *, int32_t *, uint32_t *, PropValList *>();
  Install<34, 10, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
          int32_t, int32_t *, uint32_t *>();
  Install<35, 2, uint32_t, int32_t, int32_t *>();
  Install<66, 1, uint32_t, int32_t *>();
  Install<67, 2, uint32_t, uint32_t, int32_t *>();
  Install<68, 3, uint32_t, int32_t, const char *, int32_t *, uint32_t *>();
  Install<73, 3, uint32_t, const TextLoc *, const char *, int32_t *, TextLoc *>();
  Install<83, 2, uint32_t, uint32_t, int32_t *, PropValList *>();
  Install<84, 3, uint32_t, uint32_t, const PropValList *, int32_t *>();
  Install<85, 3, uint32_t, uint32_t, const PropIdent *, int32_t *, int32_t *>();
  Install<86, 4, uint32_t, uint32_t, const PropIdent *, int32_t, int32_t *>();
  Install<89, 3, uint32_t, uint32_t, const PropIdent *, int32_t *, uint32_t *>();
  Install<90, 4, uint32_t, uint32_t, const PropIdent *, uint32_t, int32_t *>();
  Install<95, 3, uint32_t, uint32_t, const PropIdent *, int32_t *, TextRange *>();
  Install<96, 4, uint32_t, uint32_t, const PropIdent *, const TextRange *, int32_t *>();
  Install<97, 3, uint32_t, uint32_t, const PropIdent *, int32_t *, char **>();
  Install<98, 4, uint32_t, uint32_t, const PropIdent *, const char *, int32_t *>();
  Install<101, 3, uint32_t, uint32_t, const PropIdent *, int32_t *, MetricList *>();
  Install<102, 4, uint32_t, uint32_t, const PropIdent *, const MetricList *, int32_t *>();
  Install<110, 3, uint32_t, const TextRange *, int32_t, int32_t *, TextItemList *>();
  Install<140, 7, uint32_t, const char *, int32_t, int32_t, int32_t, int32_t, TextLoc, int32_t *,
          uint32_t *>();
  Install<164, 5, int32_t, uint32_t, const char *, const char *, const char *, int32_t *,
          uint32_t *>();
}

inline HRESULT FakeHost::QueryInterface(IUnknown *self, const IID *iid, void **object) {
  FakeHost &host = Of(self);
  *object = nullptr;
  for (int i = 0; i < HostInterfaceCount; i++)
    if (IsEqualGUID(*iid, HostInterfaceIds[i])) host.queried.push_back(std::to_string(i));
  for (const IID &refused : host.refused)
    if (IsEqualGUID(*iid, refused)) return E_NOINTERFACE;
  FakeInterface *found = &host.main;
  if (IsEqualGUID(*iid, HostInterfaceIds[HostApi13])) found = &host.ownership;
  if (IsEqualGUID(*iid, HostInterfaceIds[HostApi14])) found = &host.moduleTaker;
  host.references++;
  *object = found;
  return S_OK;
}

inline ULONG FakeHost::Release(IUnknown *self) {
  FakeHost &host = Of(self);
  int left = --host.references;
  if (host.onRelease) host.onRelease();
  if (left == 0 && host.dropSinkOnLastRelease) host.ReleaseSink();
  return (ULONG)left;
}

inline HRESULT FakeHost::Register(IUnknown *self, IUnknown *sink, int32_t version,
                                  const PropValList *list) {
  FakeHost &host = Of(self);
  host.calls.push_back({3, "register"});
  host.registrationVersion = version;
  host.registrationList = list;
  for (uint32_t i = 0; list && i < list->count; i++) {
    const PropVal &entry = list->items[i];
    std::string value = entry.value.type == ValueString ? Describe(entry.value.payload.text) : "?";
    host.registration.push_back(std::to_string(entry.prop.number) + "=" + value);
  }
  sink->AddRef();
  host.ReleaseSink();
  host.sink = sink;
  return S_OK;
}

inline HRESULT FakeHost::Ownership(IUnknown *self, int32_t query) {
  FakeHost &host = Of(self);
  host.calls.push_back({-13, std::to_string(query)});
  return host.ownershipAnswer;
}

inline HRESULT FakeHost::TakeModule(IUnknown *self, void *module) {
  FakeHost &host = Of(self);
  host.calls.push_back({-14, "module"});
  host.moduleGiven = module;
  return S_OK;
}

// A block handed to the client, from the allocator COM transfers use.
inline char *HostText(const char *text) {
  char *block = static_cast<char *>(CoTaskMemAlloc(strlen(text) + 1));
  memcpy(block, text, strlen(text) + 1);
  return block;
}

template <typename T>
T *HostArray(std::initializer_list<T> items) {
  T *block = static_cast<T *>(CoTaskMemAlloc(items.size() * sizeof(T)));
  std::copy(items.begin(), items.end(), block);
  return block;
}
