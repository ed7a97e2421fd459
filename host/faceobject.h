// The offline host's COM objects and the record behind them, shared by the
// files of the face: host/face.cpp (the objects, their slot tables and the
// slots), host/sink.cpp (the plug-in's sink, kept and driven).
//
// Each COM object is a plain record whose first member points at slot 0 of
// its interface's table, the layout every caller of an interface pointer
// relies on; all three point back at one FmHost, which counts the
// references on all of them together.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/slots.h"
#include "runtime/hostiface.h"

struct FmSession;

// Any slot function, as its table stores it.
typedef void (*FmSlot)(void);

// A table of slots laid out as g++ lays out a class's virtual table: the
// offset to the top of the object and the type's identity precede slot 0, so
// that a C++ call through IUnknown finds what it expects there (the
// sanitizer checks the dynamic type of every such call).
template <int Slots>
struct FmSlotTable {
  const void *offsetToTop;
  const void *typeIdentity;
  FmSlot slots[Slots];
};

// One COM object of the host.
struct FmInterface {
  const FmSlot *table;  // slot 0 of its table: must stay first
  FmHost *host;
};

struct FmHost {
  FmInterface api0, api13, api14;  // IFrameMakerApi0, 13 (memory ownership), 14 (module handle)
  int32_t references = 1;          // on all three together; the last release frees the host
  FmSession *session = nullptr;
  IUnknown *sink = nullptr;  // the plug-in's sink, one reference held, and its interface
  IFrameMakerNotifications0 *notifications = nullptr;
  bool keepsMemory = false;
  bool offered13 = true, offered14 = true;
  HINSTANCE module = nullptr;
  int32_t clientVersion = 0;
  std::vector<std::pair<int32_t, std::string>> registration;
  std::vector<void *> made;  // blocks handed out by the call in progress
  std::vector<void *> kept;  // blocks handed out while the host keeps ownership
  FmSlotFailure failures[FmSlotCount];
  uint32_t counts[FmSlotCount] = {};
  uint32_t callNumber = 0;  // calls since the last FmHostResetCalls
  uint32_t failCall = UINT32_MAX;  // FmHostFailCall: the number of the call that fails
  FmSlotFailure callFailure;
  bool recordCalls = false;
  std::vector<int32_t> calls;
};

// ---- host/face.cpp ----------------------------------------------------------------
ULONG FmHostAddRef(FmHost *host);
ULONG FmHostRelease(FmHost *host);  // the last reference frees the host

// ---- host/sink.cpp ----------------------------------------------------------------
// Keeps the sink and its notification interface, dropping any earlier one;
// E_NOINTERFACE when it is no sink.
HRESULT FmSinkKeep(FmHost *host, IUnknown *sink);
void FmSinkDrop(FmHost *host);
