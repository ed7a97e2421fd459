// Client entry points, menus and command dispatch.
#include "tools/commands.h"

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
#include "util/str.h"

int32_t PendingDocId, PendingBookId;

const char AboutText[] =
    "Quillon \nVersion 1.0 Build 100 (64-bit)\n"
    "Made by the Quillon project; report problems on its issue tracker.\n";

namespace {

const int32_t kAboutCommand = 1000;
const char kNoDocument[] = "Please open a document first.";
const char kSubmenuLabel[] = "Variables";

enum CommandScope { DocumentCommand, BookCommand, SessionCommand };

typedef int (*CommandRun)(uint32_t target);

int ShowAbout(uint32_t) {
  HostAlert(AboutText, AlertNote);
  return 1;
}

struct Command {
  int32_t number;
  const char *tag, *label;
  CommandScope scope;
  CommandRun run;
};

const Command kCommands[] = {
    {2, "ListVariableUsage", "List Variable Format Usage", DocumentCommand,
     ListVariableFormatUsage},
    {3, "DeleteUnusedVariables", "Delete Unused Variable Formats", DocumentCommand,
     DeleteUnusedVariableFormats},
    {4, "CreateVariableList", "Create Variable Format List", DocumentCommand,
     CreateVariableFormatList},
    {5, "RemoveNonlistVariables", "Remove Non-list Variable Formats", DocumentCommand,
     RemoveNonlistVariableFormats},
    {7, "CreateRenameDocument", "Create Rename Document", DocumentCommand, CreateRenameDocument},
    {1, "RenameVariablesInDoc", "Rename Variable Formats", DocumentCommand, RenameVariableFormats},
    {6, "GenerateVariableReport", "Generate Variable Format Report", DocumentCommand,
     GenerateVariableFormatReport},
    {kAboutCommand, "QuillonAbout", "About Quillon...", SessionCommand, ShowAbout},
    {8, "ListVariableUsageBook", "List Variable Format Usage", BookCommand,
     ListVariableFormatUsageBook},
    {14, "ListVariableFormatUsageBookIndFiles", "List Variable Format Usage - Individual",
     BookCommand, ListVariableFormatUsageBookIndividual},
    {15, "ListVariableFormatUsageBookByFormat", "List Variable Format Usage - By Name",
     BookCommand, ListVariableFormatUsageBookByName},
    {9, "DeleteUnusedVariablesBook", "Delete Unused Variable Formats", BookCommand,
     DeleteUnusedVariableFormatsBook},
    {10, "CreateVariableListBook", "Create Variable Format List", BookCommand,
     CreateVariableFormatListBook},
    {11, "RemoveNonlistVariablesBook", "Remove Non-list Variable Formats", BookCommand,
     RemoveNonlistVariableFormatsBook},
    {12, "CreateRenameDocumentBook", "Create Rename Document", BookCommand,
     CreateRenameDocumentBook},
    {13, "RenameVariablesBook", "Rename Variable Formats", BookCommand, RenameVariableFormatsBook},
};

struct Message {
  const char *text;
  int32_t command;
};

// Tested in this order; "Indvidual" is the name other clients send.
const Message kMessages[] = {
    {"QuillonAbout", 1000},
    {"ListVariableFormatUsage", 2},
    {"ListVariableFormatUsageBook", 8},
    {"ListVariableFormatUsageBookIndvidual", 14},
    {"ListVariableFormatUsageBookByName", 15},
    {"DeleteUnusedVariableFormats", 3},
    {"DeleteUnusedVariableFormatsBook", 9},
    {"CreateVariableFormatList", 4},
    {"CreateConversionDocument", 7},
    {"CreateVariableFormatListBook", 10},
    {"CreateConversionDocumentBook", 12},
    {"RemoveNonlistVariableFormats", 5},
    {"RemoveNonlistVariableFormatsBook", 11},
    {"ConvertVariableFormatsDoc", 1},
    {"ConvertVariableFormatsBook", 13},
    {"GenerateVariableFormatsReport", 6},
};

// A submenu entry: a command by number, or a separator by name.
struct MenuEntry {
  int32_t command;
  const char *separator;
};

const MenuEntry kDocumentEntries[] = {
    {2, nullptr},  {3, nullptr}, {0, "Separator1"}, {4, nullptr},
    {5, nullptr},  {0, "Separator2"}, {7, nullptr}, {1, nullptr},
    {0, "Separator3"}, {6, nullptr}, {0, "Separator6"}, {kAboutCommand, nullptr},
};

const MenuEntry kBookEntries[] = {
    {8, nullptr},  {14, nullptr}, {15, nullptr}, {9, nullptr},
    {0, "Separator1"}, {10, nullptr}, {11, nullptr}, {0, "Separator2"},
    {12, nullptr}, {13, nullptr}, {0, "Separator3"}, {kAboutCommand, nullptr},
};

struct MenuSide {
  const char *toolsTag, *mainMenu, *submenuTag;
  const MenuEntry *entries;
  uint32_t count;
  bool definesAbout;  // the book side adds the document side's About command
};

const MenuSide kDocumentSide = {"KWTools", "!MakerMainMenu", "Quillon", kDocumentEntries,
                                sizeof kDocumentEntries / sizeof kDocumentEntries[0], true};
const MenuSide kBookSide = {"KWToolsBook", "!BookMainMenu", "QuillonBook", kBookEntries,
                            sizeof kBookEntries / sizeof kBookEntries[0], false};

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
    } else if (entry.command == kAboutCommand && !side.definesAbout) {
      HostAddCommandToMenu(submenu, *about);
    } else {
      const Command *command = FindCommand(entry.command);
      uint32_t id =
          HostDefineAndAddCommand(command->number, submenu, command->tag, command->label, "");
      if (entry.command == kAboutCommand) *about = id;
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

// The document a document command works on.
uint32_t TargetDocument(uint32_t activeDoc) {
  uint32_t pending = (uint32_t)PendingDocId;
  return pending && IsOpenDocument(pending) ? pending : activeDoc;
}

uint32_t TargetBook(uint32_t activeBook) {
  return PendingBookId ? (uint32_t)PendingBookId : activeBook;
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
  if (command->scope == DocumentCommand) {
    target = TargetDocument(activeDoc);
    if (!target) {
      HostAlert(kNoDocument, AlertNote);
      return 0;
    }
  } else if (command->scope == BookCommand) {
    target = TargetBook(activeBook);
  }
  if (!command->run(target)) return 0;
  PendingDocId = 0;
  PendingBookId = 0;
  ClientSetReturnFlag();
  return 0;
}

void ClientNotify(int32_t notification, uint32_t, const char *text, int32_t) {
  if (notification != NoteClientMessage) return;
  ReadPendingId(text, "SetDocId", &PendingDocId);
  ReadPendingId(text, "SetBookId", &PendingBookId);
  for (const Message &message : kMessages) {
    if (StrEqual(text, message.text)) {
      ClientCommand(message.command);
      return;
    }
  }
}
