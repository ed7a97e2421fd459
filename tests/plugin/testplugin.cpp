// A plug-in reduced to its callbacks, built like the real one from the
// runtime and the version resource, for the start-up suite to load. Each
// callback reports itself on the host's console.
#include <cstdio>

#include "runtime/callbacks.h"
#include "runtime/client.h"
#include "runtime/hostapi.h"

void ClientInitialize(int32_t initialization) {
  char text[40];
  snprintf(text, sizeof text, "initialize %d", (int)initialization);
  HostConsolePrint(text);
}

int32_t ClientCommand(int32_t command) {
  char text[40];
  snprintf(text, sizeof text, "command %d", (int)command);
  HostConsolePrint(text);
  ClientSetReturnFlag();
  return 0;
}

void ClientNotify(int32_t notification, uint32_t, const char *, int32_t) {
  char text[40];
  snprintf(text, sizeof text, "notify %d", (int)notification);
  HostConsolePrint(text);
}
