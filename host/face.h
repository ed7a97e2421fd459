// The offline host as the plug-in meets it: the host object the plug-in
// receives in F_ApiClientInit, offering IUnknown, the main programming
// interface (IFrameMakerApi0: every slot the plug-in calls at its number and
// argument order, the others answering E_NOTIMPL), the memory-ownership
// interface (IFrameMakerApi13) and the module-handle interface
// (IFrameMakerApi14). Blocks handed to the plug-in come from CoTaskMemAlloc.
//
// host/face.cpp makes the COM face, host/sink.cpp drives the plug-in through
// the sink it registers (initialization, commands, notifications,
// inter-client messages, quit and the final release), and host/loader.cpp
// loads plug-in libraries as the editor does.
#pragma once

#include <string>
#include <vector>

#include "host/model.h"
#include "host/slots.h"
#include "platform/win32.h"

enum : int32_t { FmNoteClientMessage = 13 };

struct FmHost;

// A face over a session the caller keeps (and frees after the face). The
// caller holds one reference, dropped by FmHostFree.
FmHost *FmHostNew(FmSession *session);
// Quits and releases the plug-in's sink (which ends its connection), then
// drops the caller's reference.
void FmHostFree(FmHost *host);
IUnknown *FmHostObject(FmHost *host);  // what F_ApiClientInit receives
FmSession *FmHostSession(FmHost *host);

// ---- Settings and what tests look at -----------------------------------------
void FmHostSetKeepsMemory(FmHost *host, bool keeps);  // default: the plug-in frees
void FmHostSetOffered(FmHost *host, int interfaceIndex, bool offered);  // 13 and 14
void FmHostFail(FmHost *host, int slot, FmFailureKind kind, int32_t code, int32_t times);
void FmHostFailAll(FmHost *host, FmFailureKind kind, int32_t code, int32_t times);
// One call fails: the one numbered `index` (from 0) among the calls counted
// since the last FmHostResetCalls, whatever its slot; the calls before and
// after it are answered. Cleared by FmHostClearFailures.
void FmHostFailCall(FmHost *host, uint32_t index, FmFailureKind kind, int32_t code);
void FmHostClearFailures(FmHost *host);
void FmHostRecordCalls(FmHost *host, bool record);
const std::vector<int32_t> &FmHostCalls(FmHost *host);  // slot numbers, in call order
uint32_t FmHostCallCount(FmHost *host, int slot);
void FmHostResetCalls(FmHost *host);
HINSTANCE FmHostClientModule(FmHost *host);
int32_t FmHostClientVersion(FmHost *host);
// The registration list as received: property number and text.
const std::vector<std::pair<int32_t, std::string>> &FmHostRegistration(FmHost *host);
uint32_t FmHostBlocksOutstanding(FmHost *host);  // kept blocks not yet freed

// ---- Driving the plug-in (host/sink.cpp) -----------------------------------------
bool FmHostHasSink(FmHost *host);  // the plug-in registered one
// Each answers the sink's HRESULT, or E_FAIL when no sink is registered.
HRESULT FmHostInitialize(FmHost *host, int32_t kind);
HRESULT FmHostCommand(FmHost *host, int32_t command);
HRESULT FmHostNotify(FmHost *host, int32_t notification, uint32_t object, const char *text,
                     int32_t value);
// Notification 13 with the text, delivered only when the plug-in asked for it.
HRESULT FmHostMessage(FmHost *host, const char *text);
HRESULT FmHostQuit(FmHost *host);
// Quits the plug-in and drops the host's references on its sink, which
// ends the plug-in's connection.
void FmHostReleaseSink(FmHost *host);

// ---- Loading a plug-in library (host/loader.cpp) ---------------------------------

struct FmClientLibrary {
  HMODULE module = nullptr;
  int result = -1;  // what F_ApiClientInit answered
};

// Loads the library and calls its F_ApiClientInit with the library's handle
// and the host object. False, with a message, when the library cannot be
// loaded or does not export F_ApiClientInit; a non-zero result is reported in
// `result` and the message.
bool FmHostLoadClient(FmHost *host, const char *path, FmClientLibrary *library,
                      std::string *message);
void FmHostUnloadClient(FmClientLibrary *library);
