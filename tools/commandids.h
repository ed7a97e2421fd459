// The commands' numbers and scopes, for every unit that names a command or
// says what a command works on, without the dispatch that runs them.
#pragma once

#include <cstdint>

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
