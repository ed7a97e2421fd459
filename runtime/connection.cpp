// The process-wide state of the host connection and its taking down, kept
// apart from start-up so that the code which only uses the connection (the
// host wrappers, the sink, the message filter) does not bring start-up in.
#include "runtime/connection.h"

ClientConnection ClientState;

namespace {

void ReleaseInto(HostInterface which) {
  IUnknown *&slot = ClientState.interfaces[which];
  if (slot) slot->Release();
  slot = nullptr;
}

}  // namespace

void ReleaseHostInterfaces(void) {
  for (HostInterface which : HostFirstBatch) ReleaseInto(which);
}

void ReleaseAllInterfaces(void) {
  ReleaseHostInterfaces();
  for (HostInterface which : HostSecondBatch) ReleaseInto(which);
}

void ClientEndComSetup(void) {
  if (IMessageFilter *filter = ClientState.messageFilter) {
    ClientState.messageFilter = nullptr;
    CoRegisterMessageFilter(nullptr, nullptr);
    filter->Release();
  }
  if (ClientState.comInitialised) CoUninitialize();
  ClientState.comInitialised = 0;
}

void ClientDisconnect(void) {
  // A host may drop the sink when its interfaces are released: the sink is
  // held until it has been cut off.
  IFrameMakerNotifications0 *sink = ClientState.sink;
  if (sink) sink->AddRef();
  ReleaseAllInterfaces();
  if (sink) {
    CoDisconnectObject(sink, 0);
    ClientEndComSetup();
  }
  ClientState.returnFlag = 1;
  if (sink) sink->Release();
}
