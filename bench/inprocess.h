// The plug-in's code linked into the benchmark and connected straight to an
// offline host's face, as F_ApiClientInit would connect it, so that a tool
// function can be timed on its own through the whole path: tools, wrappers,
// COM face, host.
#pragma once

#include "host/builder.h"
#include "host/face.h"
#include "runtime/client.h"

struct InProcessHost {
  FmSession *session;
  FmHost *host;
};

inline InProcessHost ConnectInProcess() {
  InProcessHost h;
  h.session = FmSessionNew(nullptr);
  h.host = FmHostNew(h.session);
  ClientState.interfaces[HostApi0] = FmHostObject(h.host);
  return h;
}

inline void DisconnectInProcess(InProcessHost *h) {
  ClientState.interfaces[HostApi0] = nullptr;
  FmHostFree(h->host);
  FmSessionFree(h->session);
}
