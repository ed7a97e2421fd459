// quillon-run: loads the plug-in library into the offline host as the editor
// does, runs commands and prints what a user would see.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/builder.h"
#include "host/face.h"
#include "host/mifdoc.h"
#include "host/paths.h"
#include "runner/samples.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

const char kUsage[] =
    "Usage: quillon-run [options] [FILE ...]\n"
    "\n"
    "Loads the Quillon plug-in library into the offline host (a stand-in for\n"
    "the editor), opens the files given, runs the commands named with --run in\n"
    "order, and prints what a user would see: the menus the plug-in installed,\n"
    "every alert and list box with the answer given, the status-line progress\n"
    "of book walks, console lines, the files saved, and every output document\n"
    "(paragraphs as \"[Format] text\" lines, tables as grids). Text is printed\n"
    "as UTF-8 whatever the file's MIF version.\n"
    "\n"
    "Each FILE is a MIF document or book (File > Save As, MIF format),\n"
    "recognised by its first statement whatever its name. A book names its\n"
    "chapters as FrameMaker documents (ch1.fm); each is read from that file\n"
    "when it is MIF, and otherwise from the MIF file saved beside it (ch1.mif).\n"
    "The first document given becomes the active document, the first book the\n"
    "active book. A binary FrameMaker file must be saved as MIF first.\n"
    "\n"
    "With no FILE, an embedded sample is used: the book Manual.book (three\n"
    "chapters in a group and a loose appendix, with user and system variable\n"
    "formats, some used and some only defined, names that differ only in case,\n"
    "a name with an accent, variables on a master page and in a table), and\n"
    "the keep-list document keep.fm. The book is the active book and its first\n"
    "chapter the active document.\n"
    "\n"
    "Options:\n"
    "  --plugin PATH   the plug-in library (default: the one this build made)\n"
    "  --run COMMAND   run a command: a menu label (\"List Variable Format Usage\";\n"
    "                  \"book:\" before it picks the book window's menu, which is\n"
    "                  otherwise searched after the document window's) or an\n"
    "                  inter-client message name (\"ListVariableFormatUsageBook\").\n"
    "                  May be given many times.\n"
    "  --yes           answer every confirmation with OK (the default)\n"
    "  --no            answer every confirmation with Cancel\n"
    "  --choose N      pick item N (from 0) in every list box (default 0)\n"
    "  --cancel        cancel every list box\n"
    "  --no-menus      do not print the menus\n"
    "  --write         write changed files back: every document the plug-in\n"
    "                  saves, and when the commands are done every document\n"
    "                  still open with changes, goes back as MIF to the file it\n"
    "                  was read from (through a temporary file beside it, so a\n"
    "                  failure leaves the file as it was). Without --write\n"
    "                  nothing on disk changes: saves stay in the host's memory.\n"
    "  --out DIR       write the documents the commands create (listings,\n"
    "                  reports, keep lists, rename tables) to DIR as MIF files,\n"
    "                  one per document, named by the command's place in the run\n"
    "                  and its name: 01-list-variable-format-usage.mif\n"
    "  --host-dir DIR  the editor's folder, holding icu_data and KWOutput.fm\n"
    "                  (default: the build folder)\n"
    "  --help          this text\n"
    "\n"
    "Exit status: 0 when every command was delivered; 1 for bad options or a\n"
    "file that cannot be read (nothing is written then); 2 when the library\n"
    "cannot be loaded or lacks F_ApiClientInit; 3 when F_ApiClientInit answers\n"
    "non-zero; 4 when a command is no menu label and the plug-in has not asked\n"
    "for inter-client messages; 5 when a file could not be written.\n";

const char kSampleFolder[] = "/quillon-samples";

struct Options {
  std::string plugin = QUILLON_DEFAULT_PLUGIN;
  std::string hostDirectory = QUILLON_HOST_DIRECTORY;
  std::vector<std::string> files, commands;
  int32_t alertAnswer = 0;
  int32_t choice = 0;
  std::string out;  // --out: the folder for output documents
  bool menus = true;
  bool write = false;
};

// ---- What the user sees ---------------------------------------------------------

// Model text is in the process encoding; the terminal takes UTF-8.
std::string Utf8(const std::string &text) {
  for (unsigned char c : text) {
    if (c < 0x80) continue;
    char *converted = ProcessEncodingToUtf8(text.c_str());
    std::string result = converted ? converted : text;
    MemFree(converted);
    return result;
  }
  return text;
}

std::string Indent(const std::string &text, const char *prefix) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += prefix + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}

struct Screen {
  FmSession *session;
  std::string consoleLine;
  bool saveFailed;
};

void FlushConsole(Screen *screen) {
  if (screen->consoleLine.empty()) return;
  printf("  [console] %s\n", Utf8(screen->consoleLine).c_str());
  screen->consoleLine.clear();
}

void ShowEvent(void *context, const FmEvent &e) {
  Screen *screen = static_cast<Screen *>(context);
  static const char *const kKinds[] = {"Alert", "Confirm", "Note", "Warning"};
  switch (e.type) {
    case EventAlert: {
      const char *kind = e.kind >= 1 && e.kind <= 3 ? kKinds[e.kind] : kKinds[0];
      printf("  [%s]\n%s", kind, Indent(Utf8(*e.text), "    | ").c_str());
      if (e.kind == FmAlertConfirm) printf("    -> %s\n", e.answer ? "Cancel" : "OK");
      break;
    }
    case EventChoice: {
      const FmChoiceRecord &c = FmChoices(screen->session).back();
      printf("  [List] %s:", Utf8(c.title).c_str());
      for (size_t i = 0; i < c.items.size(); i++) printf(" %zu) %s", i, Utf8(c.items[i]).c_str());
      if (e.answer)
        printf("\n    -> cancelled\n");
      else
        printf("\n    -> %d) %s\n", e.kind, Utf8(c.items[e.kind]).c_str());
      break;
    }
    case EventStatusLine:
      printf("  [status] %s\n", e.text->empty() ? "(cleared)" : Utf8(*e.text).c_str());
      break;
    case EventConsole:
      for (char c : *e.text) {
        if (c == '\n')
          FlushConsole(screen);
        else
          screen->consoleLine += c;
      }
      break;
    case EventSaved:
      printf("  [saved] %s\n", e.text->c_str());
      break;
    case EventOpenFailed:
      printf("  [cannot open] %s\n", e.text->c_str());
      break;
    case EventSaveFailed:
      printf("  [not saved] %s\n", e.text->c_str());
      screen->saveFailed = true;
      break;
  }
  fflush(stdout);
}

void ShowMenus(FmSession *s) {
  printf("Menus:\n");
  for (const char *name : FmMainMenus) {
    uint32_t menu;
    if (FmGetNamedObject(s, 0, FmKindMenu, name, &menu) || FmMenuItems(s, menu).empty()) continue;
    printf("  %s\n%s", name, Indent(FmDescribeMenu(s, menu), "    ").c_str());
  }
}

bool Contains(const std::vector<uint32_t> &list, uint32_t id) {
  for (uint32_t x : list)
    if (x == id) return true;
  return false;
}

// New documents are the command's output, and are answered; documents it
// changed are named.
std::vector<uint32_t> ShowResults(FmSession *s, const std::vector<uint32_t> &before,
                                  const std::vector<bool> &modifiedBefore) {
  std::vector<uint32_t> made;
  for (uint32_t d : FmOpenDocuments(s)) {
    std::string path = FmGetString(s, 0, d, FmPropName);
    std::string name = path.empty() ? "Untitled" : FmPathBaseName(path);
    if (!Contains(before, d)) {
      printf("  Output document %s:\n%s", name.c_str(),
             Indent(Utf8(FmDescribeDocument(s, d)), "    ").c_str());
      made.push_back(d);
      continue;
    }
    for (size_t i = 0; i < before.size(); i++)
      if (before[i] == d && FmIsModified(s, d) && !modifiedBefore[i])
        printf("  Changed, not saved: %s\n%s", name.c_str(),
               Indent(Utf8(FmDescribeDocument(s, d)), "    ").c_str());
  }
  return made;
}

// ---- Files written ------------------------------------------------------------------

int AppendTo(void *context, const char *data, size_t size) {
  static_cast<std::string *>(context)->append(data, size);
  return 1;
}

// "01-list-variable-format-usage": the command's place in the run and its
// name, in lower case with a dash for every run of other characters.
std::string OutputName(int number, const std::string &command, size_t part) {
  char prefix[16];
  snprintf(prefix, sizeof prefix, "%02d-", number);
  std::string name = prefix;
  for (char c : command) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      name += c;
    else if (c >= 'A' && c <= 'Z')
      name += (char)(c - 'A' + 'a');
    else if (name.back() != '-')
      name += '-';
  }
  while (name.back() == '-') name.pop_back();
  if (part > 0) name += "-" + std::to_string(part + 1);
  return name + ".mif";
}

// Writes the documents a command made to the --out folder.
bool WriteOutputs(FmSession *s, const std::string &folder, int number, const std::string &command,
                  const std::vector<uint32_t> &made) {
  bool ok = true;
  for (size_t i = 0; i < made.size(); i++) {
    std::string path = (std::filesystem::path(folder) / OutputName(number, command, i)).string();
    std::string bytes;
    bool written = FmMifWriteDocument(s, made[i], AppendTo, &bytes) &&
                   FmWriteNativeFile(path.c_str(), bytes);
    printf("  [%s] %s\n", written ? "written" : "not written", path.c_str());
    ok = ok && written;
  }
  return ok;
}

// With --write, the documents still open with changes go back to their files.
bool WriteBackChanged(FmSession *s) {
  bool ok = true;
  for (uint32_t d : FmOpenDocuments(s)) {
    uint32_t saved;
    if (FmIsModified(s, d) && !FmFindDoc(s, d)->data->source.empty())
      ok = FmSave(s, d, "", &saved) == FmOk && ok;
  }
  return ok;
}

// ---- Commands ---------------------------------------------------------------------

int32_t CommandOfLabel(FmSession *s, std::string label) {
  bool book = label.compare(0, 5, "book:") == 0;
  if (book) label.erase(0, 5);
  uint32_t docMenu, bookMenu;
  FmGetNamedObject(s, 0, FmKindMenu, "!MakerMainMenu", &docMenu);
  FmGetNamedObject(s, 0, FmKindMenu, "!BookMainMenu", &bookMenu);
  int32_t found = book ? -1 : FmCommandOfLabel(s, docMenu, label.c_str());
  return found >= 0 ? found : FmCommandOfLabel(s, bookMenu, label.c_str());
}

// Runs the command; 0, or the exit status its failure gives.
int RunCommand(FmHost *host, Screen *screen, const Options &options, int number,
               const std::string &command) {
  FmSession *s = FmHostSession(host);
  printf("\n== %s\n", command.c_str());
  std::vector<uint32_t> before = FmOpenDocuments(s);
  std::vector<bool> modified;
  for (uint32_t d : before) modified.push_back(FmIsModified(s, d));
  int32_t found = CommandOfLabel(s, command);
  HRESULT result = found >= 0 ? FmHostCommand(host, found) : FmHostMessage(host, command.c_str());
  FlushConsole(screen);
  if (FAILED(result)) {
    fprintf(stderr, "quillon-run: \"%s\" is no menu label, and the plug-in takes no messages\n",
            command.c_str());
    return 4;
  }
  std::vector<uint32_t> made = ShowResults(s, before, modified);
  if (!options.out.empty() && !WriteOutputs(s, options.out, number, command, made)) return 5;
  return 0;
}

// ---- Documents --------------------------------------------------------------------

bool OpenGiven(FmSession *s, const std::string &path, uint32_t *out) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  std::string native = error ? path : full.lexically_normal().string();
  std::string client = FmPathToClient(native.c_str());
  if (FmOpen(s, client.c_str(), out) == FmOk) return true;
  fprintf(stderr, "quillon-run: %s\n", FmLastOpenError(s).c_str());
  return false;
}

// The first document opened becomes the active document, the first book the
// active book.
void Activate(FmSession *s, uint32_t id) {
  if (!(FmIsBook(s, id) ? FmActiveBook(s) : FmActiveDocument(s))) FmBuildActivate(s, id);
}

bool OpenFiles(FmSession *s, const Options &options) {
  if (!options.files.empty()) {
    for (const std::string &path : options.files) {
      uint32_t id;
      if (!OpenGiven(s, path, &id)) return false;
      Activate(s, id);
    }
    return true;
  }
  for (const FmSampleFile *f = FmSampleFiles; f->name; f++)
    FmBuildFileText(s, (std::string(kSampleFolder) + "/" + f->name).c_str(), f->contents);
  for (const char *name : {"Manual.book", "ch1-intro.fm", "keep.fm"}) {
    uint32_t id;
    std::string client = FmPathToClient((std::string(kSampleFolder) + "/" + name).c_str());
    if (FmOpen(s, client.c_str(), &id)) {
      fprintf(stderr, "quillon-run: sample %s\n", FmLastOpenError(s).c_str());
      return false;
    }
    Activate(s, id);
  }
  return true;
}

void ShowSession(FmSession *s) {
  printf("Open:");
  for (uint32_t b : FmOpenBooks(s))
    printf(" %s%s", FmPathBaseName(FmGetString(s, 0, b, FmPropName)).c_str(),
           b == FmActiveBook(s) ? " (active book)" : "");
  for (uint32_t d : FmOpenDocuments(s))
    printf(" %s%s", FmPathBaseName(FmGetString(s, 0, d, FmPropName)).c_str(),
           d == FmActiveDocument(s) ? " (active document)" : "");
  printf("\n");
}

// ---- Options ----------------------------------------------------------------------

bool ParseNumber(const char *text, int32_t *out) {
  char *end;
  long value = strtol(text, &end, 10);
  if (!*text || *end || value < 0 || value > INT32_MAX) return false;
  *out = (int32_t)value;
  return true;
}

// 0 to go on, otherwise the exit status (-1: help shown, exit 0).
int ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      fputs(kUsage, stdout);
      return -1;
    } else if (a == "--plugin" && hasValue) {
      o->plugin = argv[++i];
    } else if (a == "--host-dir" && hasValue) {
      o->hostDirectory = argv[++i];
    } else if (a == "--run" && hasValue) {
      o->commands.push_back(argv[++i]);
    } else if (a == "--yes" || a == "--no") {
      o->alertAnswer = a == "--yes" ? 0 : 1;
    } else if (a == "--choose" && hasValue && ParseNumber(argv[i + 1], &o->choice)) {
      i++;
    } else if (a == "--cancel") {
      o->choice = -1;
    } else if (a == "--no-menus") {
      o->menus = false;
    } else if (a == "--write") {
      o->write = true;
    } else if (a == "--out" && hasValue) {
      o->out = argv[++i];
    } else if (a.compare(0, 2, "--") == 0) {
      fprintf(stderr, "quillon-run: unknown or incomplete option %s (see --help)\n", a.c_str());
      return 1;
    } else {
      o->files.push_back(a);
    }
  }
  return 0;
}

int Run(const Options &options) {
  FmSession *s = FmSessionNew(options.hostDirectory.c_str());
  Screen screen{s, std::string(), false};
  FmSessionUseDisk(s, true, options.write);
  if (!options.out.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.out, error);
  }
  FmSetAlertDefault(s, options.alertAnswer);
  FmSetChoiceDefault(s, options.choice);
  if (!OpenFiles(s, options)) {
    FmSessionFree(s);
    return 1;
  }
  FmSessionOnEvent(s, ShowEvent, &screen);
  FmHost *host = FmHostNew(s);
  FmClientLibrary library;
  std::string message;
  int status = 0;
  if (!FmHostLoadClient(host, options.plugin.c_str(), &library, &message)) {
    fprintf(stderr, "quillon-run: %s\n", message.c_str());
    status = library.module ? 3 : 2;
  } else {
    printf("Plug-in: %s\n", options.plugin.c_str());
    for (auto &entry : FmHostRegistration(host))
      if (entry.first == 2) printf("Registered as: %s\n", entry.second.c_str());
    ShowSession(s);
    FmHostInitialize(host, 1);
    if (options.menus) ShowMenus(s);
    int number = 0;
    for (const std::string &command : options.commands) {
      int failed = RunCommand(host, &screen, options, ++number, command);
      if (failed && !status) status = failed;
    }
    if (options.write && !WriteBackChanged(s) && !status) status = 5;
    if (screen.saveFailed && !status) status = 5;
  }
  FmHostFree(host);  // the plug-in's sink goes first: its code is in the library
  FmHostUnloadClient(&library);
  FmSessionFree(s);
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  int status = ParseOptions(argc, argv, &options);
  if (status) return status < 0 ? 0 : status;
  return Run(options);
}
