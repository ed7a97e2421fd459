// quillon-run: loads the plug-in library into the offline host as the editor
// does, runs commands and prints what a user would see.
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/builder.h"
#include "host/face.h"
#include "host/mifdoc.h"
#include "host/paths.h"
#include "platform/win32.h"
#include "runner/samples.h"
#include "util/encoding.h"
#include "util/icu.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

typedef nlohmann::ordered_json Json;

const char kUsage[] =
    "Usage: quillon-run [options] [FILE ...]\n"
    "       quillon-run --check FILE ...\n"
    "\n"
    "Loads the Quillon plug-in library into the offline host (a stand-in for\n"
    "the editor), opens the files given, runs the commands named with --run and\n"
    "the messages given with --message in order, and prints what a user would\n"
    "see: the menus the plug-in installed, every alert and list box with the\n"
    "answer given, the status-line progress of book walks, console lines, the\n"
    "files saved, and every output document (paragraphs as \"[Format] text\"\n"
    "lines, tables as grids). Text is printed as UTF-8 whatever the file's MIF\n"
    "version.\n"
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
    "  --run LABEL     run the menu command with this label, as the plug-in\n"
    "                  installed it (\"List Variable Format Usage\"); \"book:\"\n"
    "                  before it picks the book window's menu, which is\n"
    "                  otherwise searched after the document window's. A label\n"
    "                  that is not in the menus stops the run before anything\n"
    "                  runs. May be given many times.\n"
    "  --message TEXT  send TEXT to the plug-in as an inter-client message\n"
    "                  (\"ListVariableFormatUsageBook\", \"SetDocId 12\"). May be\n"
    "                  given many times, mixed with --run.\n"
    "  --check         list the unused user variable formats of each FILE (a\n"
    "                  book: over all its files), one line each as\n"
    "                  FILE: unused variable format \"NAME\"; changes nothing\n"
    "  --json          print one JSON document instead of the text\n"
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
    "  --plugin PATH   the plug-in library (default: the one this build made)\n"
    "  --host-dir DIR  the editor's folder, holding icu_data and KWOutput.fm\n"
    "                  (default: the build folder)\n"
    "  --version       the runner's version and the plug-in's\n"
    "  --help          this text\n"
    "\n"
    "Exit status:\n"
    "  0  every command and message was delivered; --check: no unused format\n"
    "  1  bad options, a file that cannot be read, or an --out folder that\n"
    "     cannot be written: nothing is run and nothing written;\n"
    "     --check: an unused format was found\n"
    "  2  the plug-in library cannot be loaded or lacks F_ApiClientInit;\n"
    "     --check: any error\n"
    "  3  F_ApiClientInit answered non-zero\n"
    "  4  a --run label that is not in the menus, or a --message while the\n"
    "     plug-in takes no messages: nothing is run\n"
    "  5  a file could not be written\n";

const char kSampleFolder[] = "/quillon-samples";

// One --run or --message, in the order given.
struct Step {
  bool message;
  std::string text;
  int32_t command;  // --run: the command the label names, once the menus are there
};

struct Options {
  std::string plugin = QUILLON_DEFAULT_PLUGIN;
  std::string hostDirectory = QUILLON_HOST_DIRECTORY;
  std::vector<std::string> files;
  std::vector<Step> steps;
  int32_t alertAnswer = 0;
  int32_t choice = 0;
  std::string out;  // --out: the folder for output documents
  bool menus = true;
  bool write = false;
  bool json = false;
  bool check = false;
  bool version = false;
};

void Fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// One line on standard error, as compilers and version control tools say it.
void Fail(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  fputs("quillon-run: ", stderr);
  vfprintf(stderr, format, arguments);
  fputc('\n', stderr);
  va_end(arguments);
}

// ---- ICU's locale --------------------------------------------------------------

// ICU reads its default locale from the environment by rules of its own that
// turn an unset environment or "C" into a locale that sorts capitals first.
// The runner sets it: the locale the environment names when ICU knows it,
// otherwise en_US, so that listings sort the same on every machine.
void SetCollationLocale() {
  for (const char *variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char *value = getenv(variable);
    if (!value || !*value) continue;
    std::string name(value, strcspn(value, ".@"));
    if (name != "C" && name != "POSIX" && IcuSetDefaultLocale(value)) return;
    break;
  }
  IcuSetDefaultLocale("en_US");
}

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

// Where events go: printed as they happen, or into the current command's
// record with --json.
struct Screen {
  FmSession *session;
  std::string consoleLine;
  bool saveFailed;
  Json *record;  // --json: the command running; null prints
};

const char *AlertKindName(int32_t kind) {
  static const char *const kKinds[] = {"Alert", "Confirm", "Note", "Warning"};
  return kind >= 1 && kind <= 3 ? kKinds[kind] : kKinds[0];
}

void FlushConsole(Screen *screen) {
  if (screen->consoleLine.empty()) return;
  if (screen->record)
    (*screen->record)["console"].push_back(Utf8(screen->consoleLine));
  else
    printf("  [console] %s\n", Utf8(screen->consoleLine).c_str());
  screen->consoleLine.clear();
}

void RecordEvent(Screen *screen, const FmEvent &e) {
  Json &r = *screen->record;
  switch (e.type) {
    case EventAlert:
      r["alerts"].push_back({{"kind", AlertKindName(e.kind)},
                             {"text", Utf8(*e.text)},
                             {"answer", e.kind != FmAlertConfirm ? "OK"
                                        : e.answer               ? "Cancel"
                                                                 : "OK"}});
      break;
    case EventChoice: {
      const FmChoiceRecord &c = FmChoices(screen->session).back();
      Json items = Json::array();
      for (const std::string &item : c.items) items.push_back(Utf8(item));
      r["lists"].push_back({{"title", Utf8(c.title)},
                            {"items", items},
                            {"answer", e.answer ? Json("cancelled") : Json(e.kind)}});
      break;
    }
    case EventStatusLine:
      r["status"].push_back(Utf8(*e.text));
      break;
    case EventConsole:
      break;  // gathered into lines by the caller
    case EventSaved:
      r["saved"].push_back(*e.text);
      break;
    case EventOpenFailed:
      r["notOpened"].push_back(Utf8(*e.text));
      break;
    case EventSaveFailed:
      r["notSaved"].push_back(Utf8(*e.text));
      break;
  }
}

void PrintEvent(Screen *screen, const FmEvent &e) {
  switch (e.type) {
    case EventAlert:
      printf("  [%s]\n%s", AlertKindName(e.kind), Indent(Utf8(*e.text), "    | ").c_str());
      if (e.kind == FmAlertConfirm) printf("    -> %s\n", e.answer ? "Cancel" : "OK");
      break;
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
      break;
    case EventSaved:
      printf("  [saved] %s\n", e.text->c_str());
      break;
    case EventOpenFailed:
      printf("  [cannot open] %s\n", e.text->c_str());
      break;
    case EventSaveFailed:
      printf("  [not saved] %s\n", e.text->c_str());
      break;
  }
  fflush(stdout);
}

void ShowEvent(void *context, const FmEvent &e) {
  Screen *screen = static_cast<Screen *>(context);
  if (e.type == EventSaveFailed) screen->saveFailed = true;
  if (e.type == EventConsole) {
    for (char c : *e.text) {
      if (c == '\n')
        FlushConsole(screen);
      else
        screen->consoleLine += c;
    }
    return;
  }
  if (screen->record)
    RecordEvent(screen, e);
  else
    PrintEvent(screen, e);
}

// ---- Menus ------------------------------------------------------------------------

Json MenuJson(FmSession *s, uint32_t menu, int depth) {
  Json items = Json::array();
  FmObject *m = FmFind(s, menu);
  if (!m || depth > 32) return items;
  for (uint32_t id : m->more->items) {
    FmObject *i = FmFind(s, id);
    if (i->type == ObjSeparator)
      items.push_back({{"separator", i->name}});
    else if (i->type == ObjCommand)
      items.push_back(
          {{"label", Utf8(i->more->label)}, {"tag", i->name}, {"command", i->commandNumber}});
    else
      items.push_back({{"label", Utf8(i->more->label)},
                       {"tag", i->name},
                       {"items", MenuJson(s, id, depth + 1)}});
  }
  return items;
}

void ShowMenus(FmSession *s, Json *json) {
  if (!json) printf("Menus:\n");
  for (const char *name : FmMainMenus) {
    uint32_t menu;
    if (FmGetNamedObject(s, 0, FmKindMenu, name, &menu) || FmMenuItems(s, menu).empty()) continue;
    if (json)
      (*json)[name] = MenuJson(s, menu, 0);
    else
      printf("  %s\n%s", name, Indent(FmDescribeMenu(s, menu), "    ").c_str());
  }
}

// Every command label of a menu and its submenus, with a prefix.
void CollectLabels(FmSession *s, uint32_t menu, const std::string &prefix, int depth,
                   std::vector<std::string> *out) {
  FmObject *m = FmFind(s, menu);
  if (!m || depth > 32) return;
  for (uint32_t id : m->more->items) {
    FmObject *i = FmFind(s, id);
    if (i->type == ObjMenu) CollectLabels(s, id, prefix, depth + 1, out);
    if (i->type != ObjCommand) continue;
    std::string label = prefix + i->more->label;
    bool known = false;
    for (const std::string &l : *out) known = known || l == label;
    if (!known) out->push_back(label);
  }
}

int32_t CommandOfLabel(FmSession *s, std::string label) {
  bool book = label.compare(0, 5, "book:") == 0;
  if (book) label.erase(0, 5);
  uint32_t docMenu, bookMenu;
  FmGetNamedObject(s, 0, FmKindMenu, "!MakerMainMenu", &docMenu);
  FmGetNamedObject(s, 0, FmKindMenu, "!BookMainMenu", &bookMenu);
  int32_t found = book ? -1 : FmCommandOfLabel(s, docMenu, label.c_str());
  return found >= 0 ? found : FmCommandOfLabel(s, bookMenu, label.c_str());
}

// Edit distance, ignoring ASCII case.
size_t Distance(const std::string &a, const std::string &b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); j++) {
      size_t above = row[j];
      bool same = tolower((unsigned char)a[i - 1]) == tolower((unsigned char)b[j - 1]);
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "; did you mean "A" or "B"?": the labels nearest to the one given.
std::string Suggestion(FmSession *s, const std::string &label) {
  std::vector<std::string> labels;
  uint32_t menu;
  if (!FmGetNamedObject(s, 0, FmKindMenu, "!MakerMainMenu", &menu))
    CollectLabels(s, menu, "", 0, &labels);
  if (!FmGetNamedObject(s, 0, FmKindMenu, "!BookMainMenu", &menu))
    CollectLabels(s, menu, "book:", 0, &labels);
  if (labels.empty()) return " (the plug-in added no menu commands)";
  size_t best = SIZE_MAX;
  for (const std::string &l : labels) best = std::min(best, Distance(label, l));
  std::vector<std::string> nearest;
  for (const std::string &l : labels)
    if (Distance(label, l) == best && nearest.size() < 3) nearest.push_back(l);
  std::string out = "; did you mean ";
  for (size_t i = 0; i < nearest.size(); i++) {
    if (i) out += i + 1 == nearest.size() ? " or " : ", ";
    out += "\"" + Utf8(nearest[i]) + "\"";
  }
  return out + "?";
}

// Finds the command of every --run and makes sure messages are taken; 0, or
// 4 with the reason said, before anything runs.
int ResolveSteps(FmSession *s, std::vector<Step> *steps) {
  for (Step &step : *steps) {
    if (step.message) {
      if (FmNotification(s, FmNoteClientMessage)) continue;
      Fail("cannot send the message \"%s\": the plug-in takes no inter-client messages",
           step.text.c_str());
      return 4;
    }
    step.command = CommandOfLabel(s, step.text);
    if (step.command >= 0) continue;
    Fail("\"%s\" is not in the menus%s", step.text.c_str(), Suggestion(s, step.text).c_str());
    return 4;
  }
  return 0;
}

// ---- Documents shown ----------------------------------------------------------------

bool Contains(const std::vector<uint32_t> &list, uint32_t id) {
  for (uint32_t x : list)
    if (x == id) return true;
  return false;
}

// A paragraph's text as the text output shows it: variables as <Name>,
// tables as [table].
std::string ParagraphText(FmSession *s, uint32_t doc, uint32_t paragraph) {
  std::vector<FmTextItem> items;
  FmTextRange range{{paragraph, 0}, {paragraph, FmOffsetEnd}};
  FmGetText(s, doc, range, FmTextItemString | FmTextItemVariable | FmTextItemTableAnchor, &items);
  std::string out;
  for (const FmTextItem &item : items) {
    if (item.type == FmTextItemString)
      out += item.text;
    else if (item.type == FmTextItemVariable)
      out += "<" +
             FmGetString(s, doc, FmGetId(s, doc, item.object, FmPropVariableFormat), FmPropName) +
             ">";
    else
      out += "[table]";
  }
  return Utf8(out);
}

Json TableJson(FmSession *s, uint32_t doc, FmObject *table) {
  Json rows = Json::array();
  for (uint32_t r = table->children.first; r; r = FmFind(s, r)->next) {
    Json cells = Json::array();
    for (uint32_t c = FmFind(s, r)->children.first; c; c = FmFind(s, c)->next) {
      std::string text;
      uint32_t first = FmFind(s, c)->children.first;
      for (uint32_t p = first; p; p = FmFind(s, p)->next)
        text += (p == first ? "" : " / ") + ParagraphText(s, doc, p);
      cells.push_back(text);
    }
    rows.push_back(cells);
  }
  return {{"format", Utf8(table->name)}, {"rows", rows}};
}

Json DocumentJson(FmSession *s, uint32_t doc, const std::string &name) {
  Json paragraphs = Json::array();
  FmObject *d = FmFindDoc(s, doc);
  for (uint32_t frame = FmFind(s, d->data->mainFlow)->children.first; frame;
       frame = FmFind(s, frame)->next) {
    for (uint32_t id = FmFind(s, frame)->children.first; id; id = FmFind(s, id)->next) {
      FmObject *p = FmFind(s, id);
      Json paragraph = {{"format", Utf8(p->name)}, {"text", ParagraphText(s, doc, id)}};
      for (uint32_t anchor : p->content.anchors) {
        FmObject *o = FmFind(s, anchor);
        if (o->type == ObjTable) paragraph["tables"].push_back(TableJson(s, doc, o));
      }
      paragraphs.push_back(paragraph);
    }
  }
  return {{"name", Utf8(name)}, {"paragraphs", paragraphs}};
}

std::string DocumentName(FmSession *s, uint32_t doc) {
  std::string path = FmGetString(s, 0, doc, FmPropName);
  return path.empty() ? "Untitled" : FmPathBaseName(path);
}

// New documents are the command's output, and are answered; documents it
// changed are named.
std::vector<uint32_t> ShowResults(FmSession *s, Json *record, const std::vector<uint32_t> &before,
                                  const std::vector<bool> &modifiedBefore) {
  std::vector<uint32_t> made;
  for (uint32_t d : FmOpenDocuments(s)) {
    std::string name = DocumentName(s, d);
    bool changed = false;
    for (size_t i = 0; i < before.size(); i++)
      changed = changed || (before[i] == d && FmIsModified(s, d) && !modifiedBefore[i]);
    if (Contains(before, d) && !changed) continue;
    if (!Contains(before, d)) made.push_back(d);
    if (record)
      (*record)[changed ? "changed" : "documents"].push_back(DocumentJson(s, d, name));
    else
      printf("  %s %s%s\n%s", changed ? "Changed, not saved:" : "Output document", name.c_str(),
             changed ? "" : ":", Indent(Utf8(FmDescribeDocument(s, d)), "    ").c_str());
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
bool WriteOutputs(FmSession *s, Json *record, const std::string &folder, int number,
                  const std::string &command, const std::vector<uint32_t> &made) {
  bool ok = true;
  for (size_t i = 0; i < made.size(); i++) {
    std::string path = (std::filesystem::path(folder) / OutputName(number, command, i)).string();
    std::string bytes;
    bool written =
        FmMifWriteDocument(s, made[i], AppendTo, &bytes) && FmWriteNativeFile(path.c_str(), bytes);
    if (record)
      (*record)[written ? "written" : "notWritten"].push_back(path);
    else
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

// The --out folder, made when missing and tried with a file; false, said, when
// it cannot take the documents.
bool PrepareOut(const std::string &folder) {
  std::error_code error;
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
    Fail("--out %s: is a file, not a folder", folder.c_str());
    return false;
  }
  std::filesystem::create_directories(folder, error);
  if (error) {
    Fail("--out %s: cannot make the folder (%s)", folder.c_str(), error.message().c_str());
    return false;
  }
  std::string probe = (std::filesystem::path(folder) / ".quillon-run-probe").string();
  FILE *file = fopen(probe.c_str(), "wb");
  if (!file) {
    Fail("--out %s: cannot write in the folder (%s)", folder.c_str(), strerror(errno));
    return false;
  }
  fclose(file);
  remove(probe.c_str());
  return true;
}

// ---- Commands ---------------------------------------------------------------------

Json NewRecord(const Step &step) {
  Json r = {{step.message ? "message" : "run", step.text}};
  for (const char *key : {"alerts", "lists", "status", "console", "saved", "notSaved", "notOpened",
                          "documents", "changed", "written", "notWritten"})
    r[key] = Json::array();
  return r;
}

// Runs a command or sends a message; 0, or the exit status its failure gives.
int RunStep(FmHost *host, Screen *screen, const Options &options, int number, const Step &step,
            Json *record) {
  FmSession *s = FmHostSession(host);
  if (!record) printf("\n== %s\n", step.text.c_str());
  screen->record = record;
  std::vector<uint32_t> before = FmOpenDocuments(s);
  std::vector<bool> modified;
  for (uint32_t d : before) modified.push_back(FmIsModified(s, d));
  HRESULT result =
      step.message ? FmHostMessage(host, step.text.c_str()) : FmHostCommand(host, step.command);
  FlushConsole(screen);
  screen->record = nullptr;
  if (FAILED(result)) {
    Fail("\"%s\" was not delivered: the plug-in answered 0x%08x", step.text.c_str(),
         (unsigned)result);
    return 4;
  }
  std::vector<uint32_t> made = ShowResults(s, record, before, modified);
  if (!options.out.empty() && !WriteOutputs(s, record, options.out, number, step.text, made))
    return 5;
  return 0;
}

// ---- Files given ----------------------------------------------------------------------

// Says what is wrong with a FILE before the host tries it: a folder, or a
// file that is there but cannot be read. The host says the rest.
bool Readable(const std::string &path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    Fail("%s: is a folder, not a MIF file", path.c_str());
    return false;
  }
  if (!std::filesystem::exists(path, error)) return true;
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) {
    Fail("%s: cannot be read (%s)", path.c_str(), strerror(errno));
    return false;
  }
  fclose(file);
  return true;
}

bool OpenGiven(FmSession *s, const std::string &path, uint32_t *out) {
  if (!Readable(path)) return false;
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  std::string native = error ? path : full.lexically_normal().string();
  std::string client = FmPathToClient(native.c_str());
  if (FmOpen(s, client.c_str(), out) == FmOk) return true;
  Fail("%s", FmLastOpenError(s).c_str());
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
      Fail("sample %s", FmLastOpenError(s).c_str());
      return false;
    }
    Activate(s, id);
  }
  return true;
}

void ShowSession(FmSession *s, Json *json) {
  if (json) (*json)["open"] = Json::array();
  if (!json) printf("Open:");
  for (uint32_t b : FmOpenBooks(s)) {
    std::string name = FmPathBaseName(FmGetString(s, 0, b, FmPropName));
    if (json)
      (*json)["open"].push_back({{"name", name}, {"book", true}, {"active", b == FmActiveBook(s)}});
    else
      printf(" %s%s", name.c_str(), b == FmActiveBook(s) ? " (active book)" : "");
  }
  for (uint32_t d : FmOpenDocuments(s)) {
    std::string name = FmPathBaseName(FmGetString(s, 0, d, FmPropName));
    if (json)
      (*json)["open"].push_back(
          {{"name", name}, {"book", false}, {"active", d == FmActiveDocument(s)}});
    else
      printf(" %s%s", name.c_str(), d == FmActiveDocument(s) ? " (active document)" : "");
  }
  if (!json) printf("\n");
}

// ---- The plug-in ----------------------------------------------------------------------

// The loader's own words for why a library cannot be loaded.
std::string LoadFailure(const std::string &path) {
  SetLastError(0);
  HMODULE module = LoadLibraryA(path.c_str());
  if (module) {
    FreeLibrary(module);
    return std::string();
  }
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                GetLastError(), 0, text, sizeof text, nullptr);
  while (length > 0 && strchr("\r\n. ", text[length - 1])) length--;
  return std::string(text, length);
}

// Loads the plug-in and calls F_ApiClientInit; 0, or the exit status.
int LoadPlugin(FmHost *host, const std::string &path, FmClientLibrary *library) {
  std::string message;
  if (FmHostLoadClient(host, path.c_str(), library, &message)) return 0;
  if (library->module) {
    Fail("%s: %s", path.c_str(), message.c_str());
    return 3;
  }
  std::string reason = LoadFailure(path);
  Fail("%s%s%s", message.c_str(), reason.empty() ? "" : ": ", reason.c_str());
  return 2;
}

// The FileVersion of a library's version resource, read from its file as
// the editor reads it; "" when it has none.
std::string FileVersion(const std::string &path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (!size) return std::string();
  std::vector<char> info(size);
  void *value = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data()) ||
      !VerQueryValueA(info.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length) ||
      !value)
    return std::string();
  return static_cast<const char *>(value);
}

int ShowVersion(const Options &options) {
  printf("quillon-run %s\n", QUILLON_RUNNER_VERSION);
  std::error_code error;
  if (!std::filesystem::exists(options.plugin, error)) {
    Fail("%s: no such file", options.plugin.c_str());
    return 2;
  }
  std::string version = FileVersion(options.plugin);
  printf("plug-in %s: %s\n", options.plugin.c_str(),
         version.empty() ? "no version resource" : version.c_str());
  return 0;
}

// ---- Check mode ---------------------------------------------------------------------

// What a check must not meet: anything the listing did not expect.
struct CheckScreen {
  std::string console;
  std::vector<std::string> problems;
};

void CheckEvent(void *context, const FmEvent &e) {
  CheckScreen *screen = static_cast<CheckScreen *>(context);
  if (e.type == EventConsole) {
    for (char c : *e.text) {
      if (c != '\n') {
        screen->console += c;
      } else if (!screen->console.empty()) {
        screen->problems.push_back(Utf8(screen->console));
        screen->console.clear();
      }
    }
  } else if (e.type == EventAlert || e.type == EventOpenFailed) {
    screen->problems.push_back(Utf8(*e.text));
  }
}

// The names the listing wrote under "Variable Formats Not Used:".
std::vector<std::string> NotUsed(FmSession *s, uint32_t doc) {
  std::vector<std::string> names;
  bool under = false;
  FmObject *d = FmFindDoc(s, doc);
  for (uint32_t frame = FmFind(s, d->data->mainFlow)->children.first; frame;
       frame = FmFind(s, frame)->next) {
    for (uint32_t id = FmFind(s, frame)->children.first; id; id = FmFind(s, id)->next) {
      FmObject *p = FmFind(s, id);
      std::string text;
      FmParagraphText(s, id, &text);
      if (p->name != "Body")
        under = p->name == "Heading2" && text == "Variable Formats Not Used:";
      else if (under && !text.empty())  // the document's own empty paragraph ends it
        names.push_back(Utf8(text));
    }
  }
  return names;
}

// Lists one file's unused formats with the plug-in's own listing command:
// 0 when there are none, 1 when there are, 2 on an error.
int CheckFile(const Options &options, const std::string &file) {
  FmSession *s = FmSessionNew(options.hostDirectory.c_str());
  FmSessionUseDisk(s, true, false);
  CheckScreen screen;
  uint32_t id;
  if (!OpenGiven(s, file, &id)) {
    FmSessionFree(s);
    return 2;
  }
  FmBuildActivate(s, id);
  FmSessionOnEvent(s, CheckEvent, &screen);
  FmHost *host = FmHostNew(s);
  FmClientLibrary library;
  int status = LoadPlugin(host, options.plugin, &library) ? 2 : 0;
  if (!status) {
    FmHostInitialize(host, 1);
    const char *label =
        FmIsBook(s, id) ? "book:List Variable Format Usage" : "List Variable Format Usage";
    int32_t command = CommandOfLabel(s, label);
    std::vector<uint32_t> before = FmOpenDocuments(s);
    if (command < 0 || FAILED(FmHostCommand(host, command)))
      screen.problems.push_back(std::string("the plug-in has no command \"") + label + "\"");
    for (const std::string &problem : screen.problems)
      Fail("%s: %s", file.c_str(), problem.c_str());
    status = screen.problems.empty() ? 0 : 2;
    for (uint32_t d : FmOpenDocuments(s)) {
      if (status == 2 || Contains(before, d)) continue;
      for (const std::string &name : NotUsed(s, d)) {
        printf("%s: unused variable format \"%s\"\n", file.c_str(), name.c_str());
        status = 1;
      }
    }
  }
  FmHostFree(host);
  FmHostUnloadClient(&library);
  FmSessionFree(s);
  return status;
}

int Check(const Options &options) {
  int status = 0;
  for (const std::string &file : options.files) status = std::max(status, CheckFile(options, file));
  return status;
}

// ---- Options ----------------------------------------------------------------------

bool ParseNumber(const char *text, int32_t *out) {
  char *end;
  long value = strtol(text, &end, 10);
  if (!*text || *end || value < 0 || value > INT32_MAX) return false;
  *out = (int32_t)value;
  return true;
}

// What an option that takes a value wants, named in the message when it is missing.
const char *ValueOf(const std::string &option) {
  static const char *const kValued[][2] = {
      {"--plugin", "a library path"},  {"--host-dir", "a folder"}, {"--run", "a menu label"},
      {"--message", "a message text"}, {"--choose", "a number"},   {"--out", "a folder"},
  };
  for (const auto &entry : kValued)
    if (option == entry[0]) return entry[1];
  return nullptr;
}

// 0 to go on, otherwise the exit status (-1: help shown, exit 0).
int ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (const char *wanted = ValueOf(a)) {
      if (i + 1 >= argc) {
        Fail("%s needs %s (see --help)", a.c_str(), wanted);
        return 1;
      }
      const char *value = argv[++i];
      if (a == "--plugin") o->plugin = value;
      if (a == "--host-dir") o->hostDirectory = value;
      if (a == "--run" || a == "--message") o->steps.push_back({a == "--message", value, -1});
      if (a == "--out") o->out = value;
      if (a == "--choose" && !ParseNumber(value, &o->choice)) {
        Fail("--choose takes an item number from 0, not \"%s\"", value);
        return 1;
      }
    } else if (a == "--help" || a == "-h") {
      fputs(kUsage, stdout);
      return -1;
    } else if (a == "--yes" || a == "--no") {
      o->alertAnswer = a == "--yes" ? 0 : 1;
    } else if (a == "--cancel") {
      o->choice = -1;
    } else if (a == "--no-menus") {
      o->menus = false;
    } else if (a == "--write") {
      o->write = true;
    } else if (a == "--json") {
      o->json = true;
    } else if (a == "--check") {
      o->check = true;
    } else if (a == "--version") {
      o->version = true;
    } else if (a.size() > 1 && a[0] == '-') {
      Fail("unknown option %s (see --help)", a.c_str());
      return 1;
    } else {
      o->files.push_back(a);
    }
  }
  if (o->check &&
      (o->files.empty() || !o->steps.empty() || o->write || !o->out.empty() || o->json)) {
    Fail("--check takes one FILE or more, and no --run, --message, --write, --out or --json");
    return 2;
  }
  return 0;
}

int Run(Options &options) {
  FmSession *s = FmSessionNew(options.hostDirectory.c_str());
  Screen screen{s, std::string(), false, nullptr};
  FmSessionUseDisk(s, true, options.write);
  FmSetAlertDefault(s, options.alertAnswer);
  FmSetChoiceDefault(s, options.choice);
  if (!OpenFiles(s, options) || (!options.out.empty() && !PrepareOut(options.out))) {
    FmSessionFree(s);
    return 1;
  }
  FmSessionOnEvent(s, ShowEvent, &screen);
  FmHost *host = FmHostNew(s);
  FmClientLibrary library;
  Json json = Json::object();
  Json *top = options.json ? &json : nullptr;
  int status = LoadPlugin(host, options.plugin, &library);
  if (!status) {
    std::string registered;
    for (auto &entry : FmHostRegistration(host))
      if (entry.first == 2) registered = entry.second;
    if (top) {
      json["plugin"] = options.plugin;
      json["registeredAs"] = registered;
    } else {
      printf("Plug-in: %s\nRegistered as: %s\n", options.plugin.c_str(), registered.c_str());
    }
    ShowSession(s, top);
    FmHostInitialize(host, 1);
    status = ResolveSteps(s, &options.steps);
  }
  if (!status) {
    if (options.menus) ShowMenus(s, top ? &json["menus"] : nullptr);
    if (top) json["commands"] = Json::array();
    int number = 0;
    for (const Step &step : options.steps) {
      Json record = NewRecord(step);
      int failed = RunStep(host, &screen, options, ++number, step, top ? &record : nullptr);
      if (top) json["commands"].push_back(record);
      if (failed && !status) status = failed;
    }
    Json back = {{"saved", Json::array()}, {"notSaved", Json::array()}};
    screen.record = top ? &back : nullptr;
    if (options.write && !WriteBackChanged(s) && !status) status = 5;
    screen.record = nullptr;
    if (screen.saveFailed && !status) status = 5;
    if (top) {
      json["writtenBack"] = back;
      json["exitStatus"] = status;
      printf("%s\n", json.dump(2).c_str());
    }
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
  // A pipeline's check keeps 1 for "unused formats found": bad options are an error.
  for (int i = 1; i < argc && status == 1; i++)
    if (strcmp(argv[i], "--check") == 0) status = 2;
  if (status) return status < 0 ? 0 : status;
  if (options.version) return ShowVersion(options);
  SetCollationLocale();
  return options.check ? Check(options) : Run(options);
}
