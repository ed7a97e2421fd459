// The plug-in's callbacks for the runtime's suites: each call is recorded in
// ClientCalls. Included once by each suite that brings in the sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/callbacks.h"
#include "runtime/client.h"

std::vector<std::string> ClientCalls;
SplitNotification ClientSplitSeen;  // copies of the split record's pointers and count
std::vector<std::string> ClientSplitPieces;
int32_t ClientCommandEndingLoop = 99;  // this command sets the return flag

void ClientInitialize(int32_t initialization) {
  ClientCalls.push_back("initialize " + std::to_string(initialization));
}

int32_t ClientCommand(int32_t command) {
  ClientCalls.push_back("command " + std::to_string(command));
  if (command == ClientCommandEndingLoop) ClientSetReturnFlag();
  return 0;
}

void ClientNotify(int32_t notification, uint32_t objectId, const char *text, int32_t value) {
  std::string described = "notify " + std::to_string(notification) + " " +
                          std::to_string(objectId) + " " + std::to_string(value);
  if (notification != NoteSplitText) {
    ClientCalls.push_back(described + (text ? " " + std::string(text) : " null"));
    return;
  }
  const SplitNotification *record = reinterpret_cast<const SplitNotification *>(text);
  ClientSplitSeen = *record;
  ClientSplitPieces.clear();
  for (const char *piece : record->texts)
    ClientSplitPieces.push_back(piece ? "\"" + std::string(piece) + "\"" : "null");
  for (uint32_t i = 0; i < record->more.count; i++)
    ClientSplitPieces.push_back("+\"" + std::string(record->more.items[i]) + "\"");
  ClientCalls.push_back(described + " split");
}
