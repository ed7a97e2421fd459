// The plug-in's face towards the host: start-up builds the "Variables"
// submenus of the document and book "Tools" menus, a command number runs
// one command, and a text message from another client runs a command by
// name or names the document or book the next command works on.
//
// The callbacks themselves (ClientInitialize, ClientCommand, ClientNotify)
// are declared by the runtime in runtime/callbacks.h.
#pragma once

#include <cstdint>

// Set by the messages "SetDocId n" and "SetBookId n"; 0 at load and after
// every completed command. A document command runs on PendingDocId and a
// book command on PendingBookId when it is set, on the active document or
// book when it is 0. A set id that names no open document (or book) stops
// the command with a console line.
extern int32_t PendingDocId, PendingBookId;

extern const char AboutText[];  // the About note

// The commands by number: the numbers the host passes to ClientCommand and
// shows beside the menu entries.
enum CommandNumber : int32_t {
  CommandRename = 1,                    // "Rename Variable Formats"
  CommandListUsage = 2,                 // "List Variable Format Usage"
  CommandDeleteUnused = 3,              // "Delete Unused Variable Formats"
  CommandCreateKeepList = 4,            // "Create Variable Format List"
  CommandRemoveNonlist = 5,             // "Remove Non-list Variable Formats"
  CommandReport = 6,                    // "Generate Variable Format Report"
  CommandCreateRenameTable = 7,         // "Create Rename Document"
  CommandListUsageBook = 8,             // "List Variable Format Usage"
  CommandDeleteUnusedBook = 9,          // "Delete Unused Variable Formats"
  CommandCreateKeepListBook = 10,       // "Create Variable Format List"
  CommandRemoveNonlistBook = 11,        // "Remove Non-list Variable Formats"
  CommandCreateRenameTableBook = 12,    // "Create Rename Document"
  CommandRenameBook = 13,               // "Rename Variable Formats"
  CommandListUsageBookIndividual = 14,  // "List Variable Format Usage - Individual"
  CommandListUsageBookByName = 15,      // "List Variable Format Usage - By Name"
  CommandAbout = 1000,                  // "About Quillon..."
};

// What a command works on, which is also the window whose "Variables"
// submenu holds it.
enum CommandScope : int32_t {
  DocumentCommand = 0,  // one document
  BookCommand = 1,      // the files of a book
  SessionCommand = 2,   // nothing: the About note, on both submenus
};
