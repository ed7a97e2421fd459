// Start-up and the host connection: the library's entry point, the host's
// interfaces and the process-wide connection state, the client's version
// resource, the encoding set-up, and the stand-alone path that creates the
// host through COM and runs a message loop.
//
// One thread only: the state is not locked.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "runtime/hostiface.h"
#include "runtime/records.h"

class FrameMakerNotificationsC;

struct ClientConnection {
  HINSTANCE module;                            // given to F_ApiClientInit
  IUnknown *interfaces[HostInterfaceCount];    // null where the host offers none
  FrameMakerNotificationsC *sink;              // the current notification sink
  IUnknown *companion;                         // held for the lifetime of the sink
  int hostOwnsMemory;                          // 1: blocks the host returns stay the host's
  int comInitialised;                          // 1: the stand-alone path initialised COM
  IMessageFilter *messageFilter;               // registered by the stand-alone path
  int returnFlag;                              // ends the stand-alone message loop
  int encodingInitialised;
};

extern ClientConnection ClientState;

// The host's entry into the library: 0 when connected, -1 otherwise. A null
// registration list means: describe the client from its version resource.
extern "C" int F_ApiClientInit(HINSTANCE module, IUnknown *host, IUnknown *companion,
                               PropValList *registration);

// Asks the host object for the first thirteen interfaces, in query order.
void QueryHostInterfaces(IUnknown *host);
// Releases and clears the first thirteen interfaces, in query order.
void ReleaseHostInterfaces(void);
// Fills the registration list from the module's version resource: 1 when it
// was read, 0 otherwise.
int ReadClientVersionInfo(HINSTANCE module, PropValList *out);

// Selects FrameRoman when no encoding is set up yet and gives ICU the host's
// data directory unless it has one: 0, or 1 when that directory is unknown.
int ClientEncodingInit(void);
int ClientEncodingInitialised(void);

void ClientSetReturnFlag(void);
int ClientIsConnected(void);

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
// Releases every host interface; when a sink is current, also cuts it off
// from the host, revokes the message filter and undoes the COM set-up.
void ClientDisconnect(void);
