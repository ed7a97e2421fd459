// The plug-in library as the host meets it: what it exports, the menus it
// builds, the About note, the refusal without a document, the message names
// other clients send and the document or book they can name first.
#include <cstdio>
#include <map>

#include "pluginhost.h"

namespace {

using Strings = std::vector<std::string>;

// The expected FmDescribeMenu text of the document submenu: each item is its label, then its name
// and command number in parentheses, with "----" for a separator and two more spaces of indent per
// level. Document commands are numbered 1 to 7, and About is 1000.
const char kDocumentSubmenu[] =
    "Variables >  (Quillon)\n"
    "  List Variable Format Usage  (ListVariableUsage, 2)\n"
    "  Delete Unused Variable Formats  (DeleteUnusedVariables, 3)\n"
    "  ----\n"
    "  Create Variable Format List  (CreateVariableList, 4)\n"
    "  Remove Non-list Variable Formats  (RemoveNonlistVariables, 5)\n"
    "  ----\n"
    "  Create Rename Document  (CreateRenameDocument, 7)\n"
    "  Rename Variable Formats  (RenameVariablesInDoc, 1)\n"
    "  ----\n"
    "  Generate Variable Format Report  (GenerateVariableReport, 6)\n"
    "  ----\n"
    "  About Quillon...  (QuillonAbout, 1000)\n";

// The book counterpart, with commands 8 to 15. It ends with the same About item (QuillonAbout,
// 1000) as the document submenu.
const char kBookSubmenu[] =
    "Variables >  (QuillonBook)\n"
    "  List Variable Format Usage  (ListVariableUsageBook, 8)\n"
    "  List Variable Format Usage - Individual  (ListVariableFormatUsageBookIndFiles, 14)\n"
    "  List Variable Format Usage - By Name  (ListVariableFormatUsageBookByFormat, 15)\n"
    "  Delete Unused Variable Formats  (DeleteUnusedVariablesBook, 9)\n"
    "  ----\n"
    "  Create Variable Format List  (CreateVariableListBook, 10)\n"
    "  Remove Non-list Variable Formats  (RemoveNonlistVariablesBook, 11)\n"
    "  ----\n"
    "  Create Rename Document  (CreateRenameDocumentBook, 12)\n"
    "  Rename Variable Formats  (RenameVariablesBook, 13)\n"
    "  ----\n"
    "  About Quillon...  (QuillonAbout, 1000)\n";

// Puts prefix before every line and keeps each newline, so Indented("a\nb\n", "  ") gives "  a\n
// b\n". Every text passed here ends in '\n'.
std::string Indented(const std::string &text, const std::string &prefix) {
  std::string out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    out += prefix + text.substr(start, end - start + 1);
    start = end + 1;
  }
  return out;
}

struct Menus : Plugin {
  // Looks the menu up by name through the host. id starts at 0, so a name that is not found
  // answers 0, as the KWTools check after a kind-2 initialization expects.
  uint32_t Menu(const char *name) {
    uint32_t id = 0;
    FmGetNamedObject(s, 0, FmKindMenu, name, &id);
    return id;
  }
  std::string Shown(const char *name) { return FmDescribeMenu(s, Menu(name)); }
  // A Tools menu the editor already has, holding commands with these labels.
  void ExistingTools(const char *tag, const char *mainMenu, const Strings &labels) {
    uint32_t tools, command;
    FmDefineMenu(s, tag, "Tools", &tools);
    FmAddToMenu(s, Menu(mainMenu), tools);
    for (const std::string &label : labels) {
      FmDefineCommand(s, 500, ("Other" + label).c_str(), label.c_str(), "", &command);
      FmAddToMenu(s, tools, command);
    }
  }
  // The labels of the menu's items, in menu order; comparing them shows where the Variables
  // submenu landed.
  Strings Labels(const char *menu) {
    Strings labels;
    for (uint32_t item : FmMenuItems(s, Menu(menu)))
      labels.push_back(FmGetString(s, 0, item, FmPropMenuItemLabel));
    return labels;
  }
};

// Lists the library's defined dynamic symbols with nm and keeps the text after the last blank of
// each line, which is the name with its newline. Exactly one line must remain, and pclose must
// show that nm succeeded.
TEST_F(Menus, TheLibraryExportsOnlyItsEntryPoint) {
  FILE *nm = popen(("nm -D --defined-only " + std::string(QUILLON_PLUGIN)).c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::string symbols;
  char line[512];
  while (fgets(line, sizeof line, nm)) symbols += strchr(line, ' ') ? strrchr(line, ' ') + 1 : line;
  EXPECT_EQ(pclose(nm), 0);
  EXPECT_EQ(symbols, "F_ApiClientInit\n");
}

// Initialize uses kind 1. With no Tools menus present, both are created new, and the quick menu
// bar holds both of them, document side first.
TEST_F(Menus, BothSubmenusInTheirOrderOnNewToolsMenus) {
  Initialize();
  EXPECT_EQ(Shown("!MakerMainMenu"), "Tools >  (KWTools)\n" + Indented(kDocumentSubmenu, "  "));
  EXPECT_EQ(Shown("!BookMainMenu"), "Tools >  (KWToolsBook)\n" + Indented(kBookSubmenu, "  "));
  EXPECT_EQ(Shown("!QuickMakerMainMenu"), "Tools >  (KWTools)\n" +
                                              Indented(kDocumentSubmenu, "  ") +
                                              "Tools >  (KWToolsBook)\n" +
                                              Indented(kBookSubmenu, "  "));
  // The plug-in asked once to be told of client messages, which the message tests below depend on.
  EXPECT_EQ(FmNotification(s, FmNoteClientMessage), 1);
  // The book side holds the very About command of the document side.
  EXPECT_EQ(FmMenuItems(s, Menu("Quillon")).back(), FmMenuItems(s, Menu("QuillonBook")).back());
}

// Building menus is idempotent. A second kind-1 initialization and a kind-0 one both leave the
// three menu texts exactly as the first one left them.
TEST_F(Menus, AnotherInitializationAddsNothingTwice) {
  Initialize();
  std::string first = Shown("!MakerMainMenu") + Shown("!BookMainMenu") + Shown("!QuickMakerMainMenu");
  Initialize();
  EXPECT_EQ(Shown("!MakerMainMenu") + Shown("!BookMainMenu") + Shown("!QuickMakerMainMenu"), first);
  FmHostInitialize(host, 0);
  EXPECT_EQ(Shown("!MakerMainMenu") + Shown("!BookMainMenu") + Shown("!QuickMakerMainMenu"), first);
}

// Kind 2 alone builds no Tools menu, yet it still registers for client messages.
TEST_F(Menus, OnlyTheFirstKindBuildsMenusEveryKindAsksForMessages) {
  FmHostInitialize(host, 2);
  EXPECT_EQ(Menu("KWTools"), 0u);
  EXPECT_EQ(FmNotification(s, FmNoteClientMessage), 1);
}

// The submenu goes before the first item that was there, whose label sorts
// at or after "Variables" ignoring case; else last.
TEST_F(Menus, TheSubmenuTakesItsPlaceAmongExistingTools) {
  // Worked case: "VARY" against "Variables" ignoring case matches up to 'y' against 'i'. 'y' is
  // later, so VARY sorts after and the submenu goes first. The existing "variables" compares
  // equal, so the submenu goes before it.
  struct Case {
    Strings before, after;
  } cases[] = {
      {{"Alpha", "Zeta"}, {"Alpha", "Variables", "Zeta"}},
      {{"Alpha", "Beta"}, {"Alpha", "Beta", "Variables"}},
      {{"alpha", "variables", "Word Count"}, {"alpha", "Variables", "variables", "Word Count"}},
      {{"VARY", "Vapour"}, {"Variables", "VARY", "Vapour"}},
      {{}, {"Variables"}},
  };
  for (const Case &c : cases) {
    // A fresh session for each case, so no menu from the previous case survives.
    Restart();
    ExistingTools("KWTools", "!MakerMainMenu", c.before);
    ExistingTools("KWToolsBook", "!BookMainMenu", c.before);
    Initialize();
    EXPECT_EQ(Labels("KWTools"), c.after);
    EXPECT_EQ(Labels("KWToolsBook"), c.after);
    // An existing Tools menu is used as it is: not put on the quick menu bar.
    EXPECT_TRUE(FmMenuItems(s, Menu("!QuickMakerMainMenu")).empty());
  }
}

// The About command works by number and by message with nothing open. Both give a note alert.
TEST_F(Menus, TheAboutNoteNeedsNoDocument) {
  Initialize();
  FmHostCommand(host, CommandAbout);
  FmHostMessage(host, "QuillonAbout");
  ASSERT_EQ(FmAlerts(s).size(), 2u);
  for (const FmAlertRecord &alert : FmAlerts(s)) {
    EXPECT_EQ(alert.kind, FmAlertNote);
    // rfind with position 0 is a starts-with test on the name and version lines.
    EXPECT_EQ(alert.text.rfind("Quillon \nVersion 1.0 Build 100 (64-bit)\n", 0), 0u) << alert.text;
    // The search starts at offset 10, past the opening "Quillon \n", so the project text must
    // appear later in the note.
    EXPECT_NE(alert.text.find("Quillon project", 10), std::string::npos);
    EXPECT_NE(alert.text.find("report problems"), std::string::npos);
  }
}

// With only a book active, each document command shows the alert (type alert, kind 2, answer 0, as
// Record writes it) and does nothing more.
TEST_F(Menus, DocumentCommandsWantADocument) {
  Initialize();
  BookOf("/m/Manual.book", {});
  FmBuildActivate(s, FmOpenBooks(s).front());
  for (int32_t command : {CommandRename, CommandListUsage, CommandDeleteUnused,
                          CommandCreateKeepList, CommandRemoveNonlist, CommandReport,
                          CommandCreateRenameTable}) {
    log.clear();
    FmHostCommand(host, command);
    EXPECT_EQ(log, "alert 2 0: Please open a document first.\n") << command;
  }
  // No command opened or created a document.
  EXPECT_TRUE(OpenDocuments().empty());
}

TEST_F(Menus, NumbersOutsideTheTableDoNothing) {
  Initialize();
  OpenDocOf("/m/a.fm", {"A"}, {"A"});
  FmBuildActivate(s, OpenDocuments().front());
  // 0, 16, 999, 1001 and -2 fall outside 1 to 15 and 1000. None of them logs anything or makes a
  // document.
  for (int32_t command : {0, 16, 999, 1001, -2}) FmHostCommand(host, command);
  EXPECT_EQ(log, "");
  EXPECT_EQ(OpenDocuments().size(), 1u);
}

// ---- Messages ------------------------------------------------------------------------------

struct Messages : Plugin {
  // A session where every command leaves its own trace: an active document,
  // a keep list, a rename table and an active book of one file.
  void Scene() {
    // doc uses A but not B, and it holds the system format "*Page Count". The keep list names A,
    // the rename table maps A and C, and the book's chapter uses C but not D. So each command has
    // something of its own to change or report.
    Initialize();
    uint32_t doc = OpenDocOf("/scene/doc.fm", {"A", "B", "*Page Count"}, {"A"});
    uint32_t keep = OpenDocOf("/scene/keep.fm", {}, {});
    FmBuildTable(s, keep, "Format A", {{"Formats to Keep"}, {"A"}});
    uint32_t rename = OpenDocOf("/scene/rename.fm", {}, {});
    FmBuildTable(s, rename, "Format A", {{"Original Name", "New Name"}, {"A", "A2"}, {"C", "C2"}});
    FileOf("/scene/ch.fm", {"C", "D"}, {"C"});
    FmBuildActivate(s, BookOf("/scene/Scene.book", {"/scene/ch.fm"}));
    // The document is activated after the book, which leaves an active document and an active book
    // at once.
    FmBuildActivate(s, doc);
    // Sets the default answer to choice prompts, so a command that asks needs no user.
    FmSetChoiceDefault(s, 1);
    // Setup output is dropped, so a trace holds only what the command did.
    log.clear();
  }
  // Two runs give the same trace only if they showed the same things and left every open document
  // the same.
  std::string Trace() { return log + DescribeAll(); }
  // Each run starts a new session and scene, so traces from different commands can be compared.
  std::string ByMessage(const char *text) {
    Restart();
    Scene();
    FmHostMessage(host, text);
    return Trace();
  }
  std::string ByNumber(int32_t command) {
    Restart();
    Scene();
    FmHostCommand(host, command);
    return Trace();
  }
};

// Message names are not the menu item names: "ListVariableFormatUsage" sends the command that the
// menu calls ListVariableUsage.
TEST_F(Messages, EachNameRunsItsCommand) {
  const std::pair<const char *, int32_t> names[] = {
      {"QuillonAbout", CommandAbout},
      {"ListVariableFormatUsage", CommandListUsage},
      {"ListVariableFormatUsageBook", CommandListUsageBook},
      {"ListVariableFormatUsageBookIndvidual", CommandListUsageBookIndividual},
      {"ListVariableFormatUsageBookByName", CommandListUsageBookByName},
      {"DeleteUnusedVariableFormats", CommandDeleteUnused},
      {"DeleteUnusedVariableFormatsBook", CommandDeleteUnusedBook},
      {"CreateVariableFormatList", CommandCreateKeepList},
      {"CreateConversionDocument", CommandCreateRenameTable},
      {"CreateVariableFormatListBook", CommandCreateKeepListBook},
      {"CreateConversionDocumentBook", CommandCreateRenameTableBook},
      {"RemoveNonlistVariableFormats", CommandRemoveNonlist},
      {"RemoveNonlistVariableFormatsBook", CommandRemoveNonlistBook},
      {"ConvertVariableFormatsDoc", CommandRename},
      {"ConvertVariableFormatsBook", CommandRenameBook},
      {"GenerateVariableFormatsReport", CommandReport},
  };
  // Command 0 runs nothing, so its trace is the scene alone.
  std::string idle = ByNumber(0);
  std::map<std::string, int32_t> seen;
  for (const auto &name : names) {
    std::string trace = ByNumber(name.second);
    EXPECT_EQ(ByMessage(name.first), trace) << name.first;
    EXPECT_NE(trace, idle) << name.first;
    // insert fails on a trace already seen. The message then names the command number that
    // produced it first.
    EXPECT_TRUE(seen.insert({trace, name.second}).second)  // every command leaves its own
        << name.first << " looks like " << seen[trace];
  }
}

// Any change of case, a blank, a suffix, the menu item name, the label or an empty text runs
// nothing. So does "SetDocId 1", which only names a document for a later command.
TEST_F(Messages, ANameThatDiffersInAnyWayRunsNothing) {
  std::string idle = ByNumber(0);
  for (const char *text : {"ListVariableFormatUsageBookIndividual", "listVariableFormatUsage",
                           "ListVariableFormatUsage ", " QuillonAbout", "QuillonAbout2",
                           "ListVariableUsage", "List Variable Format Usage", "", "SetDocId 1"})
    EXPECT_EQ(ByMessage(text), idle) << text;
}

// ---- Naming the target first -------------------------------------------------------------------

struct Pending : Plugin {
  // Ids of the two open documents. SetUp leaves a active.
  uint32_t a = 0, b = 0;
  void SetUp() override {
    Initialize();
    a = OpenDocOf("/p/a.fm", {"A"}, {"A"});
    b = OpenDocOf("/p/b.fm", {"B"}, {"B"});
    FmBuildActivate(s, a);
  }
  // The heading of the usage listing: the document the command ran on.
  std::string ListedFile() {
    std::vector<uint32_t> before = OpenDocuments();
    FmHostMessage(host, "ListVariableFormatUsage");
    std::vector<uint32_t> made = NewDocuments(before);
    if (made.size() != 1) return "";
    std::string text = Describe(made[0]);
    // A heading "[Heading1] b.fm\n..." gives "b.fm": 11 characters are skipped, and the text is
    // cut at the first newline.
    return text.substr(11, text.find('\n') - 11);  // after "[Heading1] "
  }
  void Send(const std::string &text) { FmHostMessage(host, text.c_str()); }
};

TEST_F(Pending, AMessageNamesTheDocumentOfTheNextCommand) {
  // A minus sign in front of b's id.
  const std::string negative = "SetDocId -" + std::to_string(b);
  struct Case {
    std::string message;
    const char *listed;
    std::string console;
  } cases[] = {
      {"SetDocId " + std::to_string(b), "b.fm", ""},
      {"SetDocId    " + std::to_string(b) + "  ", "b.fm", ""},
      {"SetDocId abc", "a.fm", ""},  // no digits: 0, the active document
      {"SetDocId 99999", "", "SetDocId 99999 names no open document; the command was not run.\n"},
      {negative, "", negative + " names no open document; the command was not run.\n"},
      {"SetBookId " + std::to_string(b), "a.fm", ""},  // a document command reads no book id
  };
  for (const Case &c : cases) {
    s->console.clear();
    Send(c.message);
    EXPECT_EQ(ListedFile(), c.listed) << c.message;
    EXPECT_EQ(s->console, c.console) << c.message;
    // The named id applies to one command only. It is cleared even when that command refused to
    // run, so the next listing is of a again.
    EXPECT_EQ(ListedFile(), "a.fm") << c.message;  // cleared by the command that ran
  }
  Send("SetDocId " + std::to_string(b));
  Send("SetDocId");  // no blank: the id stays as it was
  EXPECT_EQ(ListedFile(), "b.fm");
}

// A named document stands in for a missing active one.
TEST_F(Pending, ADocumentCommandWithoutActiveDocumentRunsOnTheNamedOne) {
  FmBuildActivate(s, 0);
  FmSetValue(s, 0, 0, FmPropActiveDoc, FmIdValue(0));
  Send("SetDocId " + std::to_string(b));
  EXPECT_EQ(ListedFile(), "b.fm");
  log.clear();
  // The id is spent, so with no active document the listing again asks for a document.
  EXPECT_EQ(ListedFile(), "");
  EXPECT_EQ(log, "alert 2 0: Please open a document first.\n");
}

TEST_F(Pending, AMessageNamesTheBookOfTheNextCommand) {
  FileOf("/p/one.fm", {"X"}, {"X"});
  FileOf("/p/two.fm", {"Y"}, {"Y"});
  uint32_t one = BookOf("/p/One.book", {"/p/one.fm"});
  uint32_t two = BookOf("/p/Two.book", {"/p/two.fm"});
  FmBuildActivate(s, one);
  std::vector<uint32_t> before = OpenDocuments();
  // A book is named the same way, with SetBookId.
  Send("SetBookId " + std::to_string(two));
  Send("ListVariableFormatUsageBook");
  std::vector<uint32_t> made = NewDocuments(before);
  ASSERT_EQ(made.size(), 1u);
  // The 21 characters are "[Heading1] " (11), "Two.book" (8), the newline and the next line's "[".
  EXPECT_EQ(Describe(made[0]).substr(0, 21), "[Heading1] Two.book\n[");
  log.clear();
  // The id is spent, so this run examines the active book's one.fm and ends with an empty status
  // line.
  Send("ListVariableFormatUsageBook");
  EXPECT_EQ(log, "status 0 0: Examining: one.fm\nstatus 0 0: \n");
  // A document's id is no book's: the command does nothing but say so.
  before = OpenDocuments();
  log.clear();
  // a is a document, not a book. The console text ends in its own newline, and Record adds one
  // more.
  Send("SetBookId " + std::to_string(a));
  Send("ListVariableFormatUsageBook");
  EXPECT_TRUE(NewDocuments(before).empty());
  EXPECT_EQ(log, "console 0 0: SetBookId " + std::to_string(a) +
                     " names no open book; the command was not run.\n\n");
}

}  // namespace
