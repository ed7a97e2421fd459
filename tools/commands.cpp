// Client entry points, menus and command dispatch.
#include "tools/commands.h"

#include <cassert>

#include "runtime/callbacks.h"
#include "runtime/client.h"
#include "runtime/hostapi.h"
#include "tools/deleteunused.h"
#include "tools/hostdoc.h"
#include "tools/keeplist.h"
#include "tools/rename.h"
#include "tools/report.h"
#include "tools/toolutil.h"
#include "tools/usage.h"
#include "util/memory.h"
#include "util/print.h"
#include "util/str.h"

int32_t PendingDocId, PendingBookId;

const char AboutText[] =
    "Quillon \nVersion 1.0 Build 100 (64-bit)\n"
    "Made by the Quillon project; report problems on its issue tracker.\n";

namespace {

const char kNoDocument[] = "Please open a document first.";
const char kSubmenuLabel[] = "Variables";

typedef int (*CommandRun)(uint32_t target);

int ShowAbout(uint32_t) {
  HostAlert(AboutText, AlertNote);
  return 1;
}

// One row per command: its menu entry (tag and label), the message name other
// clients send for it, what it works on and its logic. A message is matched
// against the names in the order of the rows; "Indvidual" is the name other
// clients send.
struct Command {
  CommandNumber number;
  const char *tag, *label;
  const char *message;
  CommandScope scope;
  CommandRun run;
};

const Command kCommands[] = {
    {CommandAbout, "QuillonAbout", "About Quillon...", "QuillonAbout", SessionCommand, ShowAbout},
    {CommandListUsage, "ListVariableUsage", "List Variable Format Usage", "ListVariableFormatUsage",
     DocumentCommand, ListVariableFormatUsage},
    {CommandListUsageBook, "ListVariableUsageBook", "List Variable Format Usage",
     "ListVariableFormatUsageBook", BookCommand, ListVariableFormatUsageBook},
    {CommandListUsageBookIndividual, "ListVariableFormatUsageBookIndFiles",
     "List Variable Format Usage - Individual", "ListVariableFormatUsageBookIndvidual", BookCommand,
     ListVariableFormatUsageBookIndividual},
    {CommandListUsageBookByName, "ListVariableFormatUsageBookByFormat",
     "List Variable Format Usage - By Name", "ListVariableFormatUsageBookByName", BookCommand,
     ListVariableFormatUsageBookByName},
    {CommandDeleteUnused, "DeleteUnusedVariables", "Delete Unused Variable Formats",
     "DeleteUnusedVariableFormats", DocumentCommand, DeleteUnusedVariableFormats},
    {CommandDeleteUnusedBook, "DeleteUnusedVariablesBook", "Delete Unused Variable Formats",
     "DeleteUnusedVariableFormatsBook", BookCommand, DeleteUnusedVariableFormatsBook},
    {CommandCreateKeepList, "CreateVariableList", "Create Variable Format List",
     "CreateVariableFormatList", DocumentCommand, CreateVariableFormatList},
    {CommandCreateRenameTable, "CreateRenameDocument", "Create Rename Document",
     "CreateConversionDocument", DocumentCommand, CreateRenameDocument},
    {CommandCreateKeepListBook, "CreateVariableListBook", "Create Variable Format List",
     "CreateVariableFormatListBook", BookCommand, CreateVariableFormatListBook},
    {CommandCreateRenameTableBook, "CreateRenameDocumentBook", "Create Rename Document",
     "CreateConversionDocumentBook", BookCommand, CreateRenameDocumentBook},
    {CommandRemoveNonlist, "RemoveNonlistVariables", "Remove Non-list Variable Formats",
     "RemoveNonlistVariableFormats", DocumentCommand, RemoveNonlistVariableFormats},
    {CommandRemoveNonlistBook, "RemoveNonlistVariablesBook", "Remove Non-list Variable Formats",
     "RemoveNonlistVariableFormatsBook", BookCommand, RemoveNonlistVariableFormatsBook},
    {CommandRename, "RenameVariablesInDoc", "Rename Variable Formats", "ConvertVariableFormatsDoc",
     DocumentCommand, RenameVariableFormats},
    {CommandRenameBook, "RenameVariablesBook", "Rename Variable Formats",
     "ConvertVariableFormatsBook", BookCommand, RenameVariableFormatsBook},
    {CommandReport, "GenerateVariableReport", "Generate Variable Format Report",
     "GenerateVariableFormatsReport", DocumentCommand, GenerateVariableFormatReport},
};

// A submenu entry: a command, or a separator by name.
struct MenuEntry {
  CommandNumber command;
  const char *separator;  // null for a command
};

constexpr MenuEntry Entry(CommandNumber command) { return {command, nullptr}; }
constexpr MenuEntry Separator(const char *name) { return {CommandNumber{}, name}; }

const MenuEntry kDocumentEntries[] = {
    Entry(CommandListUsage), Entry(CommandDeleteUnused), Separator("Separator1"),
    Entry(CommandCreateKeepList), Entry(CommandRemoveNonlist), Separator("Separator2"),
    Entry(CommandCreateRenameTable), Entry(CommandRename), Separator("Separator3"),
    Entry(CommandReport), Separator("Separator6"),
    Entry(CommandAbout),
};

const MenuEntry kBookEntries[] = {
    Entry(CommandListUsageBook), Entry(CommandListUsageBookIndividual),
    Entry(CommandListUsageBookByName), Entry(CommandDeleteUnusedBook), Separator("Separator1"),
    Entry(CommandCreateKeepListBook), Entry(CommandRemoveNonlistBook), Separator("Separator2"),
    Entry(CommandCreateRenameTableBook), Entry(CommandRenameBook), Separator("Separator3"),
    Entry(CommandAbout),
};

// One window's submenu; its entries name commands of its scope, and the
// About command.
struct MenuSide {
  const char *toolsTag, *mainMenu, *submenuTag;
  CommandScope scope;
  const MenuEntry *entries;
  uint32_t count;
  bool definesAbout;  // the book side adds the document side's About command
};

const MenuSide kDocumentSide = {"KWTools", "!MakerMainMenu", "Quillon", DocumentCommand,
                                kDocumentEntries,
                                sizeof kDocumentEntries / sizeof kDocumentEntries[0], true};
const MenuSide kBookSide = {"KWToolsBook", "!BookMainMenu", "QuillonBook", BookCommand,
                            kBookEntries, sizeof kBookEntries / sizeof kBookEntries[0], false};

const Command *FindCommand(int32_t number) {
  for (const Command &command : kCommands)
    if (command.number == number) return &command;
  return nullptr;
}

// ---- Menus -----------------------------------------------------------------------------

// The Tools menu of one menu bar; made, and put on the quick menu bar too,
// when the host has none.
uint32_t ToolsMenu(const MenuSide &side) {
  uint32_t tools = HostGetNamedObject(0, KindMenu, side.toolsTag);
  if (tools) return tools;
  tools = HostDefineAndAddMenu(HostGetNamedObject(0, KindMenu, side.mainMenu), side.toolsTag,
                               "Tools");
  HostAddMenuToMenu(HostGetNamedObject(0, KindMenu, "!QuickMakerMainMenu"), tools);
  return tools;
}

// Moves the submenu before the first other item of the Tools menu whose
// label sorts at or after its own, ignoring case; else it stays last.
void PlaceSubmenu(uint32_t tools, uint32_t submenu) {
  for (uint32_t item = HostGetId(0, tools, PropFirstMenuItem); item;
       item = HostGetId(0, item, PropNextMenuItem)) {
    if (item == submenu) continue;
    char *label = HostGetString(0, item, PropMenuItemLabel);
    int atOrAfter = StrCompareNoCase(label, kSubmenuLabel) >= 0;
    MemFree(label);
    if (atOrAfter) {
      HostSetId(0, submenu, PropNextMenuItem, item);
      return;
    }
  }
}

// Builds one side's submenu; *about is the About command, defined by the
// first side and added by the second.
void BuildSubmenu(const MenuSide &side, uint32_t *about) {
  uint32_t tools = ToolsMenu(side);
  uint32_t submenu = HostDefineMenu(side.submenuTag, kSubmenuLabel);
  for (uint32_t i = 0; i < side.count; i++) {
    const MenuEntry &entry = side.entries[i];
    if (entry.separator) {
      HostAddCommandToMenu(submenu, HostGetNamedObject(0, KindMenuSeparator, entry.separator));
    } else if (entry.command == CommandAbout && !side.definesAbout) {
      HostAddCommandToMenu(submenu, *about);
    } else {
      const Command *command = FindCommand(entry.command);
      assert(command && (command->scope == side.scope || command->scope == SessionCommand));
      uint32_t id =
          HostDefineAndAddCommand(command->number, submenu, command->tag, command->label, "");
      if (entry.command == CommandAbout) *about = id;
    }
  }
  HostAddMenuToMenu(tools, submenu);
  PlaceSubmenu(tools, submenu);
}

// ---- Messages ---------------------------------------------------------------------------

// "SetDocId n": the number after the first blank, blanks around it trimmed.
void ReadPendingId(const char *text, const char *prefix, int32_t *pending) {
  if (!StrPrefix(text, prefix)) return;
  char *copy = StrDuplicate(text);
  char *blank = StrFindChar(copy, ' ');
  if (blank) {
    StrDropPrefix(copy, (uint32_t)(blank - copy));
    StrTrimTrailingBlanks(copy);
    StrTrimLeadingBlanks(copy);
    *pending = StrToInt(copy);
  }
  MemFree(copy);
}

// ---- Targets ---------------------------------------------------------------------------

// The pending id a command scope reads, and the objects it may name.
struct PendingId {
  const int32_t *id;
  const char *message, *kind;
  int (*isOpen)(uint32_t id);
};

const PendingId kPendingDoc = {&PendingDocId, "SetDocId", "document", IsOpenDocument};
const PendingId kPendingBook = {&PendingBookId, "SetBookId", "book", IsOpenBook};

// The command's target in *target: what the pending id names, or the active
// document or book when none is pending. An id from another client that
// names anything but an open document (or book), such as a closed one, a
// menu or a document given as a book, must neither send the command there
// nor let it fall back on the active one: -1 then, after a console line. The
// line is ASCII, which the console takes without any converter.
int PendingTarget(const PendingId &pending, uint32_t active, uint32_t *target) {
  int32_t id = *pending.id;
  if (id && !pending.isOpen((uint32_t)id)) {
    char line[128];
    StrPrintf(line, "%s %d names no open %s; the command was not run.\n", pending.message, id,
              pending.kind);
    HostConsolePrint(line);
    return -1;
  }
  *target = id ? (uint32_t)id : active;
  return 0;
}

// The closing step of every command that finished.
void EndCommand() {
  PendingDocId = 0;
  PendingBookId = 0;
  ClientSetReturnFlag();
}

}  // namespace

void ClientInitialize(int32_t initialization) {
  if (initialization == 1) {
    uint32_t about = 0;
    BuildSubmenu(kDocumentSide, &about);
    BuildSubmenu(kBookSide, &about);
    ClientSetReturnFlag();
  }
  HostSetNotification(NoteClientMessage, 1);
}

int32_t ClientCommand(int32_t number) {
  ClientEncodingInit();
  uint32_t activeDoc = HostGetId(0, 0, PropActiveDoc);
  uint32_t activeBook = HostGetId(0, 0, PropActiveBook);
  const Command *command = FindCommand(number);
  if (!command) return 0;
  uint32_t target = 0;
  bool document = command->scope == DocumentCommand, book = command->scope == BookCommand;
  if ((document && PendingTarget(kPendingDoc, activeDoc, &target) != 0) ||
      (book && PendingTarget(kPendingBook, activeBook, &target) != 0)) {
    EndCommand();
    return 0;
  }
  if (document && !target) {
    HostAlert(kNoDocument, AlertNote);
    return 0;
  }
  if (command->run(target)) EndCommand();
  return 0;
}

void ClientNotify(int32_t notification, uint32_t, const char *text, int32_t) {
  if (notification != NoteClientMessage) return;
  ReadPendingId(text, "SetDocId", &PendingDocId);
  ReadPendingId(text, "SetBookId", &PendingBookId);
  for (const Command &command : kCommands) {
    if (StrEqual(text, command.message)) {
      ClientCommand(command.number);
      return;
    }
  }
}
