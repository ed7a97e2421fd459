// The host connection: the process-wide state that start-up fills (the
// host's interfaces, the notification sink, the stand-alone COM set-up), and
// its taking down.
//
// One thread only: the state is not locked.
#pragma once

#include "platform/win32.h"
#include "runtime/hostiface.h"

struct ClientConnection {
  HINSTANCE module;                            // given to F_ApiClientInit
  IUnknown *interfaces[HostInterfaceCount];    // null where the host offers none
  IFrameMakerNotifications0 *sink;             // the current sink (runtime/notify.h)
  IUnknown *companion;                         // held for the lifetime of the sink
  int hostOwnsMemory;                          // 1: blocks the host returns stay the host's
  int comInitialised;                          // 1: the stand-alone path initialised COM
  IMessageFilter *messageFilter;               // registered by the stand-alone path
  int returnFlag;                              // ends the stand-alone message loop
  int encodingInitialised;
};

extern ClientConnection ClientState;

// Releases and clears the first thirteen interfaces, in query order.
void ReleaseHostInterfaces(void);
// Releases and clears every interface the runtime holds, both batches.
void ReleaseAllInterfaces(void);
void ClientSetReturnFlag(void);
int ClientIsConnected(void);
// Undoes the stand-alone COM set-up: the filter is revoked and the runtime's
// own reference on it dropped, then COM is uninitialised.
void ClientEndComSetup(void);
// Releases every host interface; when a sink is current, also cuts it off
// from the host, revokes the message filter and undoes the COM set-up.
void ClientDisconnect(void);
