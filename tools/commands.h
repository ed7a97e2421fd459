// The plug-in's face towards the host: start-up builds the "Variables"
// submenus of the document and book "Tools" menus, a command number runs
// one command, and a text message from another client runs a command by
// name or names the document or book the next command works on.
//
// The callbacks themselves (ClientInitialize, ClientCommand, ClientNotify)
// are declared by the runtime in runtime/callbacks.h.
#pragma once

#include <cstdint>

#include "tools/commandids.h"

// Set by the messages "SetDocId n" and "SetBookId n"; 0 at load and after
// every completed command. A document command runs on PendingDocId and a
// book command on PendingBookId when it is set, on the active document or
// book when it is 0. A set id that names no open document (or book) stops
// the command with a console line.
extern int32_t PendingDocId, PendingBookId;

extern const char AboutText[];  // the About note

