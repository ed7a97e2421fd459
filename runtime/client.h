// Start-up: the library's entry point, which asks the host for its interfaces
// and fills the connection state (runtime/connection.h), the client's version
// resource, the encoding set-up, and the stand-alone path that creates the
// host through COM and runs a message loop.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "runtime/connection.h"
#include "runtime/records.h"

// The host's entry into the library: 0 when connected, -1 otherwise. A null
// registration list means: describe the client from its version resource.
extern "C" int F_ApiClientInit(HINSTANCE module, IUnknown *host, IUnknown *companion,
                               PropValList *registration);

// Asks the host object for the first thirteen interfaces, in query order.
void QueryHostInterfaces(IUnknown *host);
// Fills the registration list from the module's version resource: 1 when it
// was read, 0 otherwise.
int ReadClientVersionInfo(HINSTANCE module, PropValList *out);

// Selects FrameRoman when no encoding is set up yet and gives ICU the host's
// data directory unless it has one: 0, or 1 when that directory is unknown.
int ClientEncodingInit(void);
int ClientEncodingInitialised(void);

// ---- The stand-alone path ----------------------------------------------------------

// The host's main interface from its COM server: on `machine` when given, of
// class `clsid`, else the class named by the environment variable FMGUID,
// else the default class. Null on failure.
IUnknown *CreateHostObject(const char *machine, const CLSID *clsid);
// Initialises COM (with the default message filter when this call did it),
// creates the host and connects: 0, or the failure (-20: no host object).
int ConnectToHost(PropValList *registration, const char *machine, const CLSID *clsid);
// Null when connected, else the failure message.
const char *ClientConnectStandalone(void);
// Connects, runs the message loop until the return flag is set, disconnects:
// 0, or 1 when no connection could be made.
int ClientRunStandalone(void);
