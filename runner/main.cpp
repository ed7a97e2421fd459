// quillon-run: loads the plug-in library into the offline host as the editor
// does, runs commands and prints what a user would see.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/builder.h"
#include "host/face.h"
#include "host/mifdoc.h"
#include "host/paths.h"
#include "platform/win32.h"
#include "runner/options.h"
#include "runner/samples.h"
#include "util/icu.h"
#include "util/str.h"

namespace {

// ordered_json keeps keys in the order they are inserted, so every record prints its fields in the
// order NewRecord and Run set them.
typedef nlohmann::ordered_json Json;

// When no FILE is given, OpenFiles places each sample under this folder with FmBuildFileText and
// opens three of them from here.
const char kSampleFolder[] = "/quillon-samples";

// The format attribute lets the compiler check each call's arguments against its printf-style
// format.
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
  // The variables are tried in the usual order of precedence, and only the first that is set and
  // not empty counts: the break means a value ICU rejects also falls back to en_US rather than to
  // the next variable.
  for (const char *variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char *value = getenv(variable);
    if (!value || !*value) continue;
    // The comparison ignores the codeset and modifier, so "C.UTF-8" counts as "C" and "POSIX@x" as
    // "POSIX". The full value, with its codeset, is still what goes to ICU.
    std::string name(value, strcspn(value, ".@"));
    if (name != "C" && name != "POSIX" && IcuSetDefaultLocale(value)) return;
    break;
  }
  IcuSetDefaultLocale("en_US");
}

// ---- What the user sees ---------------------------------------------------------

std::string Indent(const std::string &text, const char *prefix) {
  // Each line of text gets the prefix and its own newline. A final newline adds no empty line,
  // because the loop stops once start reaches the end: "a\nb\n" with "  " gives "  a\n  b\n". An
  // empty text gives an empty result.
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
  // The session whose choice records PrintEvent and RecordEvent read.
  FmSession *session;
  // Console text since the last newline, waiting for FlushConsole.
  std::string consoleLine;
  // Set by ShowEvent on any EventSaveFailed, in either mode. Run turns it into exit status 5 once
  // everything else has run.
  bool saveFailed;
  Json *record;  // --json: the command running; null prints
  // The documents commands made, as each command left them.
  std::map<uint32_t, std::string> outputs = {};
};

const char *AlertKindName(int32_t kind) {
  // Only kinds 1 to 3 index the table directly; 0 and every value out of range show as "Alert".
  static const char *const kKinds[] = {"Alert", "Confirm", "Note", "Warning"};
  return kind >= 1 && kind <= 3 ? kKinds[kind] : kKinds[0];
}

void FlushConsole(Screen *screen) {
  // An unfinished console line is emitted on its own. RunStep calls this after each command, so
  // text with no final newline goes into that command's record and does not run into the next one.
  // It must come before record is cleared, since record picks where the line goes.
  if (screen->consoleLine.empty()) return;
  if (screen->record)
    (*screen->record)["console"].push_back(Utf8(screen->consoleLine));
  else
    printf("  [console] %s\n", Utf8(screen->consoleLine).c_str());
  screen->consoleLine.clear();
}

void RecordEvent(Screen *screen, const FmEvent &e) {
  // Only called while a command's record is set, so the pointer is not null here.
  Json &r = *screen->record;
  switch (e.type) {
    case EventAlert:
      // Only a confirm alert has a real answer: nonzero means Cancel. Every other kind reports
      // "OK".
      r["alerts"].push_back({{"kind", AlertKindName(e.kind)},
                             {"text", Utf8(*e.text)},
                             {"answer", e.kind != FmAlertConfirm ? "OK"
                                        : e.answer               ? "Cancel"
                                                                 : "OK"}});
      break;
    case EventChoice: {
      // The title and items come from the last entry of FmChoices for the session, which is taken
      // to be the list this event reports. A nonzero answer means cancelled; otherwise kind holds
      // the index chosen.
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
      r["saved"].push_back(FmTextFromClient(*e.text));
      break;
    case EventOpenFailed:
      r["notOpened"].push_back(FmTextFromClient(*e.text));
      break;
    case EventSaveFailed:
      r["notSaved"].push_back(FmTextFromClient(*e.text));
      break;
  }
}

void PrintEvent(Screen *screen, const FmEvent &e) {
  switch (e.type) {
    case EventAlert:
      printf("  [%s]\n%s", AlertKindName(e.kind), Indent(Utf8(*e.text), "    | ").c_str());
      // As in RecordEvent, only a confirm alert shows its answer.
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
      // An empty status text means the status line was cleared.
      printf("  [status] %s\n", e.text->empty() ? "(cleared)" : Utf8(*e.text).c_str());
      break;
    case EventConsole:
      break;
    case EventSaved:
      printf("  [saved] %s\n", FmTextFromClient(*e.text).c_str());
      break;
    case EventOpenFailed:
      printf("  [cannot open] %s\n", FmTextFromClient(*e.text).c_str());
      break;
    case EventSaveFailed:
      printf("  [not saved] %s\n", FmTextFromClient(*e.text).c_str());
      break;
  }
  // Flushed after every event so each line appears at once, also when standard output is a pipe.
  fflush(stdout);
}

// The session's event callback, installed by Run with a Screen as context. Console text arrives in
// pieces, so it is gathered character by character and passed on one whole line at a time.
// Newlines themselves are never stored.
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
  // An unknown menu gives an empty list. The depth limit stops menus that contain each other from
  // recursing without end.
  if (!m || depth > 32) return items;
  for (uint32_t id : m->more->items) {
    FmObject *i = FmFind(s, id);
    // A separator gives only its tag and a command its number. Any other item is taken as a
    // submenu and listed with its own items.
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
    // A nonzero result from FmGetNamedObject skips the name, and so does a menu with no items. A
    // plug-in that adds nothing to a main menu therefore leaves it out of the listing.
    if (FmGetNamedObject(s, 0, FmKindMenu, name, &menu) || FmMenuItems(s, menu).empty()) continue;
    if (json)
      (*json)[name] = MenuJson(s, menu, 0);
    else
      printf("  %s\n%s", name, Indent(FmDescribeMenu(s, menu), "    ").c_str());
  }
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
  // Offset 0 to FmOffsetEnd covers the whole paragraph.
  FmTextRange range{{paragraph, 0}, {paragraph, FmOffsetEnd}};
  FmGetText(s, doc, range, FmTextItemString | FmTextItemVariable | FmTextItemTableAnchor, &items);
  std::string out;
  for (const FmTextItem &item : items) {
    // Only the three kinds requested can come back, so anything that is neither a string nor a
    // variable is a table anchor.
    if (item.type == FmTextItemString)
      out += item.text;
    else if (item.type == FmTextItemVariable)
      out += "<" +
             FmGetString(s, doc, FmGetId(s, doc, item.object, FmPropVariableFormat), FmPropName) +
             ">";
    else
      out += "[table]";
  }
  // Converted once at the end, so the result is already UTF-8 for TableJson and DocumentJson.
  return Utf8(out);
}

Json TableJson(FmSession *s, uint32_t doc, FmObject *table) {
  Json rows = Json::array();
  // Rows, cells and cell paragraphs are each walked from children.first along the next links until
  // id 0.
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
  // Frames of the main flow, then the paragraphs of each frame. This is the same walk that NotUsed
  // makes.
  for (uint32_t frame = FmFind(s, d->data->mainFlow)->children.first; frame;
       frame = FmFind(s, frame)->next) {
    for (uint32_t id = FmFind(s, frame)->children.first; id; id = FmFind(s, id)->next) {
      FmObject *p = FmFind(s, id);
      Json paragraph = {{"format", Utf8(p->name)}, {"text", ParagraphText(s, doc, id)}};
      for (uint32_t anchor : p->content.anchors) {
        FmObject *o = FmFind(s, anchor);
        // A "tables" key appears only on paragraphs that anchor at least one table. Other anchored
        // objects are not listed.
        if (o->type == ObjTable) paragraph["tables"].push_back(TableJson(s, doc, o));
      }
      paragraphs.push_back(paragraph);
    }
  }
  return {{"name", Utf8(name)}, {"paragraphs", paragraphs}};
}

std::string DocumentName(FmSession *s, uint32_t doc) {
  std::string path = FmGetString(s, 0, doc, FmPropName);
  // A document with no name shows as "Untitled"; any other shows only its base name.
  return path.empty() ? "Untitled" : FmTextFromClient(FmPathBaseName(path));
}

// New documents are the command's output, and so is an earlier command's
// output that this one wrote into (the template KWOutput.fm, which every
// listing opens): both are answered. Documents it changed are named.
std::vector<uint32_t> ShowResults(FmSession *s, Json *record, const std::vector<uint32_t> &before,
                                  const std::vector<bool> &modifiedBefore,
                                  std::map<uint32_t, std::string> *outputs) {
  std::vector<uint32_t> made;
  for (uint32_t d : FmOpenDocuments(s)) {
    std::string name = DocumentName(s, d);
    auto output = outputs->find(d);
    // The description is computed only for a document some earlier command left as output.
    // Rewritten means this command changed what that output shows. For example, a second listing
    // that writes into a KWOutput.fm opened by the first one counts as rewritten.
    std::string now = output != outputs->end() ? FmDescribeDocument(s, d) : std::string();
    bool rewritten = output != outputs->end() && output->second != now;
    bool changed = false;
    // modifiedBefore runs parallel to before, index for index. A document counts as changed when
    // it was open before, is modified now, and was not modified then.
    for (size_t i = 0; i < before.size(); i++)
      changed = changed || (before[i] == d && FmIsModified(s, d) && !modifiedBefore[i]);
    // Documents that were already open and that this command neither changed nor rewrote are not
    // shown.
    if (Contains(before, d) && !changed && !rewritten) continue;
    // New and rewritten documents are this command's output. Their descriptions are stored so that
    // the next command's rewrites can be found, and they are returned for WriteOutputs. A document
    // that is both changed and rewritten is reported under "changed" and is still returned.
    if (!Contains(before, d) || rewritten) {
      made.push_back(d);
      (*outputs)[d] = rewritten ? std::move(now) : FmDescribeDocument(s, d);
    }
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
  // The sink for FmMifWriteDocument: each chunk is appended to the string given as context, and 1
  // is always returned.
  static_cast<std::string *>(context)->append(data, size);
  return 1;
}

// "01-list-variable-format-usage": the command's place in the run and its
// name, in lower case with a dash for every run of other characters.
std::string OutputName(int number, const std::string &command, size_t part) {
  char prefix[16];
  // The prefix always ends in a dash, so name.back() is safe and leading punctuation in the
  // command merges into it.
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
  // The first document keeps the plain name; later ones get -2, -3 and so on, counted from the
  // document's place in made.
  if (part > 0) name += "-" + std::to_string(part + 1);
  return name + ".mif";
}

// Writes the documents a command made to the --out folder.
bool WriteOutputs(FmSession *s, Json *record, const std::string &folder, int number,
                  const std::string &command, const std::vector<uint32_t> &made) {
  bool ok = true;
  for (size_t i = 0; i < made.size(); i++) {
    std::string path = (std::filesystem::path(folder) / OutputName(number, command, i)).string();
    std::string bytes, why;
    // The document is first written into memory and only then to the file. why stays empty unless
    // FmWriteNativeFile fills it.
    bool written = FmMifWriteDocument(s, made[i], AppendTo, &bytes) &&
                   FmWriteNativeFile(path.c_str(), bytes, &why);
    if (record)
      (*record)[written ? "written" : "notWritten"].push_back(path);
    else if (written)
      printf("  [written] %s\n", path.c_str());
    else
      printf("  [not written] %s%s\n", path.c_str(), why.empty() ? "" : (" (" + why + ")").c_str());
    // A failure is recorded, but the remaining documents are still tried.
    ok = ok && written;
  }
  return ok;
}

// With --write, the documents given that are still open with changes go
// back to their files. A document a command opened for its output (the
// template KWOutput.fm) is the command's result, written only by --out.
bool WriteBackChanged(FmSession *s, const std::vector<uint32_t> &given) {
  bool ok = true;
  for (uint32_t d : FmOpenDocuments(s)) {
    uint32_t saved;
    // Only documents open before the plug-in was loaded are written back. Anything a command
    // opened is left to --out.
    if (!Contains(given, d)) continue;
    // A document with no source file has nowhere to go back to and is skipped. Writing FmSave
    // before && ok means every document is still saved after an earlier save has failed.
    if (FmIsModified(s, d) && !FmFindDoc(s, d)->data->source.empty())
      ok = FmSave(s, d, "", &saved) == FmOk && ok;
  }
  return ok;
}

// The --out folder, made when missing and tried with a file; false, said, when
// it cannot take the documents.
bool PrepareOut(const std::string &folder) {
  std::error_code error;
  // The error_code overloads keep the filesystem calls from throwing; a failed query just reads as
  // false.
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
    Fail("--out %s: is a file, not a folder", folder.c_str());
    return false;
  }
  // create_directories leaves error clear when the folder already exists, so an existing folder
  // passes.
  std::filesystem::create_directories(folder, error);
  if (error) {
    Fail("--out %s: cannot make the folder (%s)", folder.c_str(), error.message().c_str());
    return false;
  }
  // An empty probe file is made and removed, so that a folder with no write permission is reported
  // before any command runs.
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
  // The step's text is keyed by whether it is a message or a run command. Every list is created
  // here, empty, so each record has the same keys in the same order.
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
  // Events reach this command's record only while it runs. Outside RunStep they are printed.
  screen->record = record;
  // Open documents and their modified flags are taken before delivery, so ShowResults can tell
  // new, changed and rewritten documents apart.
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
    // When delivery fails, the results are not shown and nothing is written.
    return 4;
  }
  std::vector<uint32_t> made = ShowResults(s, record, before, modified, &screen->outputs);
  // Exit status 5 when some output could not be written to the --out folder.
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
  // A path that does not exist passes, so the host reports it in its own words.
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
  // An absolute, normalised path is opened: from /home/x, "./docs/../a.fm" becomes "/home/x/a.fm".
  // If absolute fails, the path is used as given.
  std::string native = error ? path : full.lexically_normal().string();
  std::string client = FmPathToClient(native.c_str());
  if (FmOpen(s, client.c_str(), out) == FmOk) return true;
  Fail("%s", FmTextFromClient(FmLastOpenError(s)).c_str());
  return false;
}

// The first document opened becomes the active document, the first book the
// active book.
void Activate(FmSession *s, uint32_t id) {
  // Only when nothing of that kind is active yet, so the first book and the first document opened
  // stay active.
  if (!(FmIsBook(s, id) ? FmActiveBook(s) : FmActiveDocument(s))) FmBuildActivate(s, id);
}

bool OpenFiles(FmSession *s, const Options &options) {
  if (!options.files.empty()) {
    for (const std::string &path : options.files) {
      uint32_t id;
      // The first file that cannot be opened ends the run; Run then returns 1.
      if (!OpenGiven(s, path, &id)) return false;
      Activate(s, id);
    }
    return true;
  }
  for (const FmSampleFile *f = FmSampleFiles; f->name; f++)
    FmBuildFileText(s, (std::string(kSampleFolder) + "/" + f->name).c_str(), f->contents);
  // The book is opened first, so it becomes the active book, and ch1-intro.fm becomes the active
  // document.
  for (const char *name : {"Manual.book", "ch1-intro.fm", "keep.fm"}) {
    uint32_t id;
    std::string client = FmPathToClient((std::string(kSampleFolder) + "/" + name).c_str());
    // A result that tests true is treated as a failure to open the sample.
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
  // Books are listed first, then documents, each marked when active.
  for (uint32_t b : FmOpenBooks(s)) {
    std::string name = DocumentName(s, b);
    if (json)
      (*json)["open"].push_back({{"name", name}, {"book", true}, {"active", b == FmActiveBook(s)}});
    else
      printf(" %s%s", name.c_str(), b == FmActiveBook(s) ? " (active book)" : "");
  }
  for (uint32_t d : FmOpenDocuments(s)) {
    std::string name = DocumentName(s, d);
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
  // The library is loaded again on its own only to learn why it fails. The error code is cleared
  // first so a stale one is not reported. If this second load works, there is no reason to give.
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
  // Status 3 when the library loaded but the host reported a failure after that. Status 2 when the
  // library itself did not load; the loader's reason is then added to the host's message.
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
  // A size of 0 means the file has no version resource.
  if (!size) return std::string();
  std::vector<char> info(size);
  void *value = nullptr;
  UINT length = 0;
  // Only this one string table block is consulted; a FileVersion stored under any other block
  // reads as "".
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data()) ||
      !VerQueryValueA(info.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length) ||
      !value)
    return std::string();
  // GetFileVersionInfoA turned text values into zero-terminated ANSI text inside info, so the
  // value can be copied as a C string.
  return static_cast<const char *>(value);
}

int ShowVersion(const Options &options) {
  printf("quillon-run %s\n", QUILLON_RUNNER_VERSION);
  std::error_code error;
  // A missing file is exit status 2 and is not reported as "no version resource".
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

// Each non-empty console line, each alert and each failed open counts as a problem; empty console
// lines are dropped.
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
      // Any paragraph not in Body decides the state again: only a Heading2 with exactly that text
      // starts the list, and any other such paragraph ends it. Empty Body paragraphs are skipped
      // without ending it.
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
  // Each file gets its own session, host and plug-in load, so no state carries over from one file
  // to the next. The second argument of FmSessionUseDisk is false here, where Run passes --write.
  FmSession *s = FmSessionNew(options.hostDirectory.c_str());
  FmSessionUseDisk(s, true, false);
  CheckScreen screen;
  uint32_t id;
  if (!OpenGiven(s, file, &id)) {
    FmSessionFree(s);
    return 2;
  }
  FmBuildActivate(s, id);
  // The event hook is installed only after the file is open, so an open failure is reported once,
  // by OpenGiven.
  FmSessionOnEvent(s, CheckEvent, &screen);
  FmHost *host = FmHostNew(s);
  FmClientLibrary library;
  int status = LoadPlugin(host, options.plugin, &library) ? 2 : 0;
  if (!status) {
    FmHostInitialize(host, 1);
    // A book uses the book form of the listing command; any other file uses the document form.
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
      // New documents are only searched when no problem was met. Any documents that were already
      // open are skipped.
      if (status == 2 || Contains(before, d)) continue;
      for (const std::string &name : NotUsed(s, d)) {
        printf("%s: unused variable format \"%s\"\n", file.c_str(), name.c_str());
        status = 1;
      }
    }
  }
  // The teardown order matches Run: host, then library, then session.
  FmHostFree(host);
  FmHostUnloadClient(&library);
  FmSessionFree(s);
  return status;
}

int Check(const Options &options) {
  int status = 0;
  // Every file is checked, and the worst status is kept, so 2 outranks 1 and 1 outranks 0.
  for (const std::string &file : options.files) status = std::max(status, CheckFile(options, file));
  return status;
}

// ---- Running ----------------------------------------------------------------------

int Run(Options &options) {
  FmSession *s = FmSessionNew(options.hostDirectory.c_str());
  Screen screen{s, std::string(), false, nullptr};
  FmSessionUseDisk(s, true, options.write);
  FmSetAlertDefault(s, options.alertAnswer);
  FmSetChoiceDefault(s, options.choice);
  // Files are opened and the --out folder is checked before the plug-in is loaded. A failure there
  // is exit status 1.
  if (!OpenFiles(s, options) || (!options.out.empty() && !PrepareOut(options.out))) {
    FmSessionFree(s);
    return 1;
  }
  // Taken before any command runs, these are the documents WriteBackChanged may save.
  std::vector<uint32_t> given = FmOpenDocuments(s);
  // Hooked after opening, so events from opening the files are not shown.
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
    std::string error;
    // Steps are resolved only after FmHostInitialize, so commands the plug-in defines while
    // initialising can be named.
    status = ResolveSteps(s, &options.steps, &error);
    if (status) Fail("%s", error.c_str());
  }
  if (!status) {
    if (options.menus) ShowMenus(s, top ? &json["menus"] : nullptr);
    if (top) json["commands"] = Json::array();
    int number = 0;
    for (const Step &step : options.steps) {
      Json record = NewRecord(step);
      int failed = RunStep(host, &screen, options, ++number, step, top ? &record : nullptr);
      if (top) json["commands"].push_back(record);
      // Every step runs even after a failure; the status of the first one that failed is kept.
      if (failed && !status) status = failed;
    }
    Json back = {{"saved", Json::array()}, {"notSaved", Json::array()}};
    // Events from writing back go into the "writtenBack" object rather than into any command's
    // record.
    screen.record = top ? &back : nullptr;
    if (options.write && !WriteBackChanged(s, given) && !status) status = 5;
    screen.record = nullptr;
    if (screen.saveFailed && !status) status = 5;
    if (top) {
      json["writtenBack"] = back;
      json["exitStatus"] = status;
      // The JSON document is printed only when the plug-in loaded and the steps resolved.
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
  std::string error;
  int status = ParseOptions(argc, argv, &options, &error);
  // A negative status asks for the usage text and exits 0. A positive one is an option error.
  if (status < 0) fputs(kUsage, stdout);
  if (status > 0) Fail("%s", error.c_str());
  // A pipeline's check keeps 1 for "unused formats found": bad options are an error.
  for (int i = 1; i < argc && status == 1; i++)
    if (strcmp(argv[i], "--check") == 0) status = 2;
  if (status) return status < 0 ? 0 : status;
  // --version only reads the plug-in's file; it neither sets the locale nor loads the library.
  if (options.version) return ShowVersion(options);
  // The locale is set once, before any session sorts a listing.
  SetCollationLocale();
  return options.check ? Check(options) : Run(options);
}
